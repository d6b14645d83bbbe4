// Output stage of every block, and the engine's audio buffers facing the host.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/CKorvana.h"
#include "engine/CPlafond.h"
#include "engine/Denormales.h"

namespace {

// Lisse closes only a fraction of the gap at each step, so a ramp needs a distance at which it
// counts as finished. Below this one the gain is set to its target and the cheaper constant-gain
// loops take over.
constexpr float kEcartRampe = 1e-4f;
// The two thresholds form a hysteresis: between 0.01 and 0.1 the activity flag keeps its last
// value, so it does not flicker around a single limit.
constexpr float kSeuilActiviteHaut = 0.1f;
constexpr float kSeuilActiviteBas = 0.01f;
constexpr float kFrequenceTon = 440.0f;
constexpr float kAmplitudeTon = 0.25f;

// One step of a one-pole smoother: from 0 towards 1 with c = 0.1 it gives 0.1, then 0.19. Adding
// and subtracting 1e-25 rounds denormal results to zero, since they are far below the precision of
// a float of that size.
float Lisse(float g, float cible, float c) { return g - (g - cible) * c + 1e-25f - 1e-25f; }

bool BlocFini(const float* bloc, int64_t taille) {
  float somme = 0.0f;
  for (int64_t i = 0; i < taille; ++i) somme += bloc[i] * 0.0f;
  // x * 0 is 0 for every finite x and NaN for infinities and NaN: one test for the whole block.
  return somme == 0.0f;
}

}  // namespace

void CKorvana::SignalExterne() {
  if (m_sortieExterne.EnUsage()) {
    m_sortieExterne.AvanceHistorique(0);
    float* bloc = m_sortieExterne.Bloc(0);
    if (!m_entreeAvecDonnees) {
      std::fill_n(bloc, kTailleBloc, 0.0f);
    } else if (m_ecritureEntree - m_lectureEntree >= kTailleBloc) {
      // The gain is applied on reading, and only when a whole block is waiting, so the loop stays
      // within the samples written.
      for (int64_t i = 0; i < kTailleBloc; ++i) bloc[i] = m_fifoEntree[m_lectureEntree + i] * m_gainEntree;
    }
    // Only the first sample of the block stands for the level.
    const float premier = std::fabs(bloc[0]);
    if (premier > kSeuilActiviteHaut)
      m_activiteExterne.store(1, std::memory_order_relaxed);
    else if (premier < kSeuilActiviteBas)
      m_activiteExterne.store(0, std::memory_order_relaxed);
  } else {
    m_activiteExterne.store(0, std::memory_order_relaxed);
  }
  if (m_entreeAvecDonnees) {
    // The read position moves on even when nobody uses the output, so the input keeps pace with
    // the rendered blocks. It can pass the write position, which EntreeEchantillons takes as an
    // empty queue.
    m_lectureEntree += kTailleBloc;
    if (m_lectureEntree >= kCapaciteEntree) {
      m_entreeAvecDonnees = 0;
      m_lectureEntree = m_ecritureEntree = 0;
    }
  }
}

