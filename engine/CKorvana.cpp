/*
 * Renders a polyphonic instrument one block at a time. Synthese takes a block through queued
 * notes, shared control signals, voice states, modules and output stage, in that order because the
 * voice states depend on the notes and triggers handled before them. Init has to succeed first: it
 * sets m_pret, which Fin clears. A restart is spread over several calls: PretPourRedemarrage is
 * polled until it returns true, ReStart clears the running state, and the next Synthese resets the
 * voices and jumps the smoothed values to their targets. ReserveFreqEch and ReserveNbVoix prepare
 * room before a higher rate or voice count is used.
 */
#include "engine/CKorvana.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/OutilsModules.h"

namespace {

constexpr int64_t kNbVoixInitial = 3;
constexpr int64_t kEtapeInactive = 72;       // envelope stage of an idle voice
constexpr int64_t kVoixGardeesParMixer = 7;  // voices 0..7 render while mixer input 1 is open
constexpr float kFacteurOscillateurInitial = 261.62f;
constexpr float kLargeurInitiale = 0.2f;
constexpr int64_t kToucheVerrouInitiale = 72;
constexpr float kToucheGlisseeInitiale = 64.0f;
constexpr float kSeuilVerrouMs = 200.0f;
// The seed must lie strictly between 0 and 1: from 0 or 1 the recurrence in VariationAnalogique
// gives 0 for ever, and the voices would lose their variation.
constexpr double kGraineVariation = 0.1;
// Just under 1, so the recurrence peaks at 0.9999999 (for x = 0.5) and can never land on 1, from
// which it would fall to 0 and stay there.
constexpr double kFacteurVariation = 0.9999999;
constexpr double kAmplitudeVariationAleatoire = 1e-4;
constexpr double kPenteVariationParVoix = 0.22;
// Smoothing times in ms.
constexpr float kTempsPression = 10.0f;
constexpr float kTempsMolette = 3.0f;
constexpr float kTempsBend = 1.0f;
constexpr float kTempsGains = 10.0f;
constexpr float kPlageBendInitiale = 1.0594631f;  // 2^(1/12) semitones until the first range message
constexpr float kDecibelsDCBloqueur = -16.0f;     // a = 10^(-16/fs)

}  // namespace

CKorvana::CKorvana() = default;

CKorvana::~CKorvana() { Fin(); }

int64_t CKorvana::IndexVoix(int64_t voix) { return OutilsModules::VoixValide(voix); }

int64_t CKorvana::IndexOscillateur(int64_t osc) { return std::clamp<int64_t>(osc, 0, 2); }

