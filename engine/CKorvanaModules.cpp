// Every call from the container into the instrument's modules: set-up, rate, voices, settings and
// the per-block processing order.
#include <algorithm>
#include <numbers>

#include "engine/CKorvana.h"

namespace {

constexpr int64_t kModeInitOscillateur = 2;
// Count given to the sequencer at Init in place of m_nbVoix. NbVoixModules later overwrites it
// with the current voice count.
constexpr int64_t kNbVoixSequenceurInitial = 16;
constexpr float kLissageEchantillonneur = 0.002f;
// These three chorus values have no field in ParamKorvana. The kCodeChorus case sends them
// unchanged along with the settings that do vary.
constexpr float kModulationChorus = 20.0f;
constexpr float kVitesseEcartChorus = 0.02f;
constexpr float kEcartChorus = 0.25f;
constexpr int64_t kModeInitFiltre = 3;
// Upper ends of the ranges declared for two filter tables: the tangent table covers 0 to pi/2 and
// the sine table one full turn.
constexpr float kDemiPi = std::numbers::pi_v<float> / 2.0f;
constexpr float kDeuxPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kLissageDerive = 2e-6f;
constexpr float kFacteurDerive = 10.0f;

// Works on any parameter structure that has these three fields. The oscillators' structure cannot
// go through it, because the history length is known only after their Init.
template <typename Param>
void Tailles(Param& p, int64_t nbVoix, int64_t tailleBloc, int64_t historique) {
  p.NbVoix = nbVoix;
  p.TailleBloc = tailleBloc;
  p.TailleHistorique = historique;
}

}  // namespace