// The order of the stages matters. SortiesMixer runs before MixeMono, which may move the per-voice
// gains it reads. The direct outputs are copied before the general gain and the fade, so neither
// affects them. The finite check comes after the last gain and before CPlafond, and the peak is
// measured on what the host will receive.
void CKorvana::EtageSortie(float* gauche, float* droite) {
  SortiesMixer();
  MixeMono();
  BloqueurContinu();
  Reverberation();
  PanEtNiveaux(gauche, droite);
  // Inputs plugged here take the place of the panned mix, so this must follow PanEtNiveaux, which
  // overwrites both channels, and precede the reverberation returns and stereo effects that work
  // on the result.
  RemplaceSortie(kEntreeGauche, gauche);
  RemplaceSortie(kEntreeDroite, droite);
  RetoursReverberation(gauche, droite);
  EffetsStereo(gauche, droite);
  for (auto [sortie, bloc] : {std::pair{&m_sortieGauche, gauche}, std::pair{&m_sortieDroite, droite}}) {
    if (!sortie->EnUsage()) continue;
    sortie->AvanceHistorique(0);
    std::copy_n(bloc, kTailleBloc, sortie->Bloc(0));
  }
  GainGeneral(gauche, droite);
  Fondu(gauche, droite);
  // A block a host cannot play is never delivered.
  if (!BlocFini(gauche, kTailleBloc) || !BlocFini(droite, kTailleBloc)) {
    std::fill_n(gauche, kTailleBloc, 0.0f);
    std::fill_n(droite, kTailleBloc, 0.0f);
  }
  CPlafond::Traitement(gauche, kTailleBloc);
  CPlafond::Traitement(droite, kTailleBloc);
  m_creteSortie = 0.0f;
  for (int64_t i = 0; i < kTailleBloc; ++i)
    m_creteSortie = std::max({m_creteSortie, std::fabs(gauche[i]), std::fabs(droite[i])});
}

void CKorvana::Fondu(float* gauche, float* droite) {
  if (m_sensFondu == 0) return;
  for (int64_t i = 0; i < kTailleBloc; ++i) {
    // The direction is the sign of the step: with a step of 0.01 a full fade lasts about 100
    // samples. The clamp makes the gain land exactly on 0 or 1, which the equality test below
    // depends on.
    m_gainFondu = std::clamp(m_gainFondu + static_cast<float>(m_sensFondu) * m_pasFondu, 0.0f, 1.0f);
    gauche[i] *= m_gainFondu;
    droite[i] *= m_gainFondu;
  }
  // Faded in: the output is untouched again. Faded out, it stays silent until the restart.
  if (m_sensFondu > 0 && m_gainFondu == 1.0f) m_sensFondu = 0;
}

void CKorvana::SortiesMixer() {
  if (!m_sortieMixerGauche.EnUsage() && !m_sortieMixerDroite.EnUsage()) return;
  struct Cote {
    CSortie& sortie;
    int64_t entree;
    std::array<float, kNbVoix>& gains;
    // The flag remembers that the output holds written blocks, so it is cleared once when its
    // input is unplugged and not again at each block.
    bool& ecrit;
  };
  for (Cote cote : {Cote{m_sortieMixerGauche, kEntreeMixer1, m_gainMixer1, m_mixerGaucheEcrit},
                    Cote{m_sortieMixerDroite, kEntreeMixer2, m_gainMixer2, m_mixerDroiteEcrit}}) {
    if (!EntreeBranchee(cote.entree, 0)) {
      if (cote.ecrit) cote.sortie.EffaceTout();
      cote.ecrit = false;
      continue;
    }
    for (int64_t v = 0; v < m_nbVoix; ++v) {
      if (m_etatVoix[v] != Moteur::kVoixActive || !EntreeBranchee(cote.entree, v)) continue;
      cote.sortie.AvanceHistorique(v);
      float* bloc = cote.sortie.Bloc(v);
      // A common buffer holds one signal for all voices, and its samples are read from the entry
      // of voice 0. That is why voice 0 must be plugged before any voice is handled.
      const float* entree = m_entrees[cote.entree][v]->Commun ? m_entrees[cote.entree][0]->Donnees
                                                               : m_entrees[cote.entree][v]->Donnees;
      for (int64_t i = 0; i < kTailleBloc; ++i) bloc[i] = cote.gains[v] * entree[i] + 1e-25f - 1e-25f;
    }
    cote.ecrit = true;
  }
}

void CKorvana::MixeMono() {
  m_mixMono.fill(0.0f);
  // The tone assigns its samples instead of adding them, so it has to come before the voices,
  // which add to the mix.
  if (m_tonReference) TonReference();
  for (int64_t v = 0; v < m_nbVoix; ++v)
    if (m_etatVoix[v] == Moteur::kVoixActive) MixeVoix(v);
}

