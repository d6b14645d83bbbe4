/*
 * Turns a stretch of modulation into per-entry pitch, period and phase values, using loops built
 * for the processor's vector width. Prepare fills from a first entry to the end of the arrays and
 * drops the width values; PrepareAvant adds entries in front of that range, and PrepareLargeur
 * derives the width values from tick values already there. They share m_premier, the start of the
 * prepared range, so the width values depend on an earlier preparation with enTops set.
 */
#include "engine/CPasFm.h"

#include <cmath>

#include "engine/Processeur.h"

namespace {

using Reglages = CPasFm::Reglages;
using FonctionPrepare = void (*)(CPasFm&, const TableExp&, const float*, int64_t, int64_t, const Reglages&, bool);
using FonctionLargeur = void (*)(CPasFm&, float, int64_t, int64_t);

// The bodies below are compiled twice: for the processor's base vectors and for AVX2 (without
// fused multiply-add, which would round differently from the scalar code).
// Entries premier .. fin - 1, from the modulation of entry premier on.
[[gnu::always_inline]] inline void CorpsPrepare(CPasFm& p, const TableExp& puissance, const float* modulation,
                                                int64_t premier, int64_t fin, const Reglages& r, bool enTops) {
  // The exponentials land in frequence first, and the loop then turns them into pitches in place.
  puissance.LitSerie(modulation, fin - premier, &p.frequence[premier]);
  for (int64_t i = premier; i < fin; ++i) {
    // Clamping precedes the divisions, so the period stays finite: a pitch of 0 or NaN becomes
    // 0.0107 Hz, a period of about 93 s.
    p.frequence[i] = CPasFm::BorneFrequence(r.frequenceBase * p.frequence[i]);
    p.periode[i] = 1.0f / p.frequence[i];
    p.incrementSinus[i] = r.entreesSinus * p.frequence[i] / r.fs;
  }
  // Past this return the tick arrays keep their previous contents, which no longer match the new
  // pitches.
  if (!enTops) return;
  for (int64_t i = premier; i < fin; ++i) {
    p.topsPeriode[i] = r.topsParSeconde * static_cast<double>(p.periode[i]);
    p.phaseParTop[i] = 1.0 / p.topsPeriode[i];
    p.increment[i] = r.phases * p.phaseParTop[i];
    p.seuilBoucle[i] = p.increment[i] / 2.0 - 0.5;
  }
}

// The whole number of ticks is the truncation the scalar code makes through an integer (the
// value is positive and far below 2^63), which vectorises.
[[gnu::always_inline]] inline void CorpsLargeur(CPasFm& p, float largeur, int64_t premier, int64_t fin) {
  const double l = static_cast<double>(largeur);
  for (int64_t i = premier; i < fin; ++i) {
    // Rounds to the nearest tick: a period of 103 ticks at width 0.25 gives trunc(25.75 + 0.5) =
    // 26.
    p.topsLargeur[i] = std::trunc(p.topsPeriode[i] * l + 0.5);
    p.seuilLargeur[i] = 0.5 - p.topsLargeur[i] * p.phaseParTop[i] + p.increment[i] / 2.0;
  }
}

void PrepareBase(CPasFm& p, const TableExp& t, const float* m, int64_t premier, int64_t fin, const Reglages& r,
                 bool enTops) {
  CorpsPrepare(p, t, m, premier, fin, r, enTops);
}

__attribute__((target("avx2"))) void PrepareAvx2(CPasFm& p, const TableExp& t, const float* m, int64_t premier,
                                                 int64_t fin, const Reglages& r, bool enTops) {
  CorpsPrepare(p, t, m, premier, fin, r, enTops);
}

void LargeurBase(CPasFm& p, float largeur, int64_t premier, int64_t fin) { CorpsLargeur(p, largeur, premier, fin); }

__attribute__((target("avx2"))) void LargeurAvx2(CPasFm& p, float largeur, int64_t premier, int64_t fin) {
  CorpsLargeur(p, largeur, premier, fin);
}

const FonctionPrepare Prepare = ProcesseurAvecAvx2() ? PrepareAvx2 : PrepareBase;
const FonctionLargeur Largeur = ProcesseurAvecAvx2() ? LargeurAvx2 : LargeurBase;

}  // namespace

void CPasFm::Prepare(const TableExp& puissance, const float* modulation, int64_t premier, const Reglages& r,
                     bool enTops) {
  ::Prepare(*this, puissance, modulation, premier, kEntrees, r, enTops);
  m_premier = premier;
  m_largeurPrete = false;
}

void CPasFm::PrepareAvant(const TableExp& puissance, const float* modulation, int64_t premier, const Reglages& r) {
  if (premier >= m_premier) return;
  ::Prepare(*this, puissance, modulation, premier, m_premier, r, true);
  // Must follow the tick values it reads and precede the move of m_premier, which is still the end
  // of the added range.
  if (m_largeurPrete) Largeur(*this, m_largeur, premier, m_premier);
  m_premier = premier;
}

void CPasFm::PrepareLargeur(float largeur) {
  if (m_largeurPrete && largeur == m_largeur) return;
  Largeur(*this, largeur, m_premier, kEntrees);
  m_largeurPrete = true;
  m_largeur = largeur;
}