// Sets the modules up at the default rate, not at m_fs, and returns 0, or 1 at the first failure.
// Modules already initialised by then are left as they are, since no Fin is called here. The
// oscillators must come first: the history length they report goes into the parameter structures
// of most later modules. m_tables must be set before the call, as it is dereferenced without a
// test.
int64_t CKorvana::InitModules() {
  const float fs = kFreqEchDefaut;
  const int64_t n = m_nbVoix;

  // Resetting the structure first means a second InitModules does not inherit settings left by
  // earlier Parametrage calls. The other structures below are reset for the same reason.
  m_paramOscillateur = ParamOscillateur{};
  m_paramOscillateur.NbVoix = n;
  m_paramOscillateur.TableSinus = m_tables->Sinus;
  m_paramOscillateur.TailleSinus = CTablesPartagees::kTailleSinus;
  m_paramOscillateur.TablePuissance10 = m_tables->Exp10;
  m_paramOscillateur.TaillePuissance10 = CTablesPartagees::kTailleExp;
  m_paramOscillateur.MinPuissance10 = CTablesPartagees::kExpMin;
  m_paramOscillateur.MaxPuissance10 = CTablesPartagees::kExpMax;
  m_paramOscillateur.TablePuissance16 = m_tables->Exp16;
  m_paramOscillateur.TaillePuissance16 = CTablesPartagees::kTailleExp;
  m_paramOscillateur.MinPuissance16 = CTablesPartagees::kExpMin;
  m_paramOscillateur.MaxPuissance16 = CTablesPartagees::kExpMax;
  // All three are set up before a failure of any of them stops the sequence.
  int64_t echec = 0;
  // The |= keeps any non-zero result while letting the loop go on, where a || would skip the
  // remaining Init calls. Oscillators are numbered from 1 here, although they are indexed from 0
  // everywhere else in these methods.
  for (size_t i = 0; i < m_osc.size(); ++i)
    echec |= m_osc[i].Init(&m_paramOscillateur, kModeInitOscillateur, fs, static_cast<int64_t>(i) + 1);
  if (echec != 0) return 1;
  // Valid only once the oscillators are initialised, hence its place after the failure test. The
  // first oscillator speaks for the whole array.
  m_tailleHistorique = m_osc[0].GetNbrEchGarde();
  const int64_t h = m_tailleHistorique;

  m_paramFiltre = ParamFiltrage{};
  Tailles(m_paramFiltre, n, kTailleBloc, h);
  // Each descriptor gives the table, its number of entries and the argument values at its two
  // ends. The three exponential tables share size and range, so a change to kTailleExp, kExpMin or
  // kExpMax reaches them together, and the oscillators' tables too.
  m_paramFiltre.TablePuissance512 = {m_tables->Exp512, CTablesPartagees::kTailleExp, CTablesPartagees::kExpMin,
                                     CTablesPartagees::kExpMax};
  m_paramFiltre.TablePuissance8 = {m_tables->Exp8, CTablesPartagees::kTailleExp, CTablesPartagees::kExpMin,
                                   CTablesPartagees::kExpMax};
  m_paramFiltre.TablePuissance10 = {m_tables->Exp10, CTablesPartagees::kTailleExp, CTablesPartagees::kExpMin,
                                    CTablesPartagees::kExpMax};
  m_paramFiltre.TableTan = {m_tables->Tangente, CTablesPartagees::kTailleTangente, 0.0f, kDemiPi};
  m_paramFiltre.TableSinus = {m_tables->Sinus, CTablesPartagees::kTailleSinus, 0.0f, kDeuxPi};
  if (m_filtre.Init(&m_paramFiltre, kModeInitFiltre, fs) != 0) return 1;

  m_paramEnveloppes = ParamAdsr{};
  Tailles(m_paramEnveloppes, n, kTailleBloc, h);
  // Both envelope generators read the same structure. The || stops at the first failure, so m_ar
  // is not initialised when m_adsr fails.
  if (m_adsr.Init(&m_paramEnveloppes, CAdsr::kModeInit, fs) != 0 ||
      m_ar.Init(&m_paramEnveloppes, CAdsr::kModeInit, fs) != 0)
    return 1;

  m_paramVca = ParamVca{};
  Tailles(m_paramVca, n, kTailleBloc, h);
  if (m_vca.Init(&m_paramVca, CVca::kModeInit, fs) != 0) return 1;

  m_paramDelai = ParamDelaiSte{};
  m_paramChorus = ParamChorus{};
  m_paramChorus.FreqEch = fs;
  m_paramChorus.TailleBloc = kTailleBloc;
  // Neither effect receives a voice count: they work on the mix, after the voices have been
  // summed. The delay's Init takes the rate alone, and its structure is used only by later
  // settings.
  if (m_delai.Init(fs) != 0 || m_chorus.Init(&m_paramChorus) != 0) return 1;

  m_paramProcesseurs = ParamSuperMixe{};
  Tailles(m_paramProcesseurs, n, kTailleBloc, h);
  if (m_processeurs.Init(&m_paramProcesseurs, CSuperMixe::kCodeNbVoix, fs) != 0) return 1;

  m_paramBruit = ParamNoise{};
  Tailles(m_paramBruit, n, kTailleBloc, h);
  if (m_bruit.Init(&m_paramBruit, CNoise::kModeInit, fs) != 0) return 1;

  m_paramRingMod = ParamRingMod{};
  Tailles(m_paramRingMod, n, kTailleBloc, h);
  if (m_ringMod.Init(&m_paramRingMod, CRingMod::kModeInit, fs) != 0) return 1;

  m_paramEchantillonneur = ParamSample{};
  Tailles(m_paramEchantillonneur, n, kTailleBloc, h);
  if (m_echantillonneur.Init(&m_paramEchantillonneur, CSample::kModeInit, fs) != 0) return 1;

  m_paramCommutateur = ParamSwitch{};
  Tailles(m_paramCommutateur, n, kTailleBloc, h);
  if (m_commutateur.Init(&m_paramCommutateur, CSwitch::kModeInit, fs) != 0) return 1;

  m_paramTracking = ParamTracking{};
  Tailles(m_paramTracking, n, kTailleBloc, h);
  // One structure serves the whole array of trackers, so whatever is written in it must suit the
  // tracker about to be called.
  for (CTracking& tracker : m_tracking)
    if (tracker.Init(&m_paramTracking, CTracking::kCodeNbVoix, fs) != 0) return 1;

  m_paramSuiveur = ParamSuiveur{};
  Tailles(m_paramSuiveur, n, kTailleBloc, h);
  if (m_suiveur.Init(&m_paramSuiveur, CSuiveur::kModeInit, fs) != 0) return 1;

  m_paramDiffusion = ParamDiffusion{};
  Tailles(m_paramDiffusion, n, kTailleBloc, h);
  if (m_diffusion.Init(&m_paramDiffusion, CDiffusion::kCodeTailles, fs) != 0) return 1;

  m_paramLfo = ParamLfo{};
  m_paramLfo.NbVoix = n;
  m_paramLfo.TailleBloc = kTailleBloc;
  m_paramLfo.TailleHistorique = h;
  m_paramLfo.TableSinus = m_tables->Sinus;
  m_paramLfo.TailleSinus = CTablesPartagees::kTailleSinus;
  if (m_lfo.Init(&m_paramLfo, CLfo::kModeInit, fs) != 0) return 1;

  m_paramSequenceur = ParamSequenceur{};
  // The voice count here is the fixed starting value, not n as for the other modules that take
  // one.
  Tailles(m_paramSequenceur, kNbVoixSequenceurInitial, kTailleBloc, h);
  if (m_sequenceur.Init(&m_paramSequenceur, CSequenceur::kCodeNbVoix, fs) != 0) return 1;
  return 0;
}

// Mirrors InitModules: a module added there needs its Fin here and its ChgtFreq in
// ChgtFreqModules.
void CKorvana::FinModules() {
  for (COscillateur& osc : m_osc) osc.Fin();
  m_filtre.Fin();
  m_adsr.Fin();
  m_ar.Fin();
  m_vca.Fin();
  m_commutateur.Fin();
  m_suiveur.Fin();
  m_processeurs.Fin();
  m_ringMod.Fin();
  m_echantillonneur.Fin();
  for (CTracking& tracker : m_tracking) tracker.Fin();
  m_bruit.Fin();
  m_lfo.Fin();
  m_delai.Fin();
  m_chorus.Fin();
  m_sequenceur.Fin();
  m_diffusion.Fin();
}

