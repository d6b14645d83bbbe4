/*
 * Owns the sample memory behind one module output and the descriptors through which it is read.
 * Init cuts one allocation into equal regions, history first and block after, and points each
 * descriptor at the start of a block, so the samples just before Donnees are the recent past.
 * Readers are counted as they come and go, and the buffers are zeroed when the last one leaves.
 */
#include "engine/CSortie.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/OutilsModules.h"

CSortie::~CSortie() { Fin(); }

int64_t CSortie::Init(const Format& format) {
  Fin();
  if (format.TailleBloc <= 0 || format.TailleHistorique < 0) return 1;
  m_format = format;
  const int64_t total = NbBuffers() * Longueur();
  m_echantillons = OutilsModules::AlloueFlottants(total);
  if (m_format.AvecEntiers) m_entiers = OutilsModules::AlloueEntiers(total);
  if (!m_echantillons || (m_format.AvecEntiers && !m_entiers)) {
    Fin();
    return 1;
  }
  // When the buffer is shared, all descriptors point at the single region. Otherwise, with a
  // history of 12 and a block of 64, voice 2's block starts at 2 * 76 + 12 = 164.
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) {
    const int64_t debut = (m_format.Commun ? 0 : v) * Longueur() + m_format.TailleHistorique;
    BufferAudio& d = m_descripteurs[v];
    d.Controle = m_format.Controle ? 1 : 0;
    d.Commun = m_format.Commun ? 1 : 0;
    d.Donnees = m_echantillons + debut;
    d.TailleHistorique = m_format.TailleHistorique;
    d.TailleBloc = m_format.TailleBloc;
    d.DonneesEntieres = m_entiers ? m_entiers + debut : nullptr;
    d.TypeSignal = m_format.TypeSignal;
    d.FrequenceSync = 0.0f;
    d.PeriodeSync = 0.0f;
  }
  m_utilisations = 0;
  return 0;
}

void CSortie::Fin() {
  OutilsModules::LibereFlottants(m_echantillons);
  OutilsModules::LibereEntiers(m_entiers);
  m_echantillons = nullptr;
  m_entiers = nullptr;
  for (BufferAudio& d : m_descripteurs) d = BufferAudio{};
  m_utilisations = 0;
}

BufferAudio* CSortie::Acquiert(int64_t voix) {
  if (!m_echantillons) return nullptr;
  ++m_utilisations;
  return &m_descripteurs[Index(voix)];
}

void CSortie::Libere(int64_t voix) {
  if (m_utilisations <= 0) return;
  // The count covers the whole output, so releasing one voice leaves the samples alone while
  // another is still held.
  if (--m_utilisations == 0) EffaceTout();
}

// On a shared output any voice number moves the same region, so the owner must call this once per
// block, not once per voice. The copy has to be a memmove: the two ranges overlap when the history
// is longer than the block.
void CSortie::AvanceHistorique(int64_t voix) {
  const int64_t h = m_format.TailleHistorique;
  if (h == 0 || !m_echantillons) return;
  BufferAudio& d = m_descripteurs[Index(voix)];
  // The last h samples of history + block become the new history.
  std::memmove(d.Donnees - h, d.Donnees - h + m_format.TailleBloc, static_cast<size_t>(h) * sizeof(float));
  if (d.DonneesEntieres)
    std::memmove(d.DonneesEntieres - h, d.DonneesEntieres - h + m_format.TailleBloc,
                 static_cast<size_t>(h) * sizeof(int64_t));
}

void CSortie::Efface(int64_t voix) {
  if (!m_echantillons) return;
  BufferAudio& d = m_descripteurs[Index(voix)];
  std::fill_n(d.Donnees - m_format.TailleHistorique, Longueur(), 0.0f);
  if (d.DonneesEntieres) std::fill_n(d.DonneesEntieres - m_format.TailleHistorique, Longueur(), int64_t{0});
}

void CSortie::EffaceTout() {
  if (!m_echantillons) return;
  const int64_t total = NbBuffers() * Longueur();
  std::fill_n(m_echantillons, total, 0.0f);
  if (m_entiers) std::fill_n(m_entiers, total, int64_t{0});
}