// Fin runs first, so Init can be called again on a live object. Returns 0, or 1 after undoing
// everything through Fin when the tables, the modules or the outputs cannot be had; m_pret is set
// only near the end, once the state that Synthese reads is in place.
int64_t CKorvana::Init(ParamKorvana* message) {
  Fin();
  m_fs = kFreqEchDefaut;
  m_fsMs = m_fs / 1000.0f;
  m_inverseFs = 1.0f / m_fs;
  // Mono or stereo; any other count (a record left at 0 among them) renders stereo, so the
  // right buffer a caller hands over is never left unwritten.
  m_nbCanaux = message && message->NbCanaux == 1 ? 1 : 2;
  // The pole moves closer to 1 as the rate rises, which keeps the cutoff at the same frequency: at
  // 48000 Hz it is 10^(-16/48000), about 0.99923, and its complement about 0.00077. ChgtFreqEch
  // has to recompute both together.
  m_coefContinu = static_cast<float>(std::pow(10.0, kDecibelsDCBloqueur / m_fs));
  m_unMoinsCoefContinu = 1.0f - m_coefContinu;
  m_etatContinu = 0.0f;
  m_accordGeneral = 1.0f;
  m_cibleGainGeneral = 1.0f;
  m_gainGeneral = 1.0f;
  m_pan = 0.5f;
  m_nbVoix = kNbVoixInitial;
  m_nbVoixDemande = kNbVoixInitial;
  m_nbVoixVoulu = kNbVoixInitial;
  m_rapportDemiTon = std::pow(2.0, 1.0 / 12.0);

  m_tables = CTablesPartagees::Communes();
  if (!m_tables || InitModules() != 0 || InitSortiesMoteur() != 0) {
    Fin();
    return 1;
  }
  // The modules made the voices of their first count ready.
  m_voixPretes.store(m_nbVoix, std::memory_order_release);

  m_mixMono.fill(0.0f);
  m_entreeReverb.fill(0.0f);
  m_fifoEntree.fill(0.0f);
  m_lectureEntree = 0;
  // Writing starts kLatenceEntree samples ahead of reading, over a cleared buffer, so the first
  // samples read are silence and the gap between the two positions is the input's latency.
  m_ecritureEntree = kLatenceEntree;
  m_entreeAvecDonnees = 0;
  m_tamponGauche.fill(0.0f);
  m_tamponDroite.fill(0.0f);
  m_nbEnAttente = 0;

  InitVoix();

  m_modeFiltre = 6;
  m_filtre1 = 1.0f;
  m_filtre2 = 1.0f;
  m_filtre3 = 10000.0f;
  m_filtre4 = 1.0f;
  m_polyphonique = 1;
  m_unisson = 0;
  m_legato = 0;
  m_pasPortamento = 1.0f;
  m_portamentoPermanent = 0;
  m_interrupteurPortamento = 0;
  m_molette = m_cibleMolette = m_bend = m_cibleBend = 0.0f;
  m_plageBend = kPlageBendInitiale;
  CoefficientsLissage();
  m_delaiActif = m_chorusActif = 0;
  m_delaiSec = m_chorusSec = 0.0f;
  // Entry v holds (v + 1) / 127: entry 0 is about 0.0079 rather than 0, and entry 126 is exactly
  // 1.
  for (size_t v = 0; v < m_tableVelocite.size(); ++v)
    m_tableVelocite[v] = static_cast<float>(v + 1) / 127.0f;
  m_patch.fill(-1);
  // Semitone steps centred on entry 24: entry 0 gives 2^-2 = 0.25, entry 24 gives 1, entry 36
  // gives 2.
  for (size_t i = 0; i < m_accordGrossier.size(); ++i)
    m_accordGrossier[i] = static_cast<float>(std::pow(2.0, (static_cast<double>(i) - 24.0) / 12.0));
  m_tonReference = 0;
  m_phaseTon = 0.0f;
  m_gainEntree = 1.0f;
  m_activiteExterne.store(0, std::memory_order_relaxed);
  m_retourReverbGauche = m_retourReverbDroite = 0.0f;
  m_sortieReverbGauche = m_sortieReverbDroite = nullptr;
  m_pedale = 0;
  m_gainGauche = m_gainDroite = 0.0f;
  m_redemarrage = 0;
  m_gainFondu = 1.0f;
  m_sensFondu = 0;
  m_creteSortie = 0.0f;
  m_pret = 1;

  // The generator must be seeded before VariationAnalogique runs. Even with a quantity of 0 that
  // call is needed, since it fills m_desaccord with factors close to 1.
  m_variationX = kGraineVariation;
  m_variationR = kFacteurVariation;
  VariationAnalogique(0.0f);

  InitNotes();
  return 0;
}

void CKorvana::InitVoix() {
  m_etatVoix.fill(Moteur::kVoixInactive);
  InitTouchesVoix();
  m_gainMixer1.fill(0.0f);
  m_gainMixer2.fill(0.0f);
  for (ReglageOscillateur& osc : m_oscillateurs) osc = {kLargeurInitiale, 0, kFacteurOscillateurInitial, 0};
  m_profondeurVibrato = 0.0f;
  m_niveauMixer1 = m_niveauMixer2 = 0.0f;
  for (auto& entree : m_entrees)
    std::fill(std::begin(entree), std::end(entree), nullptr);
  m_mixerGaucheEcrit = m_mixerDroiteEcrit = false;
}