// m_fs must already hold the new rate, since it is read here for each call. This is also what
// moves the modules off the default rate that InitModules gave them.
void CKorvana::ChgtFreqModules() {
  for (COscillateur& osc : m_osc) osc.ChgtFreq(m_fs);
  m_filtre.ChgtFreq(m_fs);
  m_adsr.ChgtFreq(m_fs);
  m_ar.ChgtFreq(m_fs);
  m_vca.ChgtFreq(m_fs);
  m_commutateur.ChgtFreq(m_fs);
  m_suiveur.ChgtFreq(m_fs);
  m_processeurs.ChgtFreq(m_fs);
  m_bruit.ChgtFreq(m_fs);
  m_ringMod.ChgtFreq(m_fs);
  m_echantillonneur.ChgtFreq(m_fs);
  for (CTracking& tracker : m_tracking) tracker.ChgtFreq(m_fs);
  m_lfo.ChgtFreq(m_fs);
  m_delai.ChgtFreq(m_fs);
  m_chorus.ChgtFreq(m_fs);
  m_diffusion.ChgtFreq(m_fs);
  m_sequenceur.ChgtFreq(m_fs);
}

// Stops one voice in both envelope generators. The voice number stays in the shared structure
// afterwards, so a later call that depends on NumVoix has to set it again.
void CKorvana::ArreteEnveloppes(int64_t voix) {
  m_paramEnveloppes.NumVoix = voix;
  m_adsr.Parametrage(&m_paramEnveloppes, CAdsr::kCodeArretVoix);
  m_ar.Parametrage(&m_paramEnveloppes, CAdsr::kCodeArretVoix);
}

// The envelopes are stopped for kNbVoix voices rather than m_nbVoix, which also covers voices that
// a lower polyphony has put out of use. The sequencer is the one module that gets no restart here.
void CKorvana::RedemarreModules() {
  for (int64_t v = 0; v < kNbVoix; ++v) ArreteEnveloppes(v);
  m_adsr.ReStart();
  m_ar.ReStart();
  for (COscillateur& osc : m_osc) osc.ReStart();
  m_filtre.ReStart();
  m_vca.ReStart();
  m_processeurs.ReStart();
  m_bruit.ReStart();
  m_ringMod.ReStart();
  m_echantillonneur.ReStart();
  m_commutateur.ReStart();
  for (CTracking& tracker : m_tracking) tracker.ReStart();
  m_suiveur.ReStart();
  m_lfo.ReStart();
  m_chorus.ReStart();
  m_delai.ReStart();
  m_diffusion.ReStart();
}

// Covers just the modules listed, so a setting sent to another module is not affected by this
// call.
void CKorvana::SauteAuxCiblesModules() {
  m_processeurs.SauteAuxCibles();
  m_echantillonneur.SauteAuxCibles();
  for (CTracking& tracker : m_tracking) tracker.SauteAuxCibles();
  m_chorus.SauteAuxCibles();
  m_delai.SauteAuxCibles();
}

// Each count is stored in the module's own structure before the call, and stays there for later
// Parametrage calls. ProgPolyphonique passes the count it was able to grant, which can be lower
// than the one requested. The delay, chorus and diffusion are not told, as they do not process
// separate voices here.
void CKorvana::NbVoixModules(int64_t nbVoix) {
  m_paramOscillateur.NbVoix = nbVoix;
  for (COscillateur& osc : m_osc) osc.Parametrage(&m_paramOscillateur, COscillateur::kCodeNbVoix);
  m_paramFiltre.NbVoix = nbVoix;
  m_filtre.Parametrage(&m_paramFiltre, CFiltrage::kCodeNbVoix);
  m_paramEnveloppes.NbVoix = nbVoix;
  m_adsr.Parametrage(&m_paramEnveloppes, CAdsr::kCodeNbVoix);
  m_ar.Parametrage(&m_paramEnveloppes, CAdsr::kCodeNbVoix);
  m_paramVca.NbVoix = nbVoix;
  m_vca.Parametrage(&m_paramVca, CVca::kCodeNbVoix);
  m_paramSuiveur.NbVoix = nbVoix;
  m_suiveur.Parametrage(&m_paramSuiveur, CSuiveur::kCodeNbVoix);
  m_paramCommutateur.NbVoix = nbVoix;
  m_commutateur.Parametrage(&m_paramCommutateur, CSwitch::kCodeNbVoix);
  m_paramProcesseurs.NbVoix = nbVoix;
  m_processeurs.Parametrage(&m_paramProcesseurs, CSuperMixe::kCodeNbVoix);
  m_paramBruit.NbVoix = nbVoix;
  m_bruit.Parametrage(&m_paramBruit, CNoise::kCodeNbVoix);
  m_paramEchantillonneur.NbVoix = nbVoix;
  m_echantillonneur.Parametrage(&m_paramEchantillonneur, CSample::kCodeNbVoix);
  m_paramTracking.NbVoix = nbVoix;
  for (CTracking& tracker : m_tracking) tracker.Parametrage(&m_paramTracking, CTracking::kCodeNbVoix);
  m_paramRingMod.NbVoix = nbVoix;
  m_ringMod.Parametrage(&m_paramRingMod, CRingMod::kCodeNbVoix);
  m_paramLfo.NbVoix = nbVoix;
  m_lfo.Parametrage(&m_paramLfo, CLfo::kCodeNbVoix);
  m_paramSequenceur.NbVoix = nbVoix;
  m_sequenceur.Parametrage(&m_paramSequenceur, CSequenceur::kCodeNbVoix);
}

