#include "engine/COscillateur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <utility>

#include "engine/CTablesPartagees.h"
#include "engine/OutilsModules.h"
#include "engine/Processeur.h"

namespace {

constexpr int64_t kBloc = Moteur::kTailleBloc;
constexpr int64_t kLigneMin = 256;
constexpr int64_t kNbLignesFlottantes = 4;

constexpr float kLargeurMax = 0.95f;
constexpr float kSeuilLissageLargeur = 0.001f;
constexpr float kSeuilGain = 1e-4f;
constexpr double kPhaseEmballee = -100.0;
constexpr double kNiveauCarre = 0.5;
constexpr double kTroisQuarts = 0.75;
constexpr int64_t kTopsMaitreMin = -30;  // in samples of ticks
constexpr float kFrequenceSynchroInitiale = 10.0f;

constexpr float kTempsGainTriangleMs = 0.3f;
constexpr float kTempsFonduTriangleMs = 2.0f;
constexpr float kTempsLargeurMs = 10.0f;

constexpr float kLissageDeriveInitial = 2e-6f;

// Chaotic sequences x <- 4 r x (1 - x)
constexpr double kRChaosPhase = 0.999;
constexpr double kRChaosGigue = 0.98;
constexpr double kRChaosDerive = 1.0;
constexpr float kGrainePhase = 0.1f;
constexpr float kGraineGigue = 0.01f;
constexpr float kGraineDerive = 0.2f;
constexpr double kChaosPlancherDerive = 1e-12;
constexpr double kChaosPlancherGigue = 1e-11;
constexpr double kChaosPlafond = 0.9999999999999;
constexpr double kChaosRepliBas = 1e-6;
constexpr double kChaosRepliHaut = 0.999999;

// Triangle gain target 4 * 6^(0.5 - width), read from the 10^x table
constexpr float kGainTriangle = 4.0f;
const float kLog10De6 = static_cast<float>(std::log10(6.0));

// Lanes of voices side by side as bits: their absolute values and a choice lane by lane, written
// with bit operations, which every vector unit has.
using VoixCoteACote = COscillateur::VoixCoteACote;
using BitsCoteACote = int32_t __attribute__((vector_size(sizeof(VoixCoteACote))));

[[gnu::always_inline]] inline VoixCoteACote ValeurAbsolue(VoixCoteACote x) {
  return reinterpret_cast<VoixCoteACote>(reinterpret_cast<BitsCoteACote>(x) & 0x7fffffff);
}

// Lane by lane: a where the mask is set, b elsewhere.
[[gnu::always_inline]] inline VoixCoteACote Choisit(BitsCoteACote masque, VoixCoteACote a, VoixCoteACote b) {
  return reinterpret_cast<VoixCoteACote>((reinterpret_cast<BitsCoteACote>(a) & masque) |
                                         (reinterpret_cast<BitsCoteACote>(b) & ~masque));
}

double PasChaos(double x, double r) { return 4.0 * r * x * (1.0 - x); }

double BorneChaos(double x, double plancher) {
  if (x < plancher) return kChaosRepliBas;
  if (x > kChaosPlafond) return kChaosRepliHaut;
  return x;
}

float BorneLargeur(float largeur) {
  if (!(largeur > 0.0f)) return 0.0f;  // also a width that is not a number
  return std::min(largeur, kLargeurMax);
}

// Edge jitter size by pitch: low notes wander most, none from 1.5 kHz up.
double AmplitudeGigue(float frequence) {
  if (frequence < 32.0f) return -0.006;
  if (frequence < 65.0f) return -0.003;
  if (frequence < 130.0f) return -0.002;
  if (frequence < 1000.0f) return -0.0005;
  if (frequence < 1500.0f) return -0.0001;
  return 0.0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

int64_t COscillateur::Init(ParamOscillateur* p, int64_t mode, float fs, int64_t numeroGraine) {
  Fin();
  m_nbVoix = OutilsModules::NbVoixValide(p->NbVoix);
  ChoisitTable(OutilsModules::FrequenceValide(fs));
  m_historique = m_table.LongueurEchantillons() / 4 + 1;
  m_attente = m_historique - 1;
  m_avance = 2 * kBloc + (m_table.LongueurEchantillons() > kBloc ? m_table.LongueurEchantillons() : 0);
  m_tailleLigne = (m_avance + kBloc > kLigneMin) ? 2 * kLigneMin : kLigneMin;
  m_masque = m_tailleLigne - 1;

  if (m_historique > kHistoriqueMax || ConstruitTables(*p) != 0 || AlloueVoix() != 0) {
    Fin();
    return 1;
  }
  PrepareVoix(m_nbVoix);
  for (float& profondeur : m_profondeursFm) profondeur = 1.0f;
  m_profondeurPwm = 1.0f;
  m_graine = numeroGraine;
  m_lissageDerive = kLissageDeriveInitial;
  m_derive = 1.0f;
  m_basseFrequence = false;
  m_nbConnexions = 0;
  m_actif = false;
  m_effaceUneFois = false;
  ReStart();
  return 0;
}

void COscillateur::ReStart() {
  if (!m_lignes) return;
  m_posLecture = 0;
  const float graine = static_cast<float>(m_graine);
  m_chaosPhase = static_cast<double>(kGrainePhase * graine);
  m_chaosGigue = static_cast<double>(kGraineGigue * graine);
  m_chaosDerive = static_cast<double>(kGraineDerive * graine);
  m_bruitDerive = 0.0f;
  std::fill_n(m_tamponModulation, m_historique + kBloc, 0.0f);
  m_modulationRemplie = false;
  m_valeurPwm = 0.0f;
  for (int64_t n = 0; n < Moteur::kNbVoixMax; ++n) {
    Voix& v = m_voix[n];
    const Voix cables = v;
    v = Voix{};
    v.etat = cables.etat;
    std::copy(std::begin(cables.entrees), std::end(cables.entrees), v.entrees);
    std::copy(std::begin(cables.utilisations), std::end(cables.utilisations), v.utilisations);
    v.nbConnexions = cables.nbConnexions;
    v.scie = cables.scie;
    v.carre = cables.carre;
    v.pente = cables.pente;
    v.sinus = cables.sinus;
    v.ligneTops = cables.ligneTops;
    v.memoireEcrite = cables.memoireEcrite;
    EffaceVoix(v, n);
    DefinitBesoins(v);
    BufferAudio& synchro = m_sorties[kSynchro].Descripteur(n);
    synchro.FrequenceSync = kFrequenceSynchroInitiale;
    synchro.PeriodeSync = 1.0f / kFrequenceSynchroInitiale;
  }
}

void COscillateur::ChoisitTable(float fs) {
  m_fs = fs;
  m_table = CTablesEchelon::PourFrequence(fs);
  m_phases = m_table.Phases;
  m_centre = m_table.Centre();
  m_topsParSeconde = static_cast<double>(m_phases) * static_cast<double>(fs);
  // The confirmation delay may never step back further than the history the inputs keep.
  if (m_historique > 0) m_attente = std::min(m_table.LongueurEchantillons() / 4, m_historique - 1);
  m_coefTriangle = OutilsModules::CoefficientMs(kTempsGainTriangleMs, fs);
  m_coefFondu = OutilsModules::CoefficientMs(kTempsFonduTriangleMs, fs);
  m_coefLargeur = OutilsModules::CoefficientMs(kTempsLargeurMs, fs);
}

void COscillateur::ChgtFreq(float fs) { ChoisitTable(OutilsModules::FrequenceValide(fs)); }

// Tables the engine does not give are the process's shared ones.
int64_t COscillateur::ConstruitTables(const ParamOscillateur& p) {
  using T = CTablesPartagees;
  const auto donnee = [](const TableExp& t) { return t.valeurs && t.taille > 1 && t.max > t.min; };
  const bool sinusDonne = p.TableSinus && p.TailleSinus > 0;
  m_sinusTable = p.TableSinus;
  m_tailleSinus = p.TailleSinus;
  m_puissance10 = {p.TablePuissance10, p.TaillePuissance10, p.MinPuissance10, p.MaxPuissance10};
  m_puissance16 = {p.TablePuissance16, p.TaillePuissance16, p.MinPuissance16, p.MaxPuissance16};
  if (!sinusDonne || !donnee(m_puissance10) || !donnee(m_puissance16)) {
    const T* communes = T::Communes();
    if (!communes) return 1;
    if (!sinusDonne) {
      m_sinusTable = communes->Sinus;
      m_tailleSinus = T::kTailleSinus;
    }
    if (!donnee(m_puissance10)) m_puissance10 = {communes->Exp10, T::kTailleExp, T::kExpMin, T::kExpMax};
    if (!donnee(m_puissance16)) m_puissance16 = {communes->Exp16, T::kTailleExp, T::kExpMin, T::kExpMax};
  }
  for (TableExp* t : {&m_puissance10, &m_puissance16}) {
    t->echelle = static_cast<float>(t->taille) / (t->max - t->min);
    t->origine = -t->min * t->echelle;
  }
  return 0;
}

int64_t COscillateur::AlloueVoix() {
  m_tamponModulation = OutilsModules::AlloueFlottants(m_historique + kBloc);
  if (!m_tamponModulation) return 1;
  m_modulation = m_tamponModulation + m_historique;

  CSortie::Format format;
  format.TailleHistorique = m_historique;
  for (int64_t s = kScie; s <= kSinus; ++s)
    if (m_sorties[s].Init(format) != 0) return 1;
  format.AvecEntiers = true;
  format.TypeSignal = TypeSignal::kTopsSync;
  if (m_sorties[kSynchro].Init(format) != 0) return 1;

  m_lignes = OutilsModules::AlloueFlottantsAPreparer(Moteur::kNbVoixMax * kNbLignesFlottantes * m_tailleLigne);
  if (!m_lignes) return 1;
  m_lignesTops = OutilsModules::AlloueEntiersAPreparer(Moteur::kNbVoixMax * m_tailleLigne);
  if (!m_lignesTops) return 1;

  for (int64_t n = 0; n < Moteur::kNbVoixMax; ++n) {
    Voix& v = m_voix[n];
    v = Voix{};
    float* base = m_lignes + n * kNbLignesFlottantes * m_tailleLigne;
    v.scie = base;
    v.carre = base + m_tailleLigne;
    v.pente = base + 2 * m_tailleLigne;
    v.sinus = base + 3 * m_tailleLigne;
    v.ligneTops = m_lignesTops + n * m_tailleLigne;
    RemplitSynchro(n);
  }
  m_voixPretes.store(0, std::memory_order_relaxed);
  return 0;
}

// A voice starts cleared: its lines silent, its tick marks absent. The pointers come from the
// bases, not from the voices, which the rendering thread may be writing.
void COscillateur::PrepareVoix(int64_t nbVoix) {
  if (!m_lignes) return;
  const int64_t pretes = m_voixPretes.load(std::memory_order_acquire);
  const int64_t fin = OutilsModules::NbVoixValide(nbVoix);
  for (int64_t n = pretes; n < fin; ++n) {
    std::fill_n(m_lignes + n * kNbLignesFlottantes * m_tailleLigne, kNbLignesFlottantes * m_tailleLigne, 0.0f);
    std::fill_n(m_lignesTops + n * m_tailleLigne, m_tailleLigne, kTopsAbsents);
  }
  if (fin > pretes) m_voixPretes.store(fin, std::memory_order_release);
}

void COscillateur::Fin() {
  for (CSortie& sortie : m_sorties) sortie.Fin();
  OutilsModules::LibereFlottants(m_lignes);
  OutilsModules::LibereEntiers(m_lignesTops);
  m_voixPretes.store(0, std::memory_order_relaxed);
  OutilsModules::LibereFlottants(m_tamponModulation);
  m_lignes = nullptr;
  m_lignesTops = nullptr;
  m_tamponModulation = nullptr;
  m_modulation = nullptr;
  m_sinusTable = nullptr;
  m_puissance10 = {};
  m_puissance16 = {};
  for (Voix& v : m_voix) v = Voix{};
  m_nbConnexions = 0;
  m_actif = false;
  m_effaceUneFois = false;
}

float COscillateur::Puissance10(float x) const { return m_puissance10.Lit(x); }
float COscillateur::Puissance16(float x) const { return m_puissance16.Lit(x); }

// ---------------------------------------------------------------------------------------------
// Settings and connections

int64_t COscillateur::Parametrage(ParamOscillateur* p, int64_t code) {
  if (!m_lignes) return 0;
  switch (code) {
    case kCodeNbVoix: {
      const int64_t nouveau = OutilsModules::NbVoixValide(p->NbVoix);
      PrepareVoix(nouveau);
      for (int64_t n = nouveau; n < m_nbVoix; ++n) {
        EffaceVoix(m_voix[n], n);
        m_voix[n].etat = Moteur::kVoixInactive;
      }
      m_nbVoix = nouveau;
      break;
    }
    case kCodeNote: {
      const int64_t n = OutilsModules::VoixEnService(p->NumVoix, m_nbVoix);
      Voix& v = m_voix[n];
      v.frequenceBase = p->Frequence;
      v.largeurCible = p->LargeurImpulsion;
      v.modeSynchroDemande = p->ModeSynchro;
      for (int64_t s = kScie; s <= kSinus; ++s) m_sorties[s].Descripteur(n).Controle = p->SortiesLentes == 1 ? 1 : 0;
      break;
    }
    case kCodeEtatVoix:
      m_voix[OutilsModules::VoixEnService(p->NumVoix, m_nbVoix)].etat = p->EtatVoix;
      break;
    case kCodeProfondeursFm:
      m_profondeursFm[0] = p->Profondeur1;
      m_profondeursFm[1] = p->Profondeur2;
      m_profondeursFm[2] = p->Profondeur3;
      m_profondeursFm[3] = p->Profondeur4;
      break;
    case kCodeProfondeurPwm:
      m_profondeurPwm = p->Profondeur1;
      break;
    case kCodeBasseFrequence: {
      const bool basse = p->BasseFrequence == 1;
      if (basse != m_basseFrequence)
        for (Voix& v : m_voix) v.gain = 0.0f;  // the triangle fades in again
      m_basseFrequence = basse;
      break;
    }
    case kCodeDerive:
      m_lissageDerive = p->LissageDerive;
      m_derive = p->Derive;
      break;
    default:
      break;
  }
  return 0;
}

namespace {

int64_t IndexSortie(int64_t type) {
  switch (type) {
    case COscillateur::kSortieScie: return 0;
    case COscillateur::kSortieCarre: return 1;
    case COscillateur::kSortieTriangle: return 2;
    case COscillateur::kSortieSinus: return 3;
    case COscillateur::kSortieSynchro: return 4;
    default: return -1;
  }
}

int64_t IndexEntree(int64_t type) {
  if (type >= COscillateur::kEntreeFm1 && type < COscillateur::kEntreeFm1 + 4) return type - COscillateur::kEntreeFm1;
  if (type == COscillateur::kEntreePwm) return 4;
  if (type == COscillateur::kEntreeSynchro) return 5;
  return -1;
}

}  // namespace

BufferAudio* COscillateur::GetAdrOutput(int64_t type, int64_t voix) {
  const int64_t sortie = IndexSortie(type);
  if (sortie < 0 || !m_lignes) return nullptr;
  const int64_t n = OutilsModules::VoixValide(voix);
  Voix& v = m_voix[n];
  ++v.utilisations[sortie];
  ++v.nbConnexions;
  ++m_nbConnexions;
  m_actif = true;
  m_effaceUneFois = true;
  // A new cable restarts the voice at once, with the pitch it has now.
  v.redemarrage = true;
  DefinitBesoins(v);
  TraitBufferModulation(n);
  GestionNote(v, 0);
  CalculParametres(v);
  return &m_sorties[sortie].Descripteur(n);
}

void COscillateur::LibereAdrOutput(int64_t type, int64_t voix) {
  const int64_t sortie = IndexSortie(type);
  if (sortie < 0 || !m_lignes) return;
  const int64_t n = OutilsModules::VoixValide(voix);
  Voix& v = m_voix[n];
  if (v.utilisations[sortie] <= 0) return;
  --v.utilisations[sortie];
  --v.nbConnexions;
  if (sortie == kSynchro && v.utilisations[sortie] == 0) RemplitSynchro(n);
  if (--m_nbConnexions == 0) m_actif = false;
}

void COscillateur::SetAdrBufferInput(int64_t type, BufferAudio* buffer, int64_t voix) {
  const int64_t entree = IndexEntree(type);
  if (entree < 0) return;
  Voix& v = m_voix[OutilsModules::VoixValide(voix)];
  if (entree == kSync && buffer && buffer->TypeSignal != TypeSignal::kTopsSync) buffer = nullptr;
  v.entrees[entree] = buffer;
}

void COscillateur::LibereAdrInput(int64_t type, int64_t voix) {
  const int64_t entree = IndexEntree(type);
  if (entree < 0) return;
  Voix& v = m_voix[OutilsModules::VoixValide(voix)];
  v.entrees[entree] = nullptr;
  if (entree == kSync && v.etapeFront == 2) {
    v.etapeFront = 0;
    v.compteurFront = 0;
  }
}

const BufferAudio* COscillateur::EntreeLue(int64_t voix, Entree e) const {
  const BufferAudio* propre = m_voix[voix].entrees[e];
  if (propre && propre->Commun && m_voix[0].entrees[e]) return m_voix[0].entrees[e];
  return propre;
}

void COscillateur::DefinitBesoins(Voix& v) const {
  const int64_t* u = v.utilisations;
  v.sinusRequis = u[kSinus] > 0;
  v.triangleRequis = u[kTriangle] > 0;
  v.carreRequis = u[kCarre] > 0 || u[kTriangle] > 0;
  v.generationRequise = u[kScie] > 0 || u[kCarre] > 0 || u[kTriangle] > 0 || u[kSynchro] > 0 || v.etapeFront != 0;
}

// ---------------------------------------------------------------------------------------------
// Block

void COscillateur::Synthese() {
  if (!m_lignes) return;
  if (!m_actif) {
    if (m_effaceUneFois) {
      m_effaceUneFois = false;
      EffaceSorties();
    }
    return;
  }
  m_nbTriangles = 0;
  for (int64_t n = 0; n < m_nbVoix; ++n) {
    Voix& v = m_voix[n];
    if (v.etat == Moteur::kVoixActive && v.nbConnexions > 0) {
      v.memoireEcrite = true;
      if (v.redemarrage) v.posEcriture = m_posLecture;
      DefinitBesoins(v);
      GenerationOscillateurs(v, n);
      SortieEch(v, n);
    } else if (v.aTourne) {
      EffaceVoix(v, n);
    }
  }
  SortieTriangles();
  m_posLecture = (m_posLecture + kBloc) & m_masque;
}

void COscillateur::EffaceVoix(Voix& v, int64_t voix) {
  // A voice that has not rendered since it was last cleared is clear already: a restart of every
  // voice (a load, a rate change) leaves the memory of the idle ones alone.
  if (v.memoireEcrite) {
    for (int64_t s = kScie; s <= kSinus; ++s) m_sorties[s].Efface(voix);
    RemplitSynchro(voix);
    std::fill_n(v.ligneTops, m_tailleLigne, kTopsAbsents);
    std::fill_n(v.scie, kNbLignesFlottantes * m_tailleLigne, 0.0f);
    v.memoireEcrite = false;
  }
  v.frequence = 1.0f;
  v.periode = 1.0f;
  v.largeur = 0.0f;
  v.suiviContinu = 0.0f;
  v.integrateur = 0.0f;
  v.gain = 0.0f;
  v.compteurFront = 0;
  v.etapeFront = 0;
  v.largeurEnAttente = false;
  v.frequenceEnAttente = false;
  v.phaseSinus = 0.0f;
  v.decalageGigue = 0.0;
  v.redemarrage = true;
  v.aTourne = false;
}

void COscillateur::RemplitSynchro(int64_t voix) {
  int64_t* bloc = m_sorties[kSynchro].BlocEntier(voix);
  if (bloc) std::fill_n(bloc - m_historique, m_historique + kBloc, kTopsAbsents);
}

void COscillateur::EffaceSorties() {
  for (int64_t s = kScie; s <= kSinus; ++s) m_sorties[s].EffaceTout();
  for (int64_t n = 0; n < Moteur::kNbVoixMax; ++n) RemplitSynchro(n);
}

// ---------------------------------------------------------------------------------------------
// Generation

void COscillateur::GenerationOscillateurs(Voix& v, int64_t voix) {
  while (((v.posEcriture - m_posLecture) & m_masque) < m_avance) GenereTroncon(v, voix);
}

void COscillateur::GenereTroncon(Voix& v, int64_t voix) {
  m_c = v.posEcriture;
  m_precedente = (m_c - 1) & m_masque;
  AvanceDerive(v);
  TraitBufferModulation(voix);
  // A note starting on an idle voice takes its pitch before it draws its start phase.
  if (v.redemarrage) GestionNote(v, 0);
  CalculParametres(v);
  bool encore = true;
  int64_t s = 0;
  while (s < kBloc) {
    // A run ends at the chunk's end or just before a sample that needs the full step: another run
    // from there would stop at once.
    if (m_fmRapide && (v.generationRequise ? SerieFm(v, s) : SerieFmSinus(v, s)) && s == kBloc) break;
    if (encore) encore = GestionNote(v, s);
    const int64_t serie = encore ? 0 : LongueurSerie(v, kBloc - s);
    if (serie > 0)
      GenereSerie(v, serie, s);
    else
      GenereEchantillon(v, s);
  }
  v.posEcriture = m_c;
}

void COscillateur::AvanceDerive(Voix& v) {
  m_chaosDerive = BorneChaos(PasChaos(m_chaosDerive, kRChaosDerive), kChaosPlancherDerive);
  m_chaosGigue = BorneChaos(m_chaosGigue, kChaosPlancherGigue);
  m_bruitDerive -= m_lissageDerive * (m_bruitDerive - static_cast<float>(1.0 - 2.0 * m_chaosDerive));
  v.frequenceBase *= 1.0f + m_bruitDerive * m_derive;
}

void COscillateur::TraitBufferModulation(int64_t voix) {
  const Voix& v = m_voix[voix];
  const BufferAudio* fm[kNbFm];
  bool une = false;
  m_fmRapide = false;
  for (int64_t k = 0; k < kNbFm; ++k) {
    fm[k] = EntreeLue(voix, static_cast<Entree>(k));
    m_fmActive[k] = fm[k] && m_profondeursFm[k] != 0.0f;
    une = une || m_fmActive[k];
    if (m_fmActive[k] && fm[k]->Controle == 0) m_fmRapide = true;
  }
  m_fmLente = une && !m_fmRapide;
  if (m_fmRapide) {
    TraitBufferModulationRapide(fm);
    PrepareFmRapide(v);
  } else if (m_fmLente) {
    TraitBufferModulationLente(fm);
  } else if (m_modulationRemplie) {
    std::fill_n(m_modulation, kBloc, 0.0f);
    m_modulationRemplie = false;
  }
  const BufferAudio* pwm = EntreeLue(voix, kPwm);
  m_valeurPwm = (pwm && m_profondeurPwm != 0.0f) ? m_profondeurPwm * pwm->Donnees[0] : 0.0f;
}

void COscillateur::TraitBufferModulationRapide(const BufferAudio* const* fm) {
  std::fill_n(m_tamponModulation, m_historique + kBloc, 0.0f);
  for (int64_t k = 0; k < kNbFm; ++k) {
    if (!m_fmActive[k]) continue;
    const float profondeur = m_profondeursFm[k];
    const float* entree = fm[k]->Donnees;
    // Older samples than the source keeps repeat its oldest one.
    const int64_t plusAncien = -std::min(m_historique, fm[k]->TailleHistorique);
    for (int64_t i = -m_historique; i < plusAncien; ++i) m_modulation[i] += profondeur * entree[plusAncien];
    for (int64_t i = plusAncien; i < kBloc; ++i) m_modulation[i] += profondeur * entree[i];
  }
  m_modulationRemplie = true;
}

// Every sample's pitch under audio-rate FM and the values that follow from it, worked out for the
// whole chunk at once: the divisions run side by side instead of one after the other, and a
// sample regenerated after an edge reads them again. The history's entries are only needed once a
// regeneration reaches back into it (PrepareFmHistorique); a voice that generates no waveform needs
// no period in ticks.
void COscillateur::PrepareFmRapide(const Voix& v) {
  m_pasFm.Prepare(m_puissance16, m_modulation, Indice(0), ReglagesPasFm(v), v.generationRequise);
}

void COscillateur::PrepareFmHistorique(const Voix& v, int64_t s) {
  m_pasFm.PrepareAvant(m_puissance16, m_modulation + s, Indice(s), ReglagesPasFm(v));
}

CPasFm::Reglages COscillateur::ReglagesPasFm(const Voix& v) const {
  CPasFm::Reglages r;
  r.frequenceBase = v.frequenceBase;
  r.fs = m_fs;
  r.entreesSinus = static_cast<float>(m_tailleSinus);
  r.topsParSeconde = m_topsParSeconde;
  r.phases = static_cast<double>(m_phases);
  return r;
}

void COscillateur::TraitBufferModulationLente(const BufferAudio* const* fm) {
  float somme = 0.0f;
  for (int64_t k = 0; k < kNbFm; ++k)
    if (m_fmActive[k]) somme += m_profondeursFm[k] * fm[k]->Donnees[0];
  m_modulation[0] = somme;
  m_modulationRemplie = true;
}

bool COscillateur::GestionNote(Voix& v, int64_t s) {
  const float cible = BorneLargeur(v.largeurCible + m_valeurPwm);
  bool encore = false;
  if (v.redemarrage)
    v.largeurLissee = cible;
  else
    encore = LisseLargeur(v, cible);
  float f = v.frequenceBase;
  if (m_fmRapide) {
    f = m_pasFm.frequence[Indice(s)];
    encore = true;
  } else {
    if (m_fmLente && m_modulation[0] != 0.0f) f *= m_puissance16.Lit(m_modulation[0]);
    f = CPasFm::BorneFrequence(f);
  }
  if (f != v.frequence) {
    v.frequence = f;
    v.frequenceEnAttente = true;
  }
  if (v.etapeFront == 0) {
    v.modeSynchroActif = v.modeSynchroDemande;
    v.largeurEnAttente = v.largeurLissee != v.largeur;
    const bool changement = v.frequenceEnAttente;
    if (changement) {
      v.frequenceEnAttente = false;
      v.periode = m_fmRapide ? m_pasFm.periode[Indice(s)] : 1.0f / f;
      if (v.redemarrage) {
        v.largeur = v.largeurLissee;
        v.largeurEnAttente = false;
      }
    }
    if (changement || v.redemarrage) CalculParametres(v, changement && m_fmRapide ? Indice(s) : kSansPasFm);
  }
  return encore;
}

// The smoothed width one sample on toward its target; answers whether it still glides.
bool COscillateur::LisseLargeur(Voix& v, float cible) const {
  v.largeurLissee -= (v.largeurLissee - cible) * m_coefLargeur;
  if (std::fabs(v.largeurLissee - cible) > kSeuilLissageLargeur) return true;
  v.largeurLissee = cible;
  return false;
}

void COscillateur::CalculParametres(Voix& v, int64_t pasFm) {
  // Only the output stage reads the triangle's values: they are worked out there, once a block,
  // from what they would have been computed from here.
  if (v.triangleRequis) {
    v.triangle.frequence = v.frequence;
    v.triangle.largeur = v.largeur;
    v.triangle.aJour = false;
  }
  const bool prepare = pasFm != kSansPasFm;
  if (v.generationRequise) {
    v.topsPeriode = prepare ? m_pasFm.topsPeriode[pasFm] : m_topsParSeconde * static_cast<double>(v.periode);
    v.phaseParTop = prepare ? m_pasFm.phaseParTop[pasFm] : 1.0 / v.topsPeriode;
    v.increment = static_cast<double>(m_phases) * v.phaseParTop;
    v.seuilBoucle = v.increment / 2.0 - 0.5;
    v.topsLargeur = static_cast<int64_t>(v.topsPeriode * static_cast<double>(v.largeur) + 0.5);
    v.seuilLargeur = 0.5 - static_cast<double>(v.topsLargeur) * v.phaseParTop + v.increment / 2.0;
  }
  if (v.sinusRequis)
    v.incrementSinus = prepare ? m_pasFm.incrementSinus[pasFm] : static_cast<float>(m_tailleSinus) * v.frequence / m_fs;
  if (v.redemarrage) Redemarre(v);
  if (m_basseFrequence && v.generationRequise) {
    const double p = static_cast<double>(m_phases);
    if (v.topsLargeur == 0) {
      v.penteMontee = 0.0f;
      v.penteDescente = static_cast<float>(p / v.topsPeriode);
    } else {
      v.penteMontee = static_cast<float>(p / static_cast<double>(v.topsLargeur));
      v.penteDescente = static_cast<float>(p / (v.topsPeriode - static_cast<double>(v.topsLargeur)));
    }
    AncrePente(v, TopsDansLeCycle(v));
  }
}

// Ticks since the cycle start, from the phase: unlike the tick count, it follows a pitch change
// at once.
double COscillateur::TopsDansLeCycle(const Voix& v) const { return (0.5 - v.phase) * v.topsPeriode; }

// The low-frequency triangle's value at a tick count of the cycle.
void COscillateur::AncrePente(Voix& v, double tops) {
  const float t = static_cast<float>(tops / static_cast<double>(m_phases));
  if (v.carreHaut)
    v.valeurPente = t * v.penteMontee - 0.5f;
  else
    v.valeurPente = 0.5f - (t - static_cast<float>(v.topsLargeur) / static_cast<float>(m_phases)) * v.penteDescente;
}

void COscillateur::Redemarre(Voix& v) {
  v.aTourne = true;
  v.redemarrage = false;
  m_chaosPhase = PasChaos(m_chaosPhase, kRChaosPhase);
  if (m_chaosPhase == 0.0) m_chaosPhase = kChaosRepliBas;
  if (m_chaosPhase == 1.0) m_chaosPhase = kChaosRepliHaut;
  v.phase = 0.5 - m_chaosPhase;
  v.decalageGigue = 0.0;
  v.carreHaut = !(v.seuilLargeur > v.phase);
  v.niveauCarre = static_cast<float>(v.carreHaut ? kNiveauCarre : -kNiveauCarre);
  v.phaseSinus = 0.0f;
  v.marqueFront = -1;
  if (v.generationRequise) v.tops = static_cast<int64_t>((0.5 - v.phase) * v.topsPeriode + 0.5);
}

// Called for nearly every generated sample: inline.
inline void COscillateur::AvanceSinus(Voix& v, int64_t pos) { v.sinus[pos] = Sinus().Suivant(v.phaseSinus, v.incrementSinus); }

// The sine's phase advanced by one sample and its value there.
inline float COscillateur::LecteurSinus::Suivant(float& phaseSinus, float increment) const {
  phaseSinus = Avance(phaseSinus, increment);
  return Valeur(phaseSinus);
}

inline float COscillateur::LecteurSinus::Avance(float phaseSinus, float increment) const {
  return OutilsModules::RamenePhase(phaseSinus + increment, taille);
}

inline float COscillateur::LecteurSinus::Valeur(float phaseSinus) const {
  const float phase = std::max(phaseSinus, 0.0f);
  const auto i = static_cast<int64_t>(phase);
  const float t = phase - static_cast<float>(i);
  return (1.0f - t) * table[i] + t * table[i + 1];
}

namespace {

using FonctionValeursSinus = void (*)(const float* table, const float* phases, int64_t n, float* sortie);

// LecteurSinus::Valeurs, compiled twice below: for the processor's base vectors and for AVX2
// (without fused multiply-add, which would round differently from Valeur). The entries and weights
// in a first pass, the table read in a second and the values formed in a third; the first and the
// third vectorise (the entry in 32 bits, which hold it: the phase lies inside the table).
[[gnu::always_inline]] inline void CorpsValeursSinus(const float* table, const float* phases, int64_t n,
                                                     float* sortie) {
  std::array<int32_t, CPasFm::kEntrees> entree;
  std::array<float, CPasFm::kEntrees> poids, avant, apres;
  for (int64_t k = 0; k < n; ++k) {
    const float phase = std::max(phases[k], 0.0f);
    entree[k] = static_cast<int32_t>(phase);
    poids[k] = phase - static_cast<float>(entree[k]);
  }
  for (int64_t k = 0; k < n; ++k) {
    avant[k] = table[entree[k]];
    apres[k] = table[entree[k] + 1];
  }
  for (int64_t k = 0; k < n; ++k) sortie[k] = (1.0f - poids[k]) * avant[k] + poids[k] * apres[k];
}

void ValeursSinusBase(const float* table, const float* phases, int64_t n, float* sortie) {
  CorpsValeursSinus(table, phases, n, sortie);
}

__attribute__((target("avx2"))) void ValeursSinusAvx2(const float* table, const float* phases, int64_t n,
                                                      float* sortie) {
  CorpsValeursSinus(table, phases, n, sortie);
}

const FonctionValeursSinus ValeursSinus = ProcesseurAvecAvx2() ? ValeursSinusAvx2 : ValeursSinusBase;

}  // namespace

// Valeur of n phases (at most a chunk and its history).
void COscillateur::LecteurSinus::Valeurs(const float* phases, int64_t n, float* sortie) const {
  ValeursSinus(table, phases, n, sortie);
}

// How many samples from here can be generated without the per-sample checks: no edge can be
// crossed or come due, no sync is watched, and the run stops short of a regenerated edge's mark.
int64_t COscillateur::LongueurSerie(const Voix& v, int64_t restants) const {
  int64_t n = restants;
  if (v.marqueFront != -1) n = std::min(n, (v.marqueFront - m_c) & m_masque);
  if (!v.generationRequise) return n;
  if (v.etapeFront == 2 || (v.modeSynchroActif != 0 && v.entrees[kSync])) return 0;
  if (v.etapeFront == 1) return std::min(n, m_attente - v.compteurFront);
  const double seuil = v.carreHaut ? v.seuilLargeur : v.seuilBoucle;
  const double marge = (v.phase - seuil) / v.increment - 1.0;
  if (!(marge >= 1.0)) return 0;
  return marge >= static_cast<double>(n) ? n : static_cast<int64_t>(marge);
}

void COscillateur::GenereSerie(Voix& v, int64_t n, int64_t& s) {
  const bool generation = v.generationRequise;
  const bool pente = v.triangleRequis && m_basseFrequence;
  const bool sinus = v.sinusRequis && v.marqueFront == -1;
  if (v.etapeFront == 1) v.compteurFront += n;
  double phase = v.phase;
  int64_t tops = v.tops;
  const double increment = v.increment;
  const float niveau = v.niveauCarre;
  const float pas = v.carreHaut ? v.penteMontee : -v.penteDescente;
  float valeurPente = v.valeurPente;
  float phaseSinus = v.phaseSinus;
  const float incrementSinus = v.incrementSinus;
  float* const scie = v.scie;
  float* const carre = v.carre;
  int64_t* const ligneTops = v.ligneTops;
  int64_t c = m_c;
  for (int64_t i = 0; i < n; ++i) {
    if (generation) {
      tops += m_phases;
      phase -= increment;
      scie[c] += static_cast<float>(phase);
      carre[c] += niveau;
      ligneTops[c] = tops;
    }
    if (pente) {
      valeurPente += pas;
      v.pente[c] = valeurPente;
    }
    if (sinus) v.sinus[c] = Sinus().Suivant(phaseSinus, incrementSinus);
    c = (c + 1) & m_masque;
  }
  v.phase = phase;
  v.tops = tops;
  v.valeurPente = valeurPente;
  v.phaseSinus = phaseSinus;
  m_c = c;
  m_precedente = (c - 1) & m_masque;
  s += n;
}

// Audio-rate FM: from chunk sample s on, the samples that hold no event, each with its own pitch,
// in one run that does for each what GestionNote, CalculParametres and the sample step would.
// While no edge is in progress a sample's pitch takes effect at once; while an edge is being
// confirmed it waits, as in GestionNote. The run stops before the first sample that needs the
// full step: a crossing, an edge due, a runaway phase, a master's cycle start, or the chunk's end.
// Only a generating voice in keyboard mode and without restart takes it; a width glide goes on
// through it. Answers whether it generated any sample.
//
// Only the phase is worked out sample by sample; the lines are written afterwards in vectorised
// stretches. Every value derived from a pitch is a function of that pitch alone, so once a pitch
// of the chunk has replaced the voice's, each sample reads its own entry of m_pasFm.
bool COscillateur::SerieFm(Voix& v, int64_t& s) {
  const float largeurCible = BorneLargeur(v.largeurCible + m_valeurPwm);
  const bool libre = v.etapeFront == 0;
  if (m_basseFrequence || v.redemarrage || !(libre ? !v.frequenceEnAttente : v.etapeFront == 1)) return false;
  const BufferAudio* source = (v.modeSynchroDemande == 1 || v.modeSynchroDemande == 2) ? v.entrees[kSync] : nullptr;
  const Maitre maitre = source ? LitMaitre(*source) : Maitre{};
  const CPasFm& pas = m_pasFm;
  if (libre) m_pasFm.PrepareLargeur(v.largeur);
  const double* const seuilPas = v.carreHaut ? pas.seuilLargeur.data() : pas.seuilBoucle.data();
  const double seuilVoix = v.carreHaut ? v.seuilLargeur : v.seuilBoucle;
  const float frequenceVoix = v.frequence;
  // While an edge is being confirmed the run ends with the confirmation.
  const int64_t fin = libre ? kBloc : s + std::clamp<int64_t>(m_attente - v.compteurFront, 0, kBloc - s);
  const int64_t debut = s;
  int64_t premierPris = kBloc;  // the first sample whose own pitch differs from the voice's
  double phase = v.phase;
  std::array<double, CPasFm::kEntrees> phases;  // a run may start in the history
  // Sample t's step with the given increment and threshold; false where the run ends before it.
  const auto avance = [&](int64_t t, double increment, double seuil) {
    const double suivante = phase - increment;
    if (suivante < kPhaseEmballee) return false;
    const bool franchi = suivante <= seuil;
    if (libre ? franchi || (source && DebutMaitre(maitre, t)) : !franchi) return false;
    phase = suivante;
    phases[t - debut] = phase;
    return true;
  };
  // The voice's own step up to the first sample with a pitch of its own; a free run takes each
  // sample's own step from there, in a loop of its own.
  int64_t t = s;
  bool arrete = false;
  for (; t < fin; ++t) {
    if (premierPris == kBloc && pas.frequence[Indice(t)] != frequenceVoix) {
      premierPris = t;
      if (libre) break;
    }
    if (!avance(t, v.increment, seuilVoix)) {
      arrete = true;
      break;
    }
  }
  while (!arrete && t < fin && avance(t, pas.increment[Indice(t)], seuilPas[Indice(t)])) ++t;
  s = t;
  const int64_t n = s - debut;
  if (n == 0) return false;
  EcritOnde(v, phases.data(), n);
  SinusFm(v, debut, n, libre ? premierPris : kBloc);
  LisseLargeur(v, largeurCible, n);
  v.phase = phase;
  if (!libre) v.compteurFront += n;
  if (premierPris < s) {
    const int64_t dernier = Indice(s - 1);
    v.frequence = pas.frequence[dernier];
    if (libre) {
      v.periode = pas.periode[dernier];
      v.topsPeriode = pas.topsPeriode[dernier];
      v.phaseParTop = pas.phaseParTop[dernier];
      v.increment = pas.increment[dernier];
      v.seuilBoucle = pas.seuilBoucle[dernier];
      v.topsLargeur = static_cast<int64_t>(pas.topsLargeur[dernier]);
      v.seuilLargeur = pas.seuilLargeur[dernier];
      if (v.sinusRequis) v.incrementSinus = pas.incrementSinus[dernier];
      if (v.triangleRequis) {
        v.triangle.frequence = v.frequence;
        v.triangle.largeur = v.largeur;
        v.triangle.aJour = false;
      }
    } else {
      v.frequenceEnAttente = true;
    }
  }
  if (libre) {
    v.modeSynchroActif = v.modeSynchroDemande;
    v.largeurEnAttente = v.largeurLissee != v.largeur;
  }
  return true;
}

namespace {

// m samples of a run into lines that do not overlap (so the loops vectorise without checks).
void EcritTroncon(float* __restrict scie, float* __restrict carre, int64_t* __restrict ligneTops,
                  const double* __restrict phases, int64_t m, float niveau, int64_t tops, int64_t pas) {
  for (int64_t k = 0; k < m; ++k) {
    scie[k] += static_cast<float>(phases[k]);
    carre[k] += niveau;
    ligneTops[k] = tops += pas;
  }
}

}  // namespace

// The n samples of a run from the current position: saw phases, the square's level and the tick
// count; the position moves past them.
void COscillateur::EcritOnde(Voix& v, const double* phases, int64_t n) {
  const float niveau = v.niveauCarre;
  const int64_t tops = v.tops;
  const int64_t pas = m_phases;
  float* const scie = v.scie;
  float* const carre = v.carre;
  int64_t* const ligneTops = v.ligneTops;
  ParTroncons(m_c, n, [&](int64_t d, int64_t k0, int64_t m) {
    EcritTroncon(scie + d, carre + d, ligneTops + d, phases + k0, m, niveau, tops + k0 * pas, pas);
  });
  v.tops = tops + n * pas;
  m_c = (m_c + n) & m_masque;
  m_precedente = (m_c - 1) & m_masque;
}

// The sine of the n chunk samples from debut, which end at the current position: each steps with
// the voice's increment before chunk sample premierPris and with its own from it on. It moves on
// only from a regenerated edge's mark, if one is set and the samples reach it.
void COscillateur::SinusFm(Voix& v, int64_t debut, int64_t n, int64_t premierPris) {
  const int64_t position = (m_c - n) & m_masque;
  int64_t k0 = 0;
  if (v.marqueFront != -1) {
    k0 = std::min(n, (v.marqueFront - position) & m_masque);
    if (k0 < n) v.marqueFront = -1;
  }
  if (!v.sinusRequis || k0 == n) return;
  const LecteurSinus lecteur = Sinus();
  std::array<float, CPasFm::kEntrees> phasesSinus;  // a run may start in the history
  float phaseSinus = v.phaseSinus;
  const float incrementVoix = v.incrementSinus;
  const int64_t pris = std::clamp(premierPris - debut, k0, n);
  for (int64_t k = k0; k < pris; ++k) phasesSinus[k] = phaseSinus = lecteur.Avance(phaseSinus, incrementVoix);
  for (int64_t k = pris; k < n; ++k)
    phasesSinus[k] = phaseSinus = lecteur.Avance(phaseSinus, m_pasFm.incrementSinus[Indice(debut + k)]);
  v.phaseSinus = phaseSinus;
  float* const ligne = v.sinus;
  ParTroncons(position + k0, n - k0, [&](int64_t d, int64_t j0, int64_t m) {
    lecteur.Valeurs(&phasesSinus[static_cast<size_t>(k0 + j0)], m, ligne + d);
  });
}

// The smoothed width n samples on, as GestionNote takes it sample by sample (a glide only
// prepares the width the next edge takes).
void COscillateur::LisseLargeur(Voix& v, float cible, int64_t n) const {
  for (int64_t k = 0; k < n && v.largeurLissee != cible; ++k) LisseLargeur(v, cible);
}

// SerieFm's counterpart for a voice that generates no waveform, only its sine: from chunk sample s
// to the chunk's end, each sample takes its pitch at once and advances the sine, as GestionNote,
// CalculParametres and the sample step would. Only a voice without restart or pitch change pending
// takes it. Answers whether it ran.
bool COscillateur::SerieFmSinus(Voix& v, int64_t& s) {
  const float largeurCible = BorneLargeur(v.largeurCible + m_valeurPwm);
  if (v.redemarrage || v.frequenceEnAttente) return false;
  const int64_t debut = s;
  int64_t premierPris = s;
  while (premierPris < kBloc && m_pasFm.frequence[Indice(premierPris)] == v.frequence) ++premierPris;
  s = kBloc;
  m_c = (m_c + kBloc - debut) & m_masque;
  m_precedente = (m_c - 1) & m_masque;
  SinusFm(v, debut, kBloc - debut, premierPris);
  LisseLargeur(v, largeurCible, kBloc - debut);
  if (premierPris < kBloc) {
    const int64_t dernier = Indice(kBloc - 1);
    v.frequence = m_pasFm.frequence[dernier];
    v.periode = m_pasFm.periode[dernier];
    if (v.sinusRequis) v.incrementSinus = m_pasFm.incrementSinus[dernier];
  }
  v.modeSynchroActif = v.modeSynchroDemande;
  v.largeurEnAttente = v.largeurLissee != v.largeur;
  return true;
}

void COscillateur::GenereEchantillon(Voix& v, int64_t& s) {
  if (v.generationRequise) EtapeOnde(v, s);
  if (v.triangleRequis && m_basseFrequence) {
    v.valeurPente += v.carreHaut ? v.penteMontee : -v.penteDescente;
    v.pente[m_c] = v.valeurPente;
  }
  if (v.sinusRequis && (v.marqueFront == -1 || v.marqueFront == m_c)) AvanceSinus(v, m_c);
  if (v.marqueFront == m_c) v.marqueFront = -1;
  m_precedente = m_c;
  m_c = (m_c + 1) & m_masque;
  ++s;
}

void COscillateur::EtapeOnde(Voix& v, int64_t& s) {
  v.tops += m_phases;
  v.phase -= v.increment;
  if (v.phase < kPhaseEmballee) {
    v.phase = 0.0;
    v.carreHaut = v.seuilLargeur <= 0.0;
    v.niveauCarre = static_cast<float>(v.carreHaut ? kNiveauCarre : -kNiveauCarre);
    v.phaseSinus = 0.0f;
    v.marqueFront = -1;
    v.tops = static_cast<int64_t>((0.5 - v.phase) * v.topsPeriode + 0.5);
  }
  const double seuil = v.carreHaut ? v.seuilLargeur : v.seuilBoucle;
  Front front;
  bool du = false;
  if (v.modeSynchroActif == 1 || v.modeSynchroActif == 2) du = TestSynchro(v, s, front);
  if (!du && v.etapeFront != 2 && v.phase <= seuil) {
    v.etapeFront = 1;
    if (++v.compteurFront > m_attente) {
      v.compteurFront = 0;
      du = true;
      const double depuisDebut = (0.5 - v.phase) * v.topsPeriode;
      if (v.carreHaut) {
        front.type = TypeFront::Largeur;
        front.centre = m_centre - v.topsLargeur;
        front.tops = static_cast<int64_t>(depuisDebut + 0.5);
      } else {
        front.type = TypeFront::Boucle;
        front.sautScie = 1.0;
        front.centre = m_centre;
        front.tops = static_cast<int64_t>(depuisDebut - v.topsPeriode + 0.5);
      }
    }
  }
  if (du) TraiteFront(v, front, s);
  v.scie[m_c] += static_cast<float>(v.phase);
  v.carre[m_c] += v.niveauCarre;
  v.ligneTops[m_c] = v.tops;
}

COscillateur::Maitre COscillateur::LitMaitre(const BufferAudio& maitre) const {
  return {maitre.DonneesEntieres, -std::min(m_historique, maitre.TailleHistorique),
          static_cast<int64_t>(m_topsParSeconde * maitre.PeriodeSync * 0.25 + 0.5)};
}

// Whether the master's tick count drops back to a new cycle at chunk sample s. Entries older than
// the master's history are never read.
bool COscillateur::DebutMaitre(const Maitre& maitre, int64_t s) const {
  if (s - 1 < maitre.plusAncien) return false;
  const int64_t m = maitre.ticks[s];
  const int64_t avant = maitre.ticks[s - 1];
  return avant - m > maitre.quart && m < maitre.quart && m > kTopsMaitreMin * m_phases;
}

bool COscillateur::TestSynchro(Voix& v, int64_t s, Front& front) {
  const BufferAudio* maitre = v.entrees[kSync];
  if (!maitre) {
    if (v.etapeFront == 2) {
      v.etapeFront = 0;
      v.compteurFront = 0;
    }
    return false;
  }
  if (v.etapeFront != 1 && DebutMaitre(LitMaitre(*maitre), s)) {
    int64_t* ticks = maitre->DonneesEntieres;
    const int64_t m = ticks[s];
    ticks[s - 1] = kTopsAbsents;  // consumed: a regenerated sample will not see it again
    if (v.modeSynchroActif == 1 || static_cast<double>(v.tops) > kTroisQuarts * v.topsPeriode) {
      v.etapeFront = 2;
      v.compteurFront = 1;
      v.phaseSynchro = v.phase + static_cast<double>(m) * v.phaseParTop;
      v.topsSynchro = m;
      return false;
    }
  }
  if (v.etapeFront != 2) return false;
  v.topsSynchro += m_phases;
  if (++v.compteurFront <= m_attente + 1) return false;
  v.compteurFront = 0;
  front.type = TypeFront::Synchro;
  front.sautScie = 0.5 - v.phaseSynchro;
  front.centre = m_centre;
  front.tops = v.topsSynchro;
  return true;
}

// Jitter factor a * x of the next edge (keyboard mode only).
double COscillateur::Test1(const Voix& v) {
  m_chaosGigue = PasChaos(m_chaosGigue, kRChaosGigue);
  return AmplitudeGigue(v.frequence) * m_chaosGigue;
}

void COscillateur::TraiteFront(Voix& v, const Front& front, int64_t& s) {
  const double gigue = m_basseFrequence ? 0.0 : Test1(v);
  // The saw phase carries each wrap's jitter until the next wrap replaces it, so edges move
  // around their exact times without shortening the cycle on average.
  double sautScie = 0.0;
  if (front.type == TypeFront::Boucle) {
    sautScie = static_cast<float>(front.sautScie + gigue - v.decalageGigue);
    v.decalageGigue = gigue;
  } else if (front.type == TypeFront::Synchro) {
    sautScie = static_cast<float>(front.sautScie * (1.0 + gigue));
    v.decalageGigue = front.sautScie * gigue;
  }
  // Each edge sets the square's level afresh, so the jitter cannot make it wander.
  const bool haut = front.type != TypeFront::Largeur;
  float niveau = v.niveauCarre;
  if (haut != v.carreHaut) niveau = static_cast<float>((haut ? kNiveauCarre : -kNiveauCarre) * (1.0 + gigue));
  const double sautCarre = static_cast<double>(niveau) - static_cast<double>(v.niveauCarre);

  v.marqueFront = m_c;
  v.tops = front.tops;
  Corrige(front.type != TypeFront::Largeur ? v.scie : nullptr, sautScie,
          v.carreRequis && sautCarre != 0.0 ? v.carre : nullptr, sautCarre, front.centre, front.tops);
  v.phase += sautScie;
  v.niveauCarre = niveau;
  v.carreHaut = haut;
  v.etapeFront = 0;

  // Step back to just before the crossing; the samples in between were generated with the old
  // waveform and are generated again with the new one (their inputs come from the history).
  double phase = v.phase;
  int64_t tops = v.tops;
  const float niveauCarre = v.niveauCarre;
  float* const scie = v.scie;
  float* const carre = v.carre;
  int64_t* const ligneTops = v.ligneTops;
  int64_t c = m_c;
  for (int64_t k = 0; k <= m_attente; ++k) {
    phase += v.increment;
    tops -= m_phases;
    c = (c - 1) & m_masque;
    scie[c] -= static_cast<float>(phase);
    ligneTops[c] = tops;
    carre[c] -= niveauCarre;
  }
  s -= m_attente + 1;
  if (m_fmRapide && s < 0) PrepareFmHistorique(v, s);
  v.phase = phase;
  v.tops = tops;
  m_c = c;
  m_precedente = (c - 1) & m_masque;
  // The regenerated samples must not add their slope steps to the ones already taken.
  if (m_basseFrequence) AncrePente(v, TopsDansLeCycle(v) - static_cast<double>(m_phases));

  if (v.carreHaut && v.largeurEnAttente) {
    v.largeurEnAttente = false;
    v.frequenceEnAttente = false;
    v.largeur = v.largeurLissee;
    v.periode = 1.0f / v.frequence;
    CalculParametres(v);
  }
  if (v.frequenceEnAttente) {
    v.frequenceEnAttente = false;
    v.periode = 1.0f / v.frequence;
    CalculParametres(v);
  }
}

// Adds a band-limited step minus the ideal step to the saw line (jump `sautScie`) and the square
// line (jump `sautCarre`; either line may be left out with a null pointer), the discontinuity
// lying `tops` ticks before the current position.
void COscillateur::Corrige(float* scie, double sautScie, float* carre, double sautCarre, int64_t centre,
                           int64_t tops) {
  const int64_t p = m_phases;
  const int64_t entrees = m_table.Entrees;
  const int64_t indice = centre + tops;
  if (indice < 0 || indice - p > entrees - 1) {
    // Far from the table: its ends are clamped entry by entry.
    for (const auto& [ligne, saut] : {std::pair{scie, sautScie}, std::pair{carre, sautCarre}}) {
      if (!ligne) continue;
      int64_t pos = m_precedente;
      for (int64_t i = std::min(indice - p, entrees - 1); i > 0; i -= p) {
        ligne[pos] += static_cast<float>(saut * m_table.Valeurs[i]);
        pos = (pos - 1) & m_masque;
      }
      pos = m_c;
      for (int64_t i = std::max<int64_t>(0, indice); i < entrees; i += p) {
        ligne[pos] += static_cast<float>(saut * m_table.Valeurs[i] - saut);
        pos = (pos + 1) & m_masque;
      }
    }
    return;
  }
  const int64_t decalage = indice % p;
  const float* rang = m_table.ParPhase + decalage * m_table.Colonnes;
  const int64_t premier = decalage > 0 ? 0 : 1;  // entry 0 itself is never added
  const int64_t fin = (entrees - decalage + p - 1) / p;
  // Behind the current sample the entries premier .. indice/p - 1 end at the previous position;
  // from it on, the entries indice/p .. fin - 1 less the jump.
  const int64_t nbArriere = std::max<int64_t>(0, indice / p - premier);
  for (const auto& [ligne, saut] : {std::pair{scie, sautScie}, std::pair{carre, sautCarre}}) {
    if (!ligne) continue;
    AjouteEchelon(ligne, m_precedente - nbArriere + 1, rang + premier, nbArriere, saut, 0.0);
    AjouteEchelon(ligne, m_c, rang + indice / p, fin - indice / p, saut, saut);
  }
}

// line[pos + k] += saut · e[k] - retrait for n entries, in the stretches between the line's wraps
// so that each runs as a vectorised loop.
void COscillateur::AjouteEchelon(float* ligne, int64_t pos, const float* e, int64_t n, double saut,
                                 double retrait) const {
  while (n > 0) {
    const int64_t debut = pos & m_masque;
    const int64_t m = std::min(n, m_tailleLigne - debut);
    float* destination = ligne + debut;
    for (int64_t k = 0; k < m; ++k) destination[k] += static_cast<float>(saut * static_cast<double>(e[k]) - retrait);
    e += m;
    pos += m;
    n -= m;
  }
}

// ---------------------------------------------------------------------------------------------
// Output stage

// A block of a line from position `debut` (masked), in at most two stretches.
template <class T>
void COscillateur::LitLigne(const T* ligne, int64_t debut, T* sortie) const {
  const int64_t d = debut & m_masque;
  const int64_t premiers = std::min(kBloc, m_tailleLigne - d);
  std::copy_n(ligne + d, premiers, sortie);
  std::copy_n(ligne, kBloc - premiers, sortie + premiers);
}

// Clears a block of a line from position `debut` (masked).
void COscillateur::EffaceLigne(float* ligne, int64_t debut) const {
  const int64_t d = debut & m_masque;
  const int64_t premiers = std::min(kBloc, m_tailleLigne - d);
  std::fill_n(ligne + d, premiers, 0.0f);
  std::fill_n(ligne, kBloc - premiers, 0.0f);
}

void COscillateur::SortieEch(Voix& v, int64_t voix) {
  const int64_t r = m_posLecture;
  for (int64_t s = kScie; s < kNbSorties; ++s)
    if (v.utilisations[s] > 0) m_sorties[s].AvanceHistorique(voix);
  if (v.utilisations[kScie] > 0) LitLigne(v.scie, r, m_sorties[kScie].Bloc(voix));
  if (v.utilisations[kCarre] > 0) LitLigne(v.carre, r, m_sorties[kCarre].Bloc(voix));
  if (v.utilisations[kSinus] > 0) {
    LitLigne(v.sinus, r, m_sorties[kSinus].Bloc(voix));
    EffaceLigne(v.sinus, r - m_avance);
  }
  if (v.utilisations[kTriangle] > 0) SortieEchTriangle(v, voix);
  if (v.utilisations[kSynchro] > 0) SortieSynchro(v, voix);
  EffaceLigne(v.scie, r - m_avance);
  MiseAZeroFifoCarre(v);
}

// The low-frequency triangle at once; the keyboard-mode one gets its coefficients here and joins
// the block's triangles, which SortieTriangles runs side by side after the voice loop.
void COscillateur::SortieEchTriangle(Voix& v, int64_t voix) {
  const int64_t r = m_posLecture;
  if (m_basseFrequence) {
    float* const sortie = m_sorties[kTriangle].Bloc(voix);
    for (int64_t j = 0; j < kBloc; ++j) {
      sortie[j] = v.pente[(r + j) & m_masque] * v.gain;
      v.pente[(r + j - m_avance) & m_masque] = 0.0f;
      if (std::fabs(v.gain - 1.0f) > kSeuilGain)
        v.gain -= (v.gain - 1.0f) * m_coefFondu;
      else
        v.gain = 1.0f;
    }
    return;
  }
  ParametresTriangle& t = v.triangle;
  if (!t.aJour) {
    t.gainCible = kGainTriangle * m_puissance10.Lit((0.5f - t.largeur) * kLog10De6);
    t.coefContinu = m_puissance10.Lit(-t.gainCible * t.frequence / (4.0f * m_fs));
    const float x = t.frequence / (2.0f * m_fs) - 1.0f;
    t.fuite = x * x;
    t.aJour = true;
  }
  m_triangles[m_nbTriangles++] = voix;
}

// The keyboard-mode triangles of the block, kVoixParGroupe voices side by side, one in each lane of
// a vector: the square integrated with a leak, its DC followed and taken off, the gain gliding to
// its target. Each lane does the per-voice recursion's operations in the same order. The squares
// are read before the lines move on, and nothing else writes the outputs in between.
void COscillateur::SortieTriangles() {
  for (int64_t g = 0; g < m_nbTriangles; g += kVoixParGroupe) {
    const int64_t nb = std::min(kVoixParGroupe, m_nbTriangles - g);
    VoixCoteACote integrateur{}, suivi{}, gain{}, fuite{}, coef{}, cible{};
    float signal[kBloc][kVoixParGroupe] = {};  // the squares, then the triangles, sample by sample
    for (int64_t l = 0; l < nb; ++l) {
      const Voix& v = m_voix[m_triangles[g + l]];
      integrateur[l] = v.integrateur;
      suivi[l] = v.suiviContinu;
      gain[l] = v.gain;
      fuite[l] = v.triangle.fuite;
      coef[l] = v.triangle.coefContinu;
      cible[l] = v.triangle.gainCible;
      float carre[kBloc];
      LitLigne(v.carre, m_posLecture, carre);
      for (int64_t j = 0; j < kBloc; ++j) signal[j][l] = carre[j];
    }
    for (auto& echantillons : signal) {
      VoixCoteACote x;
      std::memcpy(&x, echantillons, sizeof x);
      x *= gain;
      integrateur = x - (x - integrateur) * fuite;
      suivi = suivi * coef + (1.0f - coef) * integrateur;
      const VoixCoteACote triangle = integrateur - suivi;
      std::memcpy(echantillons, &triangle, sizeof triangle);
      // At its target the gain stays: there the difference is 0 and the target is taken as is.
      const VoixCoteACote ecart = gain - cible;
      gain = Choisit(ValeurAbsolue(ecart) > kSeuilGain, gain - ecart * m_coefTriangle, cible);
    }
    for (int64_t l = 0; l < nb; ++l) {
      const int64_t voix = m_triangles[g + l];
      Voix& v = m_voix[voix];
      v.integrateur = integrateur[l];
      v.suiviContinu = suivi[l];
      v.gain = gain[l];
      float* const sortie = m_sorties[kTriangle].Bloc(voix);
      const float* const voie = &signal[0][l];
      for (int64_t j = 0; j < kBloc; ++j) sortie[j] = voie[j * kVoixParGroupe];
    }
  }
}

void COscillateur::SortieSynchro(Voix& v, int64_t voix) {
  BufferAudio& d = m_sorties[kSynchro].Descripteur(voix);
  d.FrequenceSync = v.frequence;
  d.PeriodeSync = v.periode;
  LitLigne(v.ligneTops, m_posLecture, d.DonneesEntieres);
}

void COscillateur::MiseAZeroFifoCarre(Voix& v) { EffaceLigne(v.carre, m_posLecture - m_avance); }
