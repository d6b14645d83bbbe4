/*
 * Produces slow modulation signals with one value per block: a sine read from a table, and a
 * sawtooth, square and triangle derived from a shared falling ramp. Parametrage turns rate, shape
 * and delay into slopes and block counts, and GestionLfo, called once per block, advances the
 * oscillators and fills the outputs in use. The oscillators are shared by all voices, while each
 * voice has its own delay and fade-in level that scales what it receives. Init has to succeed
 * first, since it provides the table, the block size and the output buffers.
 */
#include "engine/CLfo.h"

#include <algorithm>
#include <cmath>

#include "engine/CTablesPartagees.h"
#include "engine/OutilsModules.h"

namespace {
constexpr double kSecondesParMinute = 60.0;
constexpr double kMsParSeconde = 1000.0;
}  // namespace

int64_t CLfo::Init(ParamLfo* p, int64_t mode, float fs) {
  // Releasing first lets Init be called again on a live object without keeping its old outputs.
  Fin();
  CSortie::Format format;
  format.Controle = true;
  m_nbVoix = OutilsModules::DimensionsInit(p, mode == kModeInit, Moteur::kNbVoixMax, kHistoriqueDefaut, format);
  // ChgtFreq divides by the block size, so this is set before it is called below.
  m_tailleBloc = format.TailleBloc;

  if (p && p->TableSinus && p->TailleSinus > 0) {
    m_table = p->TableSinus;
    m_tailleTable = p->TailleSinus;
  } else if (const CTablesPartagees* communes = CTablesPartagees::Communes()) {
    m_table = communes->Sinus;  // the process's when the engine gives none
    m_tailleTable = CTablesPartagees::kTailleSinus;
  }

  bool echec = !m_table;
  // Once something has failed, the remaining outputs are not initialised; Fin then releases the
  // whole set.
  for (CSortie* s : {&m_sinus, &m_carre, &m_scie, &m_triangleSortie}) echec = echec || s->Init(format) != 0;
  CSortie::Format mono = format;
  mono.Commun = true;
  echec = echec || m_carreMono.Init(mono) != 0;
  if (echec) {
    Fin();
    return 1;
  }

  for (Voix& voix : m_voix) voix = Voix{};
  m_profondeurAm = 0.0f;
  ReStart();
  ChgtFreq(fs);
  return 0;
}

// Returns the oscillators and fades to their starting point but keeps the settings, the state of
// each voice and the connected inputs.
void CLfo::ReStart() {
  m_rampe = 0.0;
  m_triangle = 0.0;
  m_montee = false;
  m_phase = 0.0f;
  m_lampe.store(0, std::memory_order_relaxed);
  for (Voix& voix : m_voix) {
    voix.blocs = 0;
    voix.niveau = 0.0f;
  }
  for (CSortie* s : {&m_sinus, &m_carre, &m_scie, &m_triangleSortie, &m_carreMono}) s->EffaceTout();
}

void CLfo::ChgtFreq(float fs) {
  m_fs = OutilsModules::FrequenceValide(fs);
  // At 48000 Hz with blocks of 64 this is 0.75 block per millisecond, so a delay of 200 ms becomes
  // 150 blocks. The delay and the fade both depend on the rate and are recomputed at once.
  m_blocsParMs = static_cast<double>(m_fs) / (static_cast<double>(m_tailleBloc) * kMsParSeconde);
  RecalculeTemps();
}

void CLfo::RecalculeTemps() {
  m_delaiBlocs = static_cast<int64_t>(static_cast<double>(m_delaiMs) * m_blocsParMs);
  m_coefFondu = OutilsModules::CoefficientMs(m_tempsFondu, m_fs);
}

void CLfo::Fin() {
  for (CSortie* s : {&m_sinus, &m_carre, &m_scie, &m_triangleSortie, &m_carreMono}) s->Fin();
  m_table = nullptr;
  m_tailleTable = 0;
  // The input connections are forgotten too, so they have to be made again after a new Init.
  for (Voix& voix : m_voix) voix.am = nullptr;
}