// Passes one voice's state on to the modules. With tous false, a module that is off is skipped and
// keeps the state it last received, so a caller that needs every listed module up to date must
// pass true. The envelopes and the sequencer are not informed by this method.
void CKorvana::InformeModulesVoix(int64_t voix, int64_t etat, bool tous) {
  if (tous || m_vca.OnOff()) {
    m_paramVca.NumVoix = voix;
    m_paramVca.EtatVoix = etat;
    m_vca.Parametrage(&m_paramVca, CVca::kCodeEtatVoix);
  }
  // No OnOff test here, in line with TraitementModules, which also runs this module
  // unconditionally.
  m_paramProcesseurs.NumVoix = voix;
  m_paramProcesseurs.EtatVoix = etat;
  m_processeurs.Parametrage(&m_paramProcesseurs, CSuperMixe::kCodeEtatVoix);
  if (tous || m_bruit.OnOff()) {
    m_paramBruit.NumVoix = voix;
    m_paramBruit.EtatVoix = etat;
    m_bruit.Parametrage(&m_paramBruit, CNoise::kCodeEtatVoix);
  }
  if (tous || m_ringMod.OnOff()) {
    m_paramRingMod.NumVoix = voix;
    m_paramRingMod.EtatVoix = etat;
    m_ringMod.Parametrage(&m_paramRingMod, CRingMod::kCodeEtatVoix);
  }
  if (tous || m_echantillonneur.OnOff()) {
    m_paramEchantillonneur.NumVoix = voix;
    m_paramEchantillonneur.EtatVoix = etat;
    m_echantillonneur.Parametrage(&m_paramEchantillonneur, CSample::kCodeEtatVoix);
  }
  if (tous || m_commutateur.OnOff()) {
    m_paramCommutateur.NumVoix = voix;
    m_paramCommutateur.EtatVoix = etat;
    m_commutateur.Parametrage(&m_paramCommutateur, CSwitch::kCodeEtatVoix);
  }
  // Filled once before the loop because the trackers share the structure and receive the same
  // voice and state.
  m_paramTracking.NumVoix = voix;
  m_paramTracking.EtatVoix = etat;
  for (CTracking& tracker : m_tracking)
    if (tous || tracker.OnOff()) tracker.Parametrage(&m_paramTracking, CTracking::kCodeEtatVoix);
  if (tous || m_suiveur.OnOff()) {
    m_paramSuiveur.NumVoix = voix;
    m_paramSuiveur.EtatVoix = etat;
    m_suiveur.Parametrage(&m_paramSuiveur, CSuiveur::kCodeEtatVoix);
  }
  if (tous || m_lfo.OnOff()) {
    m_paramLfo.NumVoix = voix;
    m_paramLfo.EtatVoix = etat;
    m_lfo.Parametrage(&m_paramLfo, CLfo::kCodeEtatVoix);
  }
  if (tous || m_filtre.OnOff()) {
    m_paramFiltre.NumVoix = voix;
    m_paramFiltre.EtatVoix = etat;
    m_filtre.Parametrage(&m_paramFiltre, CFiltrage::kCodeEtatVoix);
  }
  m_paramOscillateur.NumVoix = voix;
  m_paramOscillateur.EtatVoix = etat;
  for (COscillateur& osc : m_osc)
    if (tous || osc.OnOff()) osc.Parametrage(&m_paramOscillateur, COscillateur::kCodeEtatVoix);
}

// Sends the settings that depend on the voice through its detune factor. voix indexes m_desaccord
// directly, so it must already be a valid voice number. Modules that are off are skipped and need
// another call once they are on.
void CKorvana::ReglagesModulesVoix(int64_t voix) {
  if (m_filtre.OnOff()) {
    m_paramFiltre.NumVoix = voix;
    m_paramFiltre.TypeFiltre = m_modeFiltre;
    // The numbered members hold, in order, resonance, notch ratio, frequency factor and gain.
    m_paramFiltre.Resonance = m_filtre1;
    m_paramFiltre.RapportNotch = m_filtre2;
    // Tuning and detune are factors, so 1 leaves the pitch alone. A setting of 2.0 with general
    // tuning 1.0 and voice detune 1.01 gives 2.02.
    m_paramFiltre.Frequence = m_filtre3 * m_accordGeneral * m_desaccord[static_cast<size_t>(voix)];
    m_paramFiltre.Gain = m_filtre4;
    m_filtre.Parametrage(&m_paramFiltre, CFiltrage::kCodeVoix);
  }
  for (size_t i = 0; i < m_osc.size(); ++i) {
    if (!m_osc[i].OnOff()) continue;
    const ReglageOscillateur& reglage = m_oscillateurs[i];
    // The oscillators share this structure, so each field that differs between them is rewritten
    // before each call. A field left out would carry over the previous oscillator's value.
    m_paramOscillateur.NumVoix = voix;
    m_paramOscillateur.Frequence = reglage.Facteur * m_desaccord[static_cast<size_t>(voix)] * m_accordGeneral;
    m_paramOscillateur.LargeurImpulsion = reglage.Coefficient;
    m_paramOscillateur.ModeSynchro = reglage.ModeSynchro;
    m_paramOscillateur.SortiesLentes = reglage.Libre;
    m_osc[i].Parametrage(&m_paramOscillateur, COscillateur::kCodeNote);
  }
}

