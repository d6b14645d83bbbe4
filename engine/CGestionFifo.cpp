#include "engine/CGestionFifo.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "engine/OutilsModules.h"

namespace {
// Denormal guard for the all-pass state, which feeds back on itself.
constexpr float kAntiDenormal = 1e-25f;
// The spline read needs the two samples older than the one it starts from.
constexpr int64_t kEchantillonsApresLecture = 3;
}  // namespace

int64_t CGestionFifo::Init(float fs, float maximumMs) {
  Fin();
  ChgtFreq(fs);
  m_maximumMs = maximumMs;
  m_capacite = CapacitePour(fs);
  m_capaciteReservee = m_capacite;
  Depart();
  m_mode = kSpline;
  return AllocationFifo();
}

// The newest sample at the line's end, the next write at its start; the line is new, so silent.
void CGestionFifo::Depart() {
  m_plusRecent = m_capacite - 1;
  m_ecriture = 0;
  m_ecritesDepuisSilence = 0;
  m_etatPasseTout = 0.0f;
}

int64_t CGestionFifo::CapacitePour(float fs) const {
  const double frequence = fs > 0.0f ? std::min(static_cast<double>(fs), kEchantillonsParMsMax * 1000.0) : 0.0;
  return std::max<int64_t>(static_cast<int64_t>(static_cast<double>(m_maximumMs) * frequence / 1000.0),
                           kEchantillonsApresLecture);
}

int64_t CGestionFifo::Reserve(float fs) {
  m_passage.LibereRendu();
  const int64_t capacite = CapacitePour(fs);
  if (capacite <= m_capaciteReservee) return 0;
  Ligne* ligne = new (std::nothrow) Ligne{OutilsModules::AlloueFlottantsNonInitialises(kGarde + capacite), capacite};
  if (!ligne || !ligne->donnees) {
    delete ligne;
    return 1;
  }
  m_passage.Offre(ligne);
  m_capaciteReservee = capacite;
  return 0;
}

// The line made ready takes the place of the current one, which goes back in its record.
void CGestionFifo::Adopte(Ligne& ligne) {
  if (ligne.capacite > m_capacite || !m_buffer) {
    std::swap(ligne.donnees, m_buffer);
    std::swap(ligne.capacite, m_capacite);
    Depart();
  }
}

int64_t CGestionFifo::AllocationFifo() {
  if (!m_buffer) {
    m_buffer = OutilsModules::AlloueFlottantsNonInitialises(kGarde + m_capacite);
    m_ecritesDepuisSilence = 0;
  }
  return m_buffer ? 0 : 1;
}

void CGestionFifo::ReInitFifo() {
  m_ecritesDepuisSilence = 0;
  m_etatPasseTout = 0.0f;
}

void CGestionFifo::Fin() {
  delete[] m_buffer;
  m_buffer = nullptr;
  m_passage.Vide();
}

void CGestionFifo::ChgtFreq(float fs) {
  m_echParMs = fs / 1000.0f;
  Ligne* ligne = m_passage.Prend();
  if (!ligne) return;
  Adopte(*ligne);
  m_passage.Rend(ligne);
}

int64_t CGestionFifo::Parametrage(const ParamGestionFifo* param, int64_t code) {
  if (code == kCodeModeLecture) m_mode = param->ModeLecture;
  return 0;
}

void CGestionFifo::EntreeFifo(float x) {
  if (!m_buffer) return;
  // A non-finite sample would circulate for ever in an owner's feedback loop.
  if (!std::isfinite(x)) x = 0.0f;
  float* ligne = m_buffer + kGarde;
  ligne[m_ecriture] = x;
  if (m_ecriture >= m_capacite - kGarde) ligne[m_ecriture - m_capacite] = x;
  m_plusRecent = m_ecriture;
  if (++m_ecriture == m_capacite) m_ecriture = 0;
  if (m_ecritesDepuisSilence < m_capacite) ++m_ecritesDepuisSilence;
}

float CGestionFifo::SortieFifo(float delaiMs) {
  if (!m_buffer) return 0.0f;
  // Reads stay inside the line whatever the rate: negative or undefined delays read the newest
  // sample, longer ones the oldest the line still holds.
  const float retardMax = static_cast<float>(m_capacite - kEchantillonsApresLecture);
  float d = delaiMs * m_echParMs;
  if (!(d >= 0.0f)) d = 0.0f;
  if (d > retardMax) d = retardMax;
  return Interpole(d);
}

float CGestionFifo::Interpole(float d) {
  const int64_t k = static_cast<int64_t>(d);
  const float f = d - static_cast<float>(k);
  if (k + kEchantillonsApresLecture > m_ecritesDepuisSilence) {
    return Lit(Echantillon(k), Echantillon(k + 1), Echantillon(k + 2), f);
  }
  int64_t debut = m_plusRecent - k;
  if (debut < 0) debut += m_capacite;
  const float* x = m_buffer + kGarde + debut;
  return Lit(x[0], x[-1], x[-2], f);
}

// The sample `retard` samples older than the newest; silence where nothing was written since the
// line was last silent.
float CGestionFifo::Echantillon(int64_t retard) const {
  if (retard >= m_ecritesDepuisSilence) return 0.0f;
  int64_t i = m_plusRecent - retard;
  if (i < 0) i += m_capacite;
  return m_buffer[kGarde + i];
}

// x0 the sample at the read's start, x1 and x2 the two older ones, f the fraction between x0 and x1.
float CGestionFifo::Lit(float x0, float x1, float x2, float f) {
  switch (m_mode) {
    case kTronque:
      return x0;
    case kPasseTout: {
      float y = x1 + (1.0f - f) * (x0 - m_etatPasseTout);
      y = y + kAntiDenormal - kAntiDenormal;
      m_etatPasseTout = std::isfinite(y) ? y : 0.0f;
      return y;
    }
    case kSpline: {
      // Quadratic B-spline weights with the sign inverted (they sum to -1).
      const double t = f;
      const double w0 = -0.5 * (1.0 - t) * (1.0 - t);
      const double w1 = -0.5 * (1.0 + t) * (1.0 + t) + 1.5 * t * t;
      const double w2 = -0.5 * t * t;
      float y = static_cast<float>(w0 * x0);
      y = static_cast<float>(y + w1 * x1);
      y = static_cast<float>(y + w2 * x2);
      return y;
    }
    default:
      return (1.0f - f) * x0 + f * x1;
  }
}