int64_t CLfo::Parametrage(ParamLfo* p, int64_t code) {
  if (!p) return 0;
  switch (code) {
    case kCodeReglages: {
      double f = p->Vitesse;
      if (p->Synchro != 0) {
        const double battements = static_cast<double>(p->Tempo) / kSecondesParMinute;
        const int64_t n = p->ValeurSynchro;
        // A positive value multiplies the beat rate and a negative one divides it. At a tempo of
        // 120, or 2 beats per second, 4 gives 8 Hz and -4 gives 0.5 Hz. Zero takes the first
        // branch, so it never divides.
        f = n >= 0 ? static_cast<double>(n) * battements : battements / -static_cast<double>(n);
      }
      m_frequence = OutilsModules::VitesseBornee(f, kFrequenceMin, kFrequenceMax);
      // Both ends of the shape are kept off 0 and 1, where one of the slopes would be infinite.
      const float forme = std::clamp(p->Forme, kFormeMin, kFormeMax);
      // The triangle spends the fraction forme of a period rising and the rest falling, over a
      // span of 2 each way. At 1 Hz with forme at 0.25, it falls at 2.67 per second for 0.75 s and
      // rises at 8 for 0.25 s. The threshold is then 1/3, the level the ramp reaches from 1 after
      // those 0.25 s.
      m_penteDescente = 2.0 * m_frequence / (1.0 - forme);
      m_penteMontee = 2.0 * m_frequence / forme;
      m_seuil = 1.0f - 2.0f * forme / (1.0f - forme);
      m_delaiMs = p->DelaiVibrato;
      m_tempsFondu = p->TempsFondu;
      RecalculeTemps();
      m_profondeurAm = p->Niveau3;
      break;
    }
    case kCodeEtatVoix: {
      Voix& voix = m_voix[OutilsModules::VoixEnService(p->NumVoix, m_nbVoix)];
      voix.etat = p->EtatVoix;
      if (voix.etat == Moteur::kVoixInactive) {
        voix.blocs = 0;
        voix.niveau = 0.0f;
      }
      break;
    }
    case kCodeNbVoix: {
      const int64_t ancien = m_nbVoix;
      m_nbVoix = OutilsModules::NbVoixValide(p->NbVoix);
      // The rendering loops stop at the new count, so the removed voices would otherwise hold
      // their last value for whoever still reads them. The loop does nothing when the count grows.
      for (int64_t v = m_nbVoix; v < ancien; ++v) {
        m_voix[v].etat = Moteur::kVoixInactive;
        m_voix[v].blocs = 0;
        m_voix[v].niveau = 0.0f;
        for (CSortie* s : {&m_sinus, &m_carre, &m_scie, &m_triangleSortie}) s->Efface(v);
      }
      break;
    }
    case kCodeNoteOn: {
      Voix& voix = m_voix[OutilsModules::VoixEnService(p->NumVoix, m_nbVoix)];
      // A new note starts the delay and the fade-in again, while the shared oscillators run on.
      voix.blocs = 0;
      voix.niveau = 0.0f;
      break;
    }
    default:
      break;
  }
  return 0;
}

CSortie* CLfo::Sortie(int64_t type) {
  switch (type) {
    case kSinus: return &m_sinus;
    case kCarre: return &m_carre;
    case kScie: return &m_scie;
    case kTriangle: return &m_triangleSortie;
    case kMonoCarre: return &m_carreMono;
    default: return nullptr;
  }
}

int64_t CLfo::OnOff() const {
  return (m_sinus.EnUsage() || GenerateurUtilise()) ? 1 : 0;
}

bool CLfo::GenerateurUtilise() const {
  return m_carre.EnUsage() || m_scie.EnUsage() || m_triangleSortie.EnUsage() || m_carreMono.EnUsage();
}

// Cables bind every voice at once, whatever the voice count, so voices are addressed over all 32.
BufferAudio* CLfo::GetAdrOutput(int64_t type, int64_t voix) {
  CSortie* sortie = Sortie(type);
  return sortie ? sortie->Acquiert(OutilsModules::VoixValide(voix)) : nullptr;
}

void CLfo::LibereAdrOutput(int64_t type, int64_t voix) {
  if (CSortie* sortie = Sortie(type)) sortie->Libere(OutilsModules::VoixValide(voix));
}

void CLfo::SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix) {
  if (type == kEntreeAm) m_voix[OutilsModules::VoixValide(voix)].am = buffer;
}

void CLfo::LibereAdrInput(int64_t type, int64_t voix) { SetAdrBufferInput(type, nullptr, voix); }