// True reads the ADSR generator, false the AR one. Both are the same kind of module with different
// settings.
int64_t CKorvana::EtapeEnveloppe(bool adsr, int64_t voix) {
  return adsr ? m_adsr.SortieEtat(voix) : m_ar.SortieEtat(voix);
}

// Runs the control sources without an OnOff test, so they advance even when nothing reports them
// as in use.
void CKorvana::TraitementModulesControle() {
  m_lfo.GestionLfo();
  m_sequenceur.GestionSequenceur();
  m_adsr.GestionAdsr();
  m_ar.GestionAdsr();
}

// Runs the audio modules in a fixed order, skipping those that are off. The order matters for
// patched signals: the trackers and oscillators have finished their block before the filter
// starts, and the VCA comes after all the others. Moving a call changes which modules have already
// produced the current block when it runs.
void CKorvana::TraitementModules() {
  for (CTracking& tracker : m_tracking)
    if (tracker.OnOff()) tracker.GestionTracking();
  for (COscillateur& osc : m_osc)
    if (osc.OnOff()) osc.Synthese();
  if (m_filtre.OnOff()) m_filtre.Filtrage();
  m_processeurs.GestionSuperMixe();
  if (m_bruit.OnOff()) m_bruit.GestionNoise();
  if (m_ringMod.OnOff()) m_ringMod.GestionRingMod();
  if (m_echantillonneur.OnOff()) m_echantillonneur.GestionSample();
  if (m_commutateur.OnOff()) m_commutateur.GestionSwitch();
  if (m_suiveur.OnOff()) m_suiveur.GestionSuiveur();
  if (m_vca.OnOff()) m_vca.GestionVca();
}

// osc indexes both arrays without a clamp, so it must be in range, unlike the number in
// kCodeModulationOscillateur, which passes through IndexOscillateur. Libre is read from the stored
// setting, so that must be updated first.
void CKorvana::ParametrageOscillateurLibre(int64_t osc) {
  m_paramOscillateur.BasseFrequence = m_oscillateurs[static_cast<size_t>(osc)].Libre;
  m_osc[static_cast<size_t>(osc)].Parametrage(&m_paramOscillateur, COscillateur::kCodeBasseFrequence);
}

void CKorvana::ArretSequenceur() { m_sequenceur.Parametrage(&m_paramSequenceur, CSequenceur::kCodeArret); }

// NoteOn calls this for new and for retriggered notes. A legato or replacement note only goes
// through MajSuiviClavier, so the LFO does not hear of it.
void CKorvana::RedemarreVibrato(int64_t voix) {
  m_paramLfo.NumVoix = voix;
  m_lfo.Parametrage(&m_paramLfo, CLfo::kCodeNoteOn);
}