void CKorvana::TonReference() {
  const float* table = TableSinusReference();
  const int64_t n = TailleSinusReference();
  // Step in table entries per sample: a table of 1000 entries at 44000 Hz would advance by 10.
  const float increment = static_cast<float>(n) * kFrequenceTon / m_fs;
  for (int64_t i = 0; i < kTailleBloc; ++i) {
    m_phaseTon += increment;
    // Wrapping at n (not n - 1) keeps the phase in [0, n), so both interpolation points exist.
    while (m_phaseTon >= static_cast<float>(n)) m_phaseTon -= static_cast<float>(n);
    const int64_t index = std::min(static_cast<int64_t>(m_phaseTon), n - 1);
    const float fraction = m_phaseTon - static_cast<float>(index);
    const float a = table[index];
    // The modulo joins the last entry to the first, so the table needs no extra point at its end.
    const float b = table[(index + 1) % n];
    m_mixMono[i] = kAmplitudeTon * (a + (b - a) * fraction);
  }
}

void CKorvana::MixeVoix(int64_t v) {
  auto signal = [&](int64_t type) -> const float* {
    const BufferAudio* b = m_entrees[type][v];
    if (!b) return nullptr;
    return b->Commun ? m_entrees[type][0]->Donnees : b->Donnees;
  };
  // A signal on the pan input replaces both mixer inputs for this voice and bypasses their levels.
  if (const float* pan = signal(kEntreePan)) {
    for (int64_t i = 0; i < kTailleBloc; ++i) m_mixMono[i] += pan[i];
    return;
  }
  const float* entree1 = signal(kEntreeMixer1);
  const float* entree2 = signal(kEntreeMixer2);
  // These refer to the gains kept for the voice, so an unfinished ramp carries on in the next
  // block.
  float& g1 = m_gainMixer1[v];
  float& g2 = m_gainMixer2[v];
  // An input that is not plugged never counts as ramping, since its gain cannot be heard.
  const bool rampe1 = entree1 && std::fabs(g1 - m_niveauMixer1) > kEcartRampe;
  const bool rampe2 = entree2 && std::fabs(g2 - m_niveauMixer2) > kEcartRampe;
  if (m_niveauMixer1 == 0.0f && !rampe1) {
    if (entree2) {
      for (int64_t i = 0; i < kTailleBloc; ++i) m_mixMono[i] += m_niveauMixer2 * entree2[i];
      g2 = m_niveauMixer2;
    }
  } else if (m_niveauMixer2 == 0.0f && !rampe2) {
    if (entree1) {
      for (int64_t i = 0; i < kTailleBloc; ++i) m_mixMono[i] += m_niveauMixer1 * entree1[i];
      g1 = m_niveauMixer1;
    }
  } else if (!rampe1 && !rampe2) {
    g1 = m_niveauMixer1;
    g2 = m_niveauMixer2;
    for (int64_t i = 0; i < kTailleBloc; ++i)
      m_mixMono[i] += (entree1 ? g1 * entree1[i] : 0.0f) + (entree2 ? g2 * entree2[i] : 0.0f);
  } else {
    // One moving gain is enough to smooth both for every sample; a missing input still has its
    // gain moved but adds nothing.
    for (int64_t i = 0; i < kTailleBloc; ++i) {
      g1 = Lisse(g1, m_niveauMixer1, m_coefGains);
      g2 = Lisse(g2, m_niveauMixer2, m_coefGains);
      m_mixMono[i] += (entree1 ? g1 * entree1[i] : 0.0f) + (entree2 ? g2 * entree2[i] : 0.0f);
    }
  }
}