float CLfo::FacteurAm() const {
  // Voice 0 decides: without a source there the factor is 1, whatever the other voices carry. A
  // common source counts once, while separate ones are summed. With a depth of 0.5 and sources at
  // 0.4 and 0.6 the factor is 0.5. Only the first sample of each block is used.
  const BufferAudio* source = m_voix[0].am;
  if (!source) return 1.0f;
  if (source->Commun) return m_profondeurAm * source->Donnees[0];
  float somme = 0.0f;
  for (const Voix& voix : m_voix)
    if (voix.am) somme += voix.am->Donnees[0];
  return m_profondeurAm * somme;
}

float CLfo::AvanceSinus(double duree) {
  const float taille = static_cast<float>(m_tailleTable);
  m_phase += static_cast<float>(static_cast<double>(m_tailleTable) * duree * m_frequence);
  // A NaN phase fails the comparison, so it needs its own test before the phase is turned into an
  // index.
  if (m_phase > taille - 1.0f || !std::isfinite(m_phase)) {
    m_phase = OutilsModules::RamenePhase(m_phase, taille);
    m_lampe.store(1, std::memory_order_relaxed);
  }
  const int64_t i = static_cast<int64_t>(m_phase);
  const float g = m_phase - static_cast<float>(i);
  // Linear interpolation between neighbours: a phase of 10.25 takes 0.75 of entry 10 and 0.25 of
  // entry 11.
  return (1.0f - g) * m_table[i] + g * m_table[i + 1];
}

void CLfo::AvanceGenerateur(double duree) {
  // The ramp falls at the same slope in both phases. In the first the triangle copies it; in the
  // second the ramp only times the rise, while the triangle climbs at its own slope.
  m_rampe -= duree * m_penteDescente;
  if (!m_montee) {
    m_triangle = m_rampe;
    if (m_rampe < -1.0) {
      m_lampe.store(1, std::memory_order_relaxed);
      m_montee = true;
      // Adding the span instead of setting the ramp to 1 keeps the overshoot of the last step, so
      // the period does not drift with the block size.
      m_rampe += 2.0;
    }
  } else {
    m_triangle += duree * m_penteMontee;
    if (m_rampe < m_seuil) {
      m_montee = false;
      // Back to about 1, again with the overshoot kept, so the triangle meets the ramp at its top.
      m_rampe += 1.0 - static_cast<double>(m_seuil);
      m_triangle = m_rampe;
    }
  }
}

void CLfo::EcritParVoix(CSortie& sortie, float valeur) {
  if (!sortie.EnUsage()) return;
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    sortie.AvanceHistorique(v);
    std::fill_n(sortie.Bloc(v), m_tailleBloc, valeur * m_voix[v].niveau);
  }
}

void CLfo::AvanceFondus() {
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    Voix& voix = m_voix[v];
    if (voix.etat != Moteur::kVoixActive) continue;
    // With a delay of 150 blocks the level stays at 0 for 150 blocks and starts to rise on the
    // next. It then closes the fraction m_coefFondu of its distance to 1 at each block.
    if (++voix.blocs > m_delaiBlocs) voix.niveau = m_coefFondu + (1.0f - m_coefFondu) * voix.niveau;
  }
}

void CLfo::GestionLfo() {
  // With no reader the phases, delays and fades all stand still and resume from the same point.
  if (!OnOff()) return;  // outputs zeroed themselves when their last reader left
  const double duree = static_cast<double>(m_tailleBloc) / static_cast<double>(m_fs);
  const float am = FacteurAm();
  if (m_sinus.EnUsage()) EcritParVoix(m_sinus, AvanceSinus(duree) * am);
  if (GenerateurUtilise()) {
    AvanceGenerateur(duree);
    // The square is 1 while the triangle rises and 0 while it falls, so it is read after the
    // generator has advanced.
    const float carre = m_montee ? 1.0f : 0.0f;
    EcritParVoix(m_scie, static_cast<float>(m_rampe) * am);
    EcritParVoix(m_carre, carre * am);
    EcritParVoix(m_triangleSortie, static_cast<float>(m_triangle) * am);
    if (m_carreMono.EnUsage()) {
      m_carreMono.AvanceHistorique(0);
      // The mono square has no voice, so it takes neither the fade-in level nor the amplitude
      // modulation.
      std::fill_n(m_carreMono.Bloc(0), m_tailleBloc, carre);
    }
  }
  // The fades move after the outputs are written, so a new level is first heard in the next block.
  AvanceFondus();
}