// Translates a container code into a module's own code and fields. What a field of m means depends
// on the code: Niveau1 is an FM depth, a noise colour or a reverb return. The parameter structures
// are members, so a field that a case does not write keeps its last value and is still there for
// the module to read. An unknown code is ignored.
void CKorvana::ParametrageModules(ParamKorvana* m, int64_t code) {
  switch (code) {
    case kCodeModulationOscillateur: {
      COscillateur& osc = m_osc[static_cast<size_t>(IndexOscillateur(m->NumOscillateur))];
      m_paramOscillateur.Profondeur1 = m->Niveau1;
      m_paramOscillateur.Profondeur2 = m->Niveau2;
      m_paramOscillateur.Profondeur3 = m->Niveau3;
      m_paramOscillateur.Profondeur4 = m->Niveau4;
      osc.Parametrage(&m_paramOscillateur, COscillateur::kCodeProfondeursFm);
      // Profondeur1 is used twice, for the first FM depth and then for the pulse-width depth. The
      // FM call must therefore come before this assignment, or it would receive Niveau5.
      m_paramOscillateur.Profondeur1 = m->Niveau5;
      osc.Parametrage(&m_paramOscillateur, COscillateur::kCodeProfondeurPwm);
      break;
    }
    case kCodeAdsr:
    case kCodeAr: {
      // The AR is an ADSR with no decay and full sustain: it rises to 1 and stays there until
      // release. Those two values must be written for the AR as well, because the shared structure
      // may still hold the ADSR's decay and sustain.
      const bool adsr = code == kCodeAdsr;
      m_paramEnveloppes.Attaque = m->Attaque;
      m_paramEnveloppes.TempsSlop = 0.0f;
      m_paramEnveloppes.Decroissance = adsr ? m->Decroissance : 0.0f;
      m_paramEnveloppes.Relachement = m->Relachement;
      m_paramEnveloppes.NiveauAttaque = 1.0f;
      m_paramEnveloppes.Maintien = adsr ? m->Maintien : 1.0f;
      (adsr ? m_adsr : m_ar).Parametrage(&m_paramEnveloppes, CAdsr::kCodeReglages);
      break;
    }
    case kCodeNiveauxFiltre:
    case kCodeNiveauxFiltre2:
      m_paramFiltre.Niveau1 = m->Niveau1;
      m_paramFiltre.Niveau2 = m->Niveau2;
      m_paramFiltre.Niveau3 = m->Niveau3;
      m_paramFiltre.Niveau4 = m->Niveau4;
      m_paramFiltre.Niveau5 = m->Niveau5;
      // The five levels are copied the same way for both codes. Only the module code decides
      // whether they set the audio inputs or the FM inputs.
      m_filtre.Parametrage(&m_paramFiltre,
                           code == kCodeNiveauxFiltre ? CFiltrage::kCodeNiveauxAudio : CFiltrage::kCodeNiveauxFm);
      break;
    case kCodeVca:
      m_paramVca.NiveauAudio1 = m->Niveau1;
      m_paramVca.NiveauAudio2 = m->Niveau2;
      m_paramVca.NiveauModulation1 = m->Niveau3;
      m_paramVca.NiveauModulation2 = m->Niveau4;
      // Etat and Option carry the modes of the two modulation inputs here, not an on/off state.
      m_paramVca.ModeModulation1 = m->Etat;
      m_paramVca.ModeModulation2 = m->Option;
      m_vca.Parametrage(&m_paramVca, CVca::kCodeReglages);
      break;
    case kCodeSuiveur:
      // The follower has no fields of its own in m: its time travels in Attaque and its threshold
      // in Maintien.
      m_paramSuiveur.Temps = m->Attaque;
      m_paramSuiveur.Seuil = m->Maintien;
      m_suiveur.Parametrage(&m_paramSuiveur, CSuiveur::kCodeReglages);
      break;
    case kCodeDerive:
      m_paramOscillateur.LissageDerive = kLissageDerive;
      // Oscillators and filter get the same drift amount and smoothing. An Accord of 0.5 becomes
      // 10 * 0.5 = 5.
      m_paramOscillateur.Derive = kFacteurDerive * m->Accord;
      for (COscillateur& osc : m_osc) osc.Parametrage(&m_paramOscillateur, COscillateur::kCodeDerive);
      m_paramFiltre.LissageDerive = kLissageDerive;
      m_paramFiltre.Derive = kFacteurDerive * m->Accord;
      m_filtre.Parametrage(&m_paramFiltre, CFiltrage::kCodeDerive);
      break;
    case kCodeProcesseurs:
    case kCodeValeurProcesseur:
    case kCodeOptionProcesseur:
    case kCodeLissageProcesseur: {
      // The four processor codes share one copy of the fields, so the caller must fill them all,
      // whichever of them the chosen module code uses.
      m_paramProcesseurs.Indice = m->Indice;
      m_paramProcesseurs.Valeur = m->Valeur;
      m_paramProcesseurs.Etat = m->Etat;
      m_paramProcesseurs.Gamme = m->Gamme;
      m_paramProcesseurs.Option = m->Option;
      m_paramProcesseurs.Attaque = m->Attaque;
      // The last branch stands for kCodeLissageProcesseur. A code added to the case labels above
      // without its own branch here would fall into it and be sent as kCodeRetard.
      const int64_t codeModule = code == kCodeProcesseurs        ? CSuperMixe::kCodeNiveau
                                 : code == kCodeValeurProcesseur ? CSuperMixe::kCodeModulation
                                 : code == kCodeOptionProcesseur ? CSuperMixe::kCodeLien
                                                                 : CSuperMixe::kCodeRetard;
      m_processeurs.Parametrage(&m_paramProcesseurs, codeModule);
      break;
    }
    case kCodeBruit:
      m_paramBruit.Couleur = m->Niveau1;
      m_paramBruit.NiveauSortie = m->Niveau2;
      m_bruit.Parametrage(&m_paramBruit, CNoise::kCodeReglages);
      break;
    case kCodeDelai:
      m_paramDelai.TempsGauche = m->TempsGauche;
      m_paramDelai.TempsDroit = m->TempsDroit;
      m_paramDelai.ValeurDelai1 = m->ValeurDelai1;
      m_paramDelai.ValeurDelai2 = m->ValeurDelai2;
      m_paramDelai.Synchro = m->Synchro;
      m_paramDelai.Tempo = m->Tempo;
      m_paramDelai.ValeurSynchro = m->ValeurSynchro;
      m_paramDelai.ValeurSynchro2 = m->ValeurSynchro2;
      m_paramDelai.Melange = m->Melange;
      m_delai.Parametrage(&m_paramDelai, CDelai::kCodeReglage);
      // The on/off state is not sent to the delay module. EffetsStereo tests this flag to decide
      // whether to call it.
      m_delaiActif = m->Etat;
      // Dry and wet shares add up to 1: a Melange of 0.3 leaves 0.7 dry. The chorus below does the
      // same.
      m_delaiSec = 1.0f - m->Melange;
      break;
    case kCodeChorus:
      m_paramChorus.Profondeur = m->Profondeur;
      m_paramChorus.VitesseChorus = m->VitesseChorus;
      m_paramChorus.OptionChorus = m->OptionChorus;
      m_paramChorus.Melange = m->Melange;
      m_paramChorus.Modulation = kModulationChorus;
      m_paramChorus.VitesseEcart = kVitesseEcartChorus;
      m_paramChorus.Ecart = kEcartChorus;
      m_chorus.Parametrage(&m_paramChorus, CChorus::kCodeReglage);
      m_chorusActif = m->Etat;
      m_chorusSec = 1.0f - m->Melange;
      break;
    case kCodeLfo:
      m_paramLfo.Vitesse = m->Vitesse;
      // Lfo1, Lfo2 and Lfo3 carry the waveform, the vibrato delay and the fade-in time.
      m_paramLfo.Forme = m->Lfo1;
      m_paramLfo.DelaiVibrato = m->Lfo2;
      m_paramLfo.TempsFondu = m->Lfo3;
      m_paramLfo.Niveau1 = m->Niveau1;
      m_paramLfo.Niveau2 = m->Niveau2;
      m_paramLfo.Niveau3 = m->Niveau3;
      m_paramLfo.Synchro = m->Synchro;
      m_paramLfo.Tempo = m->Tempo;
      m_paramLfo.ValeurSynchro = m->ValeurSynchro;
      m_lfo.Parametrage(&m_paramLfo, CLfo::kCodeReglages);
      break;
    case kCodePasSequenceur:
      m_paramSequenceur.NumPas = m->NumPas;
      m_paramSequenceur.ValeurPas = m->ValeurPas;
      m_paramSequenceur.Etat = m->Etat;
      m_sequenceur.Parametrage(&m_paramSequenceur, CSequenceur::kCodeValeurPas);
      break;
    case kCodeSequenceur:
      m_paramSequenceur.Vitesse = m->Vitesse;
      m_paramSequenceur.Niveau1 = m->Niveau1;
      m_paramSequenceur.Niveau2 = m->Niveau2;
      m_paramSequenceur.Synchro = m->Synchro;
      m_paramSequenceur.Tempo = m->Tempo;
      m_paramSequenceur.ValeurSynchro = m->ValeurSynchro;
      // Etat selects the 16-step mode in this case, while in the step cases around it the same
      // field goes to Etat.
      m_paramSequenceur.Mode16Pas = m->Etat;
      m_paramSequenceur.Commutateur2 = m->Commutateur2;
      m_paramSequenceur.Coefficient = m->Coefficient;
      m_paramSequenceur.EtatPas = m->EtatPas;
      m_paramSequenceur.Option = m->Option;
      m_sequenceur.Parametrage(&m_paramSequenceur, CSequenceur::kCodeHorloge);
      break;
    // Despite its name, this code sends a step-button action with its state. Start and stop go
    // through kCodeSequenceur40.
    case kCodeMarcheSequenceur:
      m_paramSequenceur.Etat = m->Etat;
      m_sequenceur.Parametrage(&m_paramSequenceur, CSequenceur::kCodeBoutonPas);
      break;
    // This code and the next carry no values: the structure is passed as the last call left it,
    // and the module code is the whole message.
    case kCodeSequenceur39:
      m_sequenceur.Parametrage(&m_paramSequenceur, CSequenceur::kCodeReset);
      break;
    case kCodeSequenceur40:
      m_sequenceur.Parametrage(&m_paramSequenceur, CSequenceur::kCodeMarcheArret);
      break;
    case kCodeEtatPasSequenceur:
      m_paramSequenceur.NumPas = m->NumPas;
      m_paramSequenceur.EtatPas = m->EtatPas;
      m_sequenceur.Parametrage(&m_paramSequenceur, CSequenceur::kCodeCommutateurPas);
      break;
    case kCodeEchantillonneur:
      m_paramEchantillonneur.Vitesse = m->Vitesse;
      m_paramEchantillonneur.Niveau1 = m->Niveau1;
      m_paramEchantillonneur.Synchro = m->Synchro;
      m_paramEchantillonneur.Tempo = m->Tempo;
      m_paramEchantillonneur.ValeurSynchro = m->ValeurSynchro;
      m_paramEchantillonneur.Lissage = kLissageEchantillonneur;
      m_echantillonneur.Parametrage(&m_paramEchantillonneur, CSample::kCodeReglages);
      break;
    case kCodeModulateurAnneau:
      m_paramRingMod.NiveauEntree1 = m->Niveau1;
      m_paramRingMod.NiveauEntree2 = m->Niveau2;
      m_paramRingMod.HauteQualite = m->Etat;
      m_ringMod.Parametrage(&m_paramRingMod, CRingMod::kCodeNiveaux);
      break;
    // An index out of range is clamped, so -1 sets the first tracker and a number past the end
    // sets the last. SetCourbeTracking ignores such an index instead.
    case kCodeSuiveurCourbe: {
      m_paramTracking.Niveau1 = m->Niveau1;
      m_paramTracking.Attaque = m->Attaque;
      m_paramTracking.Vitesse = m->Vitesse;
      m_paramTracking.Synchro = m->Synchro;
      m_paramTracking.Tempo = m->Tempo;
      m_paramTracking.ValeurSynchro = m->ValeurSynchro;
      m_tracking[static_cast<size_t>(std::clamp<int64_t>(m->Indice, 0, kNbTrackers - 1))].Parametrage(
          &m_paramTracking, CTracking::kCodeReglage);
      break;
    }
    case kCodeReverberation:
      // The return levels stay in this class: Reverberation tests them to skip the work, and
      // RetoursReverberation applies them. Only the type, carried by Etat, goes to the module.
      m_retourReverbGauche = m->Niveau1;
      m_retourReverbDroite = m->Niveau2;
      m_paramDiffusion.Etat = m->Etat;
      m_diffusion.Parametrage(&m_paramDiffusion, CDiffusion::kCodeType);
      break;
    default:
      break;
  }
}