void CKorvana::BloqueurContinu() {
  float s = m_etatContinu;
  for (float& x : m_mixMono) {
    // The one-pole filter follows the slow part of the signal, and subtracting it leaves the rest.
    // Its state carries over to the next block, so the correction has no step at block boundaries.
    s = m_coefContinu * s + m_unMoinsCoefContinu * x;
    x -= s;
  }
  // A non-finite sample would stay in the blocker for ever: restart it and drop this block.
  if (!std::isfinite(s)) {
    s = 0.0f;
    m_mixMono.fill(0.0f);
  }
  m_etatContinu = s;
}

void CKorvana::CiblesPanoramique(float& gauche, float& droite) const {
  // The pan is linear and the dry shares of the active effects multiply it. With a pan of 0.25 and
  // a dry delay share of 0.5, the targets are 0.375 on the left and 0.125 on the right.
  gauche = 1.0f - m_pan;
  droite = m_pan;
  if (m_delaiActif) {
    gauche *= m_delaiSec;
    droite *= m_delaiSec;
  }
  if (m_chorusActif) {
    gauche *= m_chorusSec;
    droite *= m_chorusSec;
  }
}

void CKorvana::PanEtNiveaux(float* gauche, float* droite) {
  float cibleG = 0.0f;
  float cibleD = 0.0f;
  CiblesPanoramique(cibleG, cibleD);
  // Both sides must be close to their targets to take the constant path; if one still moves, both
  // are smoothed.
  if (std::fabs(m_gainGauche - cibleG) <= kEcartRampe && std::fabs(m_gainDroite - cibleD) <= kEcartRampe) {
    m_gainGauche = cibleG;
    m_gainDroite = cibleD;
    for (int64_t i = 0; i < kTailleBloc; ++i) {
      gauche[i] = m_gainGauche * m_mixMono[i];
      droite[i] = m_gainDroite * m_mixMono[i];
    }
    return;
  }
  for (int64_t i = 0; i < kTailleBloc; ++i) {
    m_gainGauche = Lisse(m_gainGauche, cibleG, m_coefGains);
    m_gainDroite = Lisse(m_gainDroite, cibleD, m_coefGains);
    gauche[i] = m_gainGauche * m_mixMono[i];
    droite[i] = m_gainDroite * m_mixMono[i];
  }
}

void CKorvana::RemplaceSortie(int64_t type, float* sortie) {
  if (!EntreeBranchee(type, 0)) return;
  // The first active plugged voice overwrites the panned mix and the following ones add to it. If
  // no voice qualifies, the mix stays as it was.
  bool premiere = true;
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    if (m_etatVoix[v] != Moteur::kVoixActive || !EntreeBranchee(type, v)) continue;
    const BufferAudio* b = m_entrees[type][v];
    const float* source = b->Commun ? m_entrees[type][0]->Donnees : b->Donnees;
    for (int64_t i = 0; i < kTailleBloc; ++i) sortie[i] = premiere ? source[i] : sortie[i] + source[i];
    premiere = false;
  }
}

void CKorvana::GainGeneral(float* gauche, float* droite) {
  if (std::fabs(m_gainGeneral - m_cibleGainGeneral) > kEcartRampe) {
    for (int64_t i = 0; i < kTailleBloc; ++i) {
      m_gainGeneral = Lisse(m_gainGeneral, m_cibleGainGeneral, m_coefGains);
      gauche[i] = gauche[i] * m_gainGeneral + 1e-25f - 1e-25f;
      droite[i] = droite[i] * m_gainGeneral + 1e-25f - 1e-25f;
    }
    return;
  }
  m_gainGeneral = m_cibleGainGeneral;
  for (int64_t i = 0; i < kTailleBloc; ++i) {
    // Zero is written outright because an infinity or a NaN multiplied by 0 would still be NaN.
    gauche[i] = m_gainGeneral == 0.0f ? 0.0f : gauche[i] * m_gainGeneral;
    droite[i] = m_gainGeneral == 0.0f ? 0.0f : droite[i] * m_gainGeneral;
  }
}