void CKorvana::InitNotes() {
  m_lectureNotes = m_ecritureNotes = 0;
  m_anneauTouches.fill(-1);
  m_anneauVelocites.fill(0);
  // The 200 ms threshold counted in whole blocks, rounded down: at 48 samples per ms it is 9600
  // samples divided by kTailleBloc. It depends on the rate, so ChgtFreqEch computes it again.
  m_seuilVerrou = static_cast<int64_t>(m_fsMs * kSeuilVerrouMs / static_cast<float>(kTailleBloc));
  // Starting one past the threshold makes the delay count as already elapsed before the first
  // note.
  m_blocsDepuisVerrou = m_seuilVerrou + 1;
  m_toucheVerrouillee = kToucheVerrouInitiale;
  m_toucheJouee = false;
  m_modeAllocation = 1;
  InitAllocation();
}

void CKorvana::InitTouchesVoix() {
  m_toucheVoix.fill(-1);
  m_toucheGlissee.fill(kToucheGlisseeInitiale);
  m_etatGate.fill(0);
  m_velociteVoix.fill(0.0f);
  m_pression.fill(0.0f);
  m_pressionCible.fill(0.0f);
  // Atomics cannot be copied, so fill does not work here; they are atomic because
  // GetToucheEnfoncee may read them while the engine runs.
  for (std::atomic<bool>& touche : m_toucheEnfoncee) touche.store(false, std::memory_order_relaxed);
}

// Kept apart from InitNotes because RedemarreVoix calls it too, and a restart must leave the note
// ring and the latched key alone.
void CKorvana::InitAllocation() {
  m_toutRelacherEnAttente = false;
  m_relachementsEnAttente.fill(false);
  m_derniereVoix = 0;
  m_tenues.fill(-1);
  m_nbTenues = m_nbSonnantes = 0;
}

void CKorvana::CoefficientsLissage() {
  m_coefPression = OutilsModules::CoefficientMs(kTempsPression, m_fs);
  m_coefMolette = OutilsModules::CoefficientMs(kTempsMolette, m_fs);
  m_coefBend = OutilsModules::CoefficientMs(kTempsBend, m_fs);
  m_coefGains = OutilsModules::CoefficientMs(kTempsGains, m_fs);
  // The gain change per sample that crosses the whole range from 0 to 1 in kDureeFonduMs.
  m_pasFondu = 1.0f / (kDureeFonduMs * m_fsMs);
}

void CKorvana::VariationAnalogique(float quantite) {
  for (int64_t v = 0; v < kNbVoix; ++v) {
    m_variationX = 4.0 * m_variationR * m_variationX * (1.0 - m_variationX);
    m_desaccord[v] = static_cast<float>(1.0 + static_cast<double>(v) / kNbVoix * quantite * kPenteVariationParVoix +
                                        m_variationX * kAmplitudeVariationAleatoire);
  }
}

void CKorvana::Fin() {
  FinModules();
  // ReStart goes through the same list to clear the signals: an output added to the engine belongs
  // in both.
  for (int64_t type : {kSortieTrigger, kSortieGate, kSortieClavier1, kSortieClavier4, kSortieMolette,
                       kSortieVelocite, kSortiePression, kSortieBend, kSortieExterne, kSortieGauche,
                       kSortieDroite, kSortieMixerGauche, kSortieMixerDroite, kSortiePedale})
    SortieMoteur(type)->Fin();
  m_sortieReverbGauche = m_sortieReverbDroite = nullptr;
  m_pret = 0;
}

// Stops the sound. The voices are made idle first, then the modules process one pass in that state
// before they receive the new rate, and only then are they restarted. To get longer lines without
// allocating here, ReserveFreqEch must have been called for the same rate beforehand.
void CKorvana::ChgtFreqEch(float fs) {
  m_fs = OutilsModules::FrequenceValide(fs);
  m_fsMs = m_fs / 1000.0f;
  m_inverseFs = 1.0f / m_fs;
  m_coefContinu = static_cast<float>(std::pow(10.0, kDecibelsDCBloqueur / m_fs));
  m_unMoinsCoefContinu = 1.0f - m_coefContinu;
  for (int64_t v = 0; v < kNbVoix; ++v) {
    ArreteEnveloppes(v);
    m_etatVoix[v] = Moteur::kVoixInactive;
    InformeModulesVoix(v, Moteur::kVoixInactive, true);
  }
  TraitementModulesControle();
  TraitementModules();
  ChgtFreqModules();
  // Every voice has stopped: the modules start over as after a restart, so that a host setting
  // the rate after a preset load hears the preset as the load left it.
  RedemarreModules();
  CoefficientsLissage();
  m_seuilVerrou = static_cast<int64_t>(m_fsMs * kSeuilVerrouMs / static_cast<float>(kTailleBloc));
}