// Produces the reverb block that RetoursReverberation then adds, so it has to run first. With both
// returns at zero nothing would be heard and the work is skipped. The exact comparison is fine
// because the levels are stored as received, not computed.
void CKorvana::Reverberation() {
  if (m_retourReverbGauche == 0.0f && m_retourReverbDroite == 0.0f) return;
  // A patched input replaces the mono mix rather than adding to it. This test also guards the
  // pointer dereferenced on the next line. The copy gives the reverb a block of its own instead of
  // the source's buffer.
  if (EntreeBranchee(kEntreeReverb, 0)) {
    std::copy_n(m_entrees[kEntreeReverb][0]->Donnees, kTailleBloc, m_entreeReverb.data());
    m_diffusion.GestionDiffusion(m_entreeReverb.data());
  } else {
    m_diffusion.GestionDiffusion(m_mixMono.data());
  }
}

// Adds the reverb to both channels, on top of what the blocks already hold, so it belongs after
// whatever fills them. An output buffer is requested when its level leaves zero and released when
// it returns there.
void CKorvana::RetoursReverberation(float* gauche, float* droite) {
  struct Retour {
    float niveau;
    // A reference to the member pointer, so that attaching or releasing in the loop is remembered
    // for the next block. With a plain pointer the member would never change, and a buffer would
    // be requested again on each block.
    BufferAudio*& attache;
    int64_t sortie;
    float* bloc;
  };
  for (Retour r : {Retour{m_retourReverbGauche, m_sortieReverbGauche, CDiffusion::kSortieGauche, gauche},
                   Retour{m_retourReverbDroite, m_sortieReverbDroite, CDiffusion::kSortieDroite, droite}}) {
    // The buffer is released once: setting the pointer to null keeps the following silent blocks
    // from releasing it again.
    if (r.niveau == 0.0f) {
      if (r.attache) m_diffusion.LibereAdrOutput(r.sortie, 0);
      r.attache = nullptr;
      continue;
    }
    if (!r.attache) r.attache = m_diffusion.GetAdrOutput(r.sortie, 0);
    // If no buffer was given, this channel goes without reverb for the block and the request is
    // repeated on the next one.
    if (!r.attache) continue;
    for (int64_t i = 0; i < kTailleBloc; ++i) r.bloc[i] += r.niveau * r.attache->Donnees[i];
  }
}