// Samples are rendered by whole blocks and the surplus waits in the two buffers. At most one block
// is rendered per call, so *nombre may come back smaller than asked and the caller has to call
// again for the rest. If a block were 64, with 10 waiting and 30 asked, 74 would be available, 30
// delivered and 44 kept.
int64_t CKorvana::Sortie(float* gauche, float* droite, int64_t* nombre, int64_t* encore, bool ajoute) {
  const GardeDenormales garde;
  int64_t demande = std::max<int64_t>(*nombre, 0);
  if (!m_pret) {
    // In adding mode the host buffers already hold other sound, so silence means leaving them
    // alone.
    if (!ajoute) {
      std::fill_n(gauche, demande, 0.0f);
      if (m_nbCanaux == 2) std::fill_n(droite, demande, 0.0f);
    }
    *encore = 0;
    return 0;
  }
  if (m_nbEnAttente < demande) {
    // Rendering happens only when fewer samples wait than are asked for, so less than one block is
    // left afterwards. Starting from less than a block, the buffers therefore never hold two full
    // blocks.
    Synthese(m_tamponGauche.data() + m_nbEnAttente, m_tamponDroite.data() + m_nbEnAttente);
    m_nbEnAttente += kTailleBloc;
    demande = std::min(demande, m_nbEnAttente);
  }
  *nombre = demande;
  if (demande > 0) {
    const int64_t reste = m_nbEnAttente - demande;
    for (auto [tampon, hote] : {std::pair{m_tamponGauche.data(), gauche}, std::pair{m_tamponDroite.data(), droite}}) {
      if (hote == droite && m_nbCanaux != 2) continue;
      if (ajoute)
        for (int64_t i = 0; i < demande; ++i) hote[i] += tampon[i];
      else
        std::copy_n(tampon, demande, hote);
      // Source and destination can overlap, which rules out memcpy.
      std::memmove(tampon, tampon + demande, static_cast<size_t>(reste) * sizeof(float));
    }
    m_nbEnAttente = reste;
  }
  *encore = m_nbEnAttente > 0 ? 1 : 0;
  return 0;
}

int64_t CKorvana::SortieEchantillons(float* gauche, float* droite, int64_t* nombre, int64_t* encore) {
  return Sortie(gauche, droite, nombre, encore, false);
}

int64_t CKorvana::SortieEchantillonsAdd(float* gauche, float* droite, int64_t* nombre, int64_t* encore) {
  return Sortie(gauche, droite, nombre, encore, true);
}

int64_t CKorvana::EntreeEchantillons(const float* echantillons, int64_t nombre) {
  m_entreeAvecDonnees = 1;
  nombre = std::clamp<int64_t>(nombre, 0, kCapaciteEntree);
  // The reader has gone past the last sample written, so nothing is left to read and the queue
  // starts again from the front.
  if (m_lectureEntree > m_ecritureEntree) m_lectureEntree = m_ecritureEntree = 0;
  // Unread samples move to the front when the new ones would reach the end. With a capacity of
  // 1000, a write position of 900, a read position of 700 and 200 new samples, the 200 unread ones
  // move to 0 and writing resumes at 200.
  if (m_ecritureEntree >= kCapaciteEntree - nombre) {
    const int64_t nonLus = m_ecritureEntree - m_lectureEntree;
    std::memmove(m_fifoEntree.data(), m_fifoEntree.data() + m_lectureEntree, static_cast<size_t>(nonLus) * sizeof(float));
    m_ecritureEntree = nonLus;
    m_lectureEntree = 0;
  }
  // If the queue is still too full after the move, the end of the new samples is dropped and the
  // unread ones are kept.
  const int64_t places = std::min(nombre, kCapaciteEntree - m_ecritureEntree);
  // A null pointer queues silence of the same length, so the timing of the input is kept.
  if (echantillons)
    std::copy_n(echantillons, places, m_fifoEntree.data() + m_ecritureEntree);
  else
    std::fill_n(m_fifoEntree.data() + m_ecritureEntree, places, 0.0f);
  m_ecritureEntree += places;
  return 0;
}