int64_t CKorvana::ReserveFreqEch(float fs) {
  const float frequence = OutilsModules::FrequenceValide(fs);
  const int64_t delai = m_delai.Reserve(frequence);
  const int64_t chorus = m_chorus.Reserve(frequence);
  // All three reservations are attempted even if one fails: the delay and the chorus have already
  // run, and the diffusion is the first operand of the test. The result is 0 only when all three
  // succeeded.
  return m_diffusion.Reserve(frequence) != 0 || chorus != 0 ? 1 : delai;
}

// Waits, yielding, for as long as another thread holds the preparation, so it belongs on a thread
// that may block. The count is clamped to 1..kNbVoix.
void CKorvana::ReserveNbVoix(int64_t nbVoix) {
  if (!m_pret) return;
  const int64_t n = std::clamp<int64_t>(nbVoix, 1, kNbVoix);
  while (!PrepareVoix(n)) std::this_thread::yield();
}

// Never waits: false means that another thread is preparing voices and the caller has to try again
// later. The acquire load pairs with the release store of m_voixPretes, so a thread that sees the
// count also sees the voices prepared for it.
bool CKorvana::PrepareVoix(int64_t nbVoix) {
  if (m_voixPretes.load(std::memory_order_acquire) >= nbVoix) return true;
  if (m_preparationVoix.exchange(true, std::memory_order_acquire)) return false;
  for (COscillateur& osc : m_osc) osc.PrepareVoix(nbVoix);
  // The count may have risen between the first test and taking the flag. Testing again keeps it
  // from going down: if 16 voices became ready meanwhile, a request for 8 leaves 16.
  if (nbVoix > m_voixPretes.load(std::memory_order_relaxed)) m_voixPretes.store(nbVoix, std::memory_order_release);
  m_preparationVoix.store(false, std::memory_order_release);
  return true;
}

void CKorvana::Synthese(float* gauche, float* droite) {
  if (!m_pret) return;
  // Asked again at each block until the voice count in use reaches the wanted one, and before the
  // notes are drained so that they can use the added voices.
  if (m_nbVoix < m_nbVoixVoulu) ProgPolyphonique(m_nbVoixVoulu);
  // Must come before DrainNotes: it makes all voices idle, and would otherwise cut the notes
  // started in this same block.
  if (m_finRedemarrage) FinRedemarrage();
  DrainNotes();
  SignauxPartages();
  EtatsVoix();
  TraitementModules();
  EtageSortie(gauche, droite);
}

void CKorvana::DrainNotes() {
  // Equal positions mean an empty ring. The read position moves on only after its entry has been
  // handled.
  while (m_lectureNotes != m_ecritureNotes) {
    const int64_t touche = m_anneauTouches[m_lectureNotes];
    const int64_t velocite = m_anneauVelocites[m_lectureNotes];
    // The sign carries the event: 60 starts key 60, -60 releases it. -1 is passed on as it is
    // instead of being negated.
    if (touche > 0) {
      GestionNoteOn(touche, velocite);
    } else {
      GestionNoteOff(touche == -1 ? -1 : -touche, velocite);
    }
    m_lectureNotes = (m_lectureNotes + 1) % kTailleAnneauNotes;
  }
  AppliqueRelachementsEnAttente();
  ++m_blocsDepuisVerrou;
}