// The chorus turns the mono mix into stereo, and the delay then works in place on that result.
// With the chorus off, the delay starts from the mono mix itself. With both off, the two blocks
// are left untouched, so the caller must not count on them being written.
void CKorvana::EffetsStereo(float* gauche, float* droite) {
  if (m_chorusActif) {
    m_chorus.Traitement(m_mixMono.data(), gauche, droite, kTailleBloc);
    if (m_delaiActif) m_delai.TraitementStereo(gauche, droite, gauche, droite, kTailleBloc);
  } else if (m_delaiActif) {
    m_delai.TraitementMono(m_mixMono.data(), gauche, droite, kTailleBloc);
  }
}

// The reference table is the LFO's, and TailleSinusReference asks the same module, so that pointer
// and size belong together.
const float* CKorvana::TableSinusReference() const { return m_lfo.GetAdrTableSinus(); }

int64_t CKorvana::TailleSinusReference() const { return m_lfo.GetTailleTableSinus(); }

int64_t CKorvana::GetClkSequenceur() { return m_sequenceur.GetEtatClk(); }

// Steps are numbered from 1 to kNbPas, unlike the trackers below, which start at 0. Any other
// number gives 0.
int64_t CKorvana::GetPasSequenceur(int64_t pas) {
  return pas >= 1 && pas <= CSequenceur::kNbPas ? m_sequenceur.GetEtat(pas) : 0;
}

int64_t CKorvana::GetActifTracking(int64_t tracker) {
  return tracker >= 0 && tracker < kNbTrackers ? m_tracking[static_cast<size_t>(tracker)].OnOff() : 0;
}

// The second parameter is unnamed and never written, so the caller's variable keeps its value. An
// invalid tracker gives 0.
float CKorvana::GetPositionTracking(int64_t tracker, int64_t&) {
  return tracker >= 0 && tracker < kNbTrackers ? m_tracking[static_cast<size_t>(tracker)].GetPosition() : 0.0f;
}

// Ignored until m_pret is set. A bad tracker number is also dropped without any report to the
// caller.
void CKorvana::SetCourbeTracking(int64_t tracker, const float* points, int64_t nombre) {
  if (!m_pret || tracker < 0 || tracker >= kNbTrackers) return;
  m_tracking[static_cast<size_t>(tracker)].SetCourbe(points, nombre);
}

int64_t CKorvana::GetEtatLfo() { return m_lfo.GetEtat(); }

int64_t CKorvana::GetEtatSuiveur() { return m_suiveur.GetEtat(); }