void CKorvana::SignauxPartages() {
  // Every per-voice keyboard signal keeps one block of history; it moves once per block here so
  // that notes played during the drain and the voice step write into the same block.
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    for (CSortie* sortie : {&m_sortieTrigger, &m_sortieGate, &m_sortieClavier1, &m_sortieClavier4, &m_sortieVelocite})
      sortie->AvanceHistorique(v);
  }

  // One step per block, whereas the wheel below moves at each sample. From 0 towards 1 with a
  // coefficient of 0.25 it gives 0.25, then 0.4375. Adding and removing 1e-25 turns a vanishing
  // remainder into exactly 0, which avoids slow denormal arithmetic.
  m_bend = m_bend - (m_bend - m_cibleBend) * m_coefBend + 1e-25f - 1e-25f;
  if (m_sortieBend.EnUsage()) {
    m_sortieBend.AvanceHistorique(0);
    std::fill_n(m_sortieBend.Bloc(0), kTailleBloc, m_bend);
  }
  if (m_sortieMolette.EnUsage()) {
    m_sortieMolette.AvanceHistorique(0);
    float* bloc = m_sortieMolette.Bloc(0);
    for (int64_t i = 0; i < kTailleBloc; ++i) {
      m_molette = m_molette - (m_molette - m_cibleMolette) * m_coefMolette + 1e-25f - 1e-25f;
      bloc[i] = m_molette;
    }
  } else {
    // While nothing uses the signal it rests at 0, so once in use it glides from there to the
    // target.
    m_molette = 0.0f;
  }
  if (m_sortiePedale.EnUsage()) {
    m_sortiePedale.AvanceHistorique(0);
    std::fill_n(m_sortiePedale.Bloc(0), kTailleBloc, static_cast<float>(m_pedale));
  }
  for (int64_t v = 0; v < m_nbVoix; ++v) TriggOnOff(v);
  // After the triggers, bend, wheel and pedal, so the control modules find this block's values and
  // not the previous ones.
  TraitementModulesControle();
  SignalExterne();
}

void CKorvana::EtatsVoix() {
  int64_t sonnantes[kNbVoix];
  int64_t nbSonnantes = 0;
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    const int64_t etapeAdsr = EtapeEnveloppe(true, v);
    const int64_t etapeAr = EtapeEnveloppe(false, v);
    // Voice 0 is always kept. With mixer input 1 open and both envelopes at stage 72, voice 7
    // still renders while voice 8 goes idle.
    const bool gardee = etapeAdsr != kEtapeInactive || v == 0 ||
                        (m_niveauMixer1 != 0.0f && v <= kVoixGardeesParMixer);
    if (etapeAr == kEtapeInactive && !gardee) {
      // The modules hear of a stop only on the block where it happens, but of an active voice at
      // every block. The pressure and its target are both cleared, so the next note on this voice
      // does not inherit them.
      const bool sonnait = m_etatVoix[v] == Moteur::kVoixActive;
      m_etatVoix[v] = Moteur::kVoixInactive;
      m_pression[v] = m_pressionCible[v] = 0.0f;
      if (sonnait) InformeModulesVoix(v, Moteur::kVoixInactive, false);
      continue;
    }
    m_etatVoix[v] = Moteur::kVoixActive;
    InformeModulesVoix(v, Moteur::kVoixActive, false);
    ReglagesVoix(v);
    sonnantes[nbSonnantes++] = v;
  }
  GlissePressions(sonnantes, nbSonnantes);
}

// Every given voice's pressure glides towards its target over the block, the voices side by side.
void CKorvana::GlissePressions(const int64_t* voix, int64_t nb) {
  if (!m_sortiePression.EnUsage()) return;
  float* pressions[kNbVoix];
  const float* cibles[kNbVoix];
  float* blocs[kNbVoix];
  for (int64_t k = 0; k < nb; ++k) {
    m_sortiePression.AvanceHistorique(voix[k]);
    pressions[k] = &m_pression[voix[k]];
    cibles[k] = &m_pressionCible[voix[k]];
    blocs[k] = m_sortiePression.Bloc(voix[k]);
  }
  const float coef = m_coefPression;
  OutilsModules::EtatsDeFront(nb, kTailleBloc, pressions, cibles, 0, blocs, [coef](auto& p, auto cible) {
    p = p - (p - cible) * coef + 1e-25f - 1e-25f;
    return p;
  });
}

void CKorvana::ReglagesVoix(int64_t v) {
  // Has to run before m_toucheGlissee is read on the next line, so that keyboard tracking follows
  // the glide without a block of lag.
  Portamento(v);
  MajSuiviClavier(m_toucheGlissee[v], v);
  ReglagesModulesVoix(v);
}

// Leaves the voices and smoothed values to FinRedemarrage at the next block, so that settings sent
// in between are taken as the starting point instead of being glided to.
void CKorvana::ReStart() {
  m_redemarrage = 1;
  RedemarreModules();
  m_sequenceur.ReStart();
  for (int64_t type : {kSortieTrigger, kSortieGate, kSortieClavier1, kSortieClavier4, kSortieMolette,
                       kSortieVelocite, kSortiePression, kSortieBend, kSortieExterne, kSortieGauche,
                       kSortieDroite, kSortieMixerGauche, kSortieMixerDroite, kSortiePedale})
    SortieMoteur(type)->EffaceTout();
  m_etatContinu = 0.0f;
  m_phaseTon = 0.0f;
  // The voices' analog variation is drawn again from the start when the programme sends it.
  m_variationX = kGraineVariation;
  // The input in the FIFO is the music still to come, not the state of what played before.
  m_tamponGauche.fill(0.0f);
  m_tamponDroite.fill(0.0f);
  m_finRedemarrage = true;
  // If PretPourRedemarrage had faded the output down, the sound comes back with a fade in; at full
  // gain there is nothing to undo.
  if (m_gainFondu < 1.0f) m_sensFondu = 1;
  m_redemarrage = 0;
}

// To be polled until it returns true. A quiet output is ready at once; otherwise the first call
// starts a fade out and later ones wait for it. The comparison is exact, so the fade must end on 0
// itself.
bool CKorvana::PretPourRedemarrage() {
  if (m_sensFondu < 0) return m_gainFondu == 0.0f;
  if (m_creteSortie < kSeuilSilence) return true;
  m_sensFondu = -1;
  return false;
}

void CKorvana::FinRedemarrage() {
  m_finRedemarrage = false;
  RedemarreVoix();
  // The cables the programme patched drew start phases: the notes after the restart draw theirs
  // from the start of the sequences again.
  for (COscillateur& osc : m_osc) osc.ReStart();
  SauteAuxCibles();
}

// Every voice idle with no key and the allocation as after Init: what was played before a restart
// decides nothing of the next notes but the latched key, where their glide starts.
void CKorvana::RedemarreVoix() {
  // Covers all kNbVoix voices, not just the m_nbVoix in use, so a voice added later does not wake
  // up with old state.
  for (int64_t v = 0; v < kNbVoix; ++v) {
    m_etatVoix[v] = Moteur::kVoixInactive;
    InformeModulesVoix(v, Moteur::kVoixInactive, true);
  }
  InitTouchesVoix();
  InitAllocation();
}

// Called after RedemarreVoix, which has zeroed the pressure targets copied here. Without these
// jumps the first block would glide from the values of what played before.
void CKorvana::SauteAuxCibles() {
  m_bend = m_cibleBend;
  m_molette = m_cibleMolette;
  m_pression = m_pressionCible;
  m_gainMixer1.fill(m_niveauMixer1);
  m_gainMixer2.fill(m_niveauMixer2);
  CiblesPanoramique(m_gainGauche, m_gainDroite);
  m_gainGeneral = m_cibleGainGeneral;
  SauteAuxCiblesModules();
}

void CKorvana::PanicReStart() {
  ParamKorvana message;
  message.Etat = 4;
  // The value that DrainNotes hands unchanged to GestionNoteOff. ReStart does not empty the note
  // ring, so entries still queued are handled in the next block, after the voices have been made
  // idle.
  message.Note = -1;
  message.Velocite = 0;
  Parametrage(&message, kCodeNote);
  ReStart();
}

bool CKorvana::GetToucheEnfoncee(int64_t voix) const {
  return m_toucheEnfoncee[static_cast<size_t>(IndexVoix(voix))].load(std::memory_order_relaxed);
}

// Reading also resets the flag, in one atomic step, so activity is reported once and none is lost
// between the read and the reset. With two callers, only one would see it.
int64_t CKorvana::GetEtatExterne() { return m_activiteExterne.exchange(0, std::memory_order_relaxed); }
