/*
 * Renders one block for each active voice, moving the filters gradually toward their settings.
 * Filtrage takes the voices in order: the inputs are mixed behind a few kept samples, the FM is
 * summed, the drift advances, and the voice's type selects a path. A second-order voice is
 * filtered on the spot, a ladder voice is only prepared and left to one joint pass at the end, and
 * other types copy the delayed input. Init must have succeeded before a block can be rendered. The
 * FM buffer is shared and overwritten by each voice, while mixed inputs and ladder tangents have a
 * row per voice.
 */
#include "engine/CFiltrage.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/OutilsModules.h"

namespace {

constexpr float kCoupureInitiale = 20000.0f;
constexpr float kResonanceInitiale = 1.0f;
constexpr float kRapportNotchInitial = 1.0f;
constexpr float kGainInitial = 1.0f;

constexpr double kChaosInitial = 0.1;
constexpr double kFacteurChaosDerive = 1.0;
constexpr float kLissageDeriveInitial = 2e-6f;
constexpr float kProfondeurDeriveInitiale = 1.0f;
constexpr float kGlissementDerive = 0.07f;  // per voice block

// Q of the second-order types from the resonance setting.
constexpr float kQBandeMin = 0.01f;
constexpr float kQPasseFacteur = 4.0f;
constexpr float kQPasseMin = 0.707f;

constexpr float kExposantMin = -3.0f;
constexpr float kExposantMax = 3.0f;
constexpr double kBase512 = 512.0;
constexpr float kDemiPi = std::numbers::pi_v<float> / 2.0f;

// Below this the section's memories are zeroed, so a dying tail ends in exact zeros instead of
// shrinking into denormal doubles, which many processors handle slowly.
constexpr double kEtatInfime = 1e-20;
constexpr double kEcartCoefficientsNegligeable = 1e-12;

}  // namespace

CFiltrage::~CFiltrage() { Fin(); }

CFiltrage::Famille CFiltrage::FamilleDuType(int64_t type) {
  switch (type) {
    case kPasseHaut:
    case kPasseBas:
    case kPasseBande:
    case kNotch:
      return Famille::kSecondOrdre;
    case kEchelle:
      return Famille::kEchelle;
    default:
      return Famille::kPassage;
  }
}

int64_t CFiltrage::Init(ParamFiltrage* param, int64_t /*mode*/, float fs) {
  // Releases what an earlier Init left, so the object can be initialised again; the early return
  // below then leaves null buffers, which ReStart tests for.
  Fin();
  m_contexte.FixeFrequence(OutilsModules::FrequenceValide(fs));
  m_nbVoix = OutilsModules::NbVoixValide(param->NbVoix);
  m_tailleBloc = param->TailleBloc;
  // The lookahead is taken from inside the block, so a block must be longer than it.
  if (m_tailleBloc <= kAvance || param->TailleHistorique < 0) return 1;

  CSortie::Format format;
  format.TailleBloc = m_tailleBloc;
  format.TailleHistorique = param->TailleHistorique;
  format.Controle = true;
  // One voice's row: with a block of 64 samples it holds 10 kept samples and 64 new ones, 74 in
  // all.
  const int64_t longueurEntree = kAvance + m_tailleBloc;
  m_fm = OutilsModules::AlloueFlottants(m_tailleBloc);
  m_entrees = OutilsModules::AlloueFlottants(Moteur::kNbVoixMax * longueurEntree);
  m_tangentes = OutilsModules::AlloueFlottants(Moteur::kNbVoixMax * m_tailleBloc);
  const bool tablesPretes =
      m_contexte.Puissance512.Init(param->TablePuissance512, [](double x) { return std::pow(kBase512, x); },
                                   kExposantMin, kExposantMax) == 0 &&
      m_contexte.Tan.Init(param->TableTan, [](double x) { return std::tan(x); }, 0.0f, kDemiPi) == 0;
  // The output is initialised only once the buffers and tables are ready; on failure Fin releases
  // whatever part was obtained.
  if (!m_fm || !m_entrees || !m_tangentes || !tablesPretes || m_sortie.Init(format) != 0) {
    Fin();
    return 1;
  }
  std::fill(std::begin(m_niveauxAudio), std::end(m_niveauxAudio), 0.0f);
  std::fill(std::begin(m_niveauxFm), std::end(m_niveauxFm), 0.0f);
  m_lissageDerive = kLissageDeriveInitial;
  m_profondeurDerive = kProfondeurDeriveInitiale;
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) {
    m_voies[v] = Voie{};
    // Set before ReStart, which carries this pointer over and clears the row through it.
    m_voies[v].entree = m_entrees + v * longueurEntree;
  }
  ReStart();
  return 0;
}

void CFiltrage::ReStart() {
  if (!m_entrees) return;
  m_contexte.chaos = kChaosInitial;
  m_derive = 0.0f;
  std::fill_n(m_fm, m_tailleBloc, 0.0f);
  m_fmNonNul = false;
  for (Voie& voie : m_voies) {
    const Voie cables = voie;
    voie = Voie{};
    InitVoie(voie);
    voie.etat = cables.etat;
    voie.entree = cables.entree;
    std::copy(std::begin(cables.sources), std::end(cables.sources), voie.sources);
    std::fill_n(voie.entree, kAvance + m_tailleBloc, 0.0f);
  }
  m_sortie.EffaceTout();
}

void CFiltrage::InitVoie(Voie& voie) {
  voie.coupureParametre = kCoupureInitiale;
  voie.coupureBase = kCoupureInitiale;
  voie.coupureCourante = kCoupureInitiale;
  voie.resonanceCible = kResonanceInitiale;
  voie.rapportNotch = kRapportNotchInitial;
  voie.gain = kGainInitial;
}

// The pointers are nulled after release because Fin runs again from Init and from the destructor.
// The cables are dropped too, so sources must be connected again after a new Init.
void CFiltrage::Fin() {
  OutilsModules::LibereFlottants(m_fm);
  OutilsModules::LibereFlottants(m_entrees);
  OutilsModules::LibereFlottants(m_tangentes);
  m_fm = nullptr;
  m_entrees = nullptr;
  m_tangentes = nullptr;
  for (Voie& voie : m_voies) {
    voie.entree = nullptr;
    std::fill(std::begin(voie.sources), std::end(voie.sources), nullptr);
  }
  m_sortie.Fin();
  m_contexte.Puissance512.Fin();
  m_contexte.Tan.Fin();
}

void CFiltrage::ChgtFreq(float fs) { m_contexte.FixeFrequence(OutilsModules::FrequenceValide(fs)); }

int64_t CFiltrage::Parametrage(ParamFiltrage* param, int64_t code) {
  switch (code) {
    case kCodeVoix: {
      Voie& voie = m_voies[OutilsModules::VoixValide(param->NumVoix)];
      voie.coupureParametre = param->Frequence;
      voie.gain = param->Gain;
      voie.rapportNotch = param->RapportNotch;
      voie.type = param->TypeFiltre;
      switch (FamilleDuType(voie.type)) {
        case Famille::kEchelle: {
          const float k = CPasseBasEchelle::ResonanceCible(param->Resonance);
          // Compared before the new value is stored below: the kick is armed only when the
          // resonance has changed and lies above the threshold, not each time the same settings
          // are sent again.
          if (k > CPasseBasEchelle::kSeuilKick && k != voie.resonanceCible)
            voie.echelle.ArmeKick(param->Frequence, m_contexte, m_tailleBloc);
          voie.resonanceCible = k;
          break;
        }
        case Famille::kSecondOrdre:
          // The coefficients divide by Q, so an offset keeps it above zero when the resonance is
          // 0. A setting of 20 gives a Q of 20.01 for band-pass and notch, and 4 * 20 + 0.707 =
          // 80.707 for low-pass and high-pass.
          voie.resonanceCible = (voie.type == kPasseBande || voie.type == kNotch)
              ? param->Resonance + kQBandeMin
              : kQPasseFacteur * param->Resonance + kQPasseMin;
          break;
        case Famille::kPassage:
          voie.resonanceCible = param->Resonance;
          break;
      }
      break;
    }
    case kCodeNiveauxAudio: {
      const float niveaux[kNbEntreesAudio] = {param->Niveau1, param->Niveau2, param->Niveau3, param->Niveau4,
                                              param->Niveau5};
      std::copy(std::begin(niveaux), std::end(niveaux), m_niveauxAudio);
      break;
    }
    case kCodeNiveauxFm:
      m_niveauxFm[0] = param->Niveau1;
      m_niveauxFm[1] = param->Niveau2;
      m_niveauxFm[2] = param->Niveau3;
      break;
    case kCodeEtatVoix:
      m_voies[OutilsModules::VoixValide(param->NumVoix)].etat = param->EtatVoix;
      break;
    case kCodeNbVoix: {
      const int64_t ancien = m_nbVoix;
      m_nbVoix = OutilsModules::NbVoixValide(param->NbVoix);
      // Filtrage no longer visits the voices beyond the new count, so they are stopped and
      // silenced here. Raising the count later leaves them inactive until kCodeEtatVoix starts
      // them.
      for (int64_t v = m_nbVoix; v < ancien; ++v) {
        m_voies[v].etat = Moteur::kVoixInactive;
        m_sortie.Efface(v);
      }
      break;
    }
    case kCodeDerive:
      m_lissageDerive = param->LissageDerive;
      m_profondeurDerive = param->Derive;
      break;
    default:
      break;
  }
  return 0;
}

BufferAudio* CFiltrage::GetAdrOutput(int64_t /*type*/, int64_t voix) { return m_sortie.Acquiert(voix); }

void CFiltrage::LibereAdrOutput(int64_t /*type*/, int64_t voix) { m_sortie.Libere(voix); }

void CFiltrage::SetAdrBufferInput(int64_t type, BufferAudio* source, int64_t voix) {
  // An unknown slot is ignored, whereas the voice number goes through VoixValide.
  if (type < 0 || type >= kNbEntrees) return;
  m_voies[OutilsModules::VoixValide(voix)].sources[type] = source;
}

void CFiltrage::LibereAdrInput(int64_t type, int64_t voix) { SetAdrBufferInput(type, nullptr, voix); }

float CFiltrage::CoupureBase(int64_t voix) const { return m_voies[OutilsModules::VoixValide(voix)].coupureBase; }

const CPasseBasEchelle& CFiltrage::Echelle(int64_t voix) const {
  return m_voies[OutilsModules::VoixValide(voix)].echelle;
}

// For a source marked Commun, voice 0's cable in the same slot decides, whatever buffer voice v
// holds. The result can be null, and the mixing loops test for that.
const BufferAudio* CFiltrage::Source(int64_t v, int64_t slot) const {
  const BufferAudio* source = m_voies[v].sources[slot];
  if (source && source->Commun) return m_voies[0].sources[slot];
  return source;
}

void CFiltrage::Filtrage() {
  // With no output in use nothing advances: the kept input samples, the drift and the filter
  // memories stay as they are.
  if (!m_sortie.EnUsage()) return;
  m_nbEchelles = 0;
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    Voie& voie = m_voies[v];
    if (voie.etat == Moteur::kVoixActive) {
      // FiltrageVoie reads etatPrecedent to detect a voice that has just started, so the field is
      // updated only afterwards.
      FiltrageVoie(v);
      voie.etatPrecedent = Moteur::kVoixActive;
    } else {
      voie.etatPrecedent = Moteur::kVoixInactive;
    }
  }
  // Runs after the loop, when m_echelles holds one entry for each ladder voice rendered in this
  // block. The clean-up of tiny states follows it because the recursion is what leaves them.
  CPasseBasEchelle::FiltreVoix(m_echelles, m_nbEchelles, m_tailleBloc, m_contexte);
  for (int64_t i = 0; i < m_nbEchelles; ++i) m_echelles[i].echelle->EffaceEtatsInfimes();
}

void CFiltrage::MelangeEntree(int64_t v) {
  float* entree = m_voies[v].entree;
  // The last kAvance samples of the previous block move to the front. The filters read from the
  // front of the row, which is what delays the output.
  std::memmove(entree, entree + m_tailleBloc, kAvance * sizeof(float));
  float* nouveaux = entree + kAvance;
  std::fill_n(nouveaux, m_tailleBloc, 0.0f);
  for (int64_t k = 0; k < kNbEntreesAudio; ++k) {
    // Audio input k sits after the FM slots, so the first one is slot 3.
    const BufferAudio* source = Source(v, kNbEntreesFm + k);
    const float niveau = m_niveauxAudio[k];
    if (!source || !source->Donnees || niveau == 0.0f) continue;
    const float* echantillons = source->Donnees;
    for (int64_t j = 0; j < m_tailleBloc; ++j) nouveaux[j] += niveau * echantillons[j];
  }
  // Only the new samples are limited; the kept ones were limited in their own block. A sum of 7
  // becomes 5.
  for (int64_t j = 0; j < m_tailleBloc; ++j) nouveaux[j] = std::clamp(nouveaux[j], -kEntreeMax, kEntreeMax);
}

// Sums the FM inputs into m_fm; answers whether the sum is block-rate (only element 0 is valid).
bool CFiltrage::TraitBufferModulationFm(int64_t v) {
  const BufferAudio* actives[kNbEntreesFm] = {};
  float niveaux[kNbEntreesFm] = {};
  int64_t nbActives = 0;
  bool toutesLentes = true;
  for (int64_t k = 0; k < kNbEntreesFm; ++k) {
    const BufferAudio* source = Source(v, k);
    if (!source || !source->Donnees || m_niveauxFm[k] == 0.0f) continue;
    actives[nbActives] = source;
    niveaux[nbActives] = m_niveauxFm[k];
    ++nbActives;
    toutesLentes = toutesLentes && source->Controle == 1;
  }
  if (nbActives == 0) {
    // The flag records that m_fm may hold something other than zeros, so a run of voices without
    // FM clears the buffer just once.
    if (m_fmNonNul) {
      std::fill_n(m_fm, m_tailleBloc, 0.0f);
      m_fmNonNul = false;
    }
    return true;
  }
  m_fmNonNul = true;
  if (toutesLentes) {
    float somme = 0.0f;
    for (int64_t k = 0; k < nbActives; ++k) somme += niveaux[k] * actives[k]->Donnees[0];
    // Only the first element is written; the caller learns from the returned true that the rest
    // must not be read.
    m_fm[0] = somme;
    return true;
  }
  std::fill_n(m_fm, m_tailleBloc, 0.0f);
  for (int64_t k = 0; k < nbActives; ++k)
    for (int64_t j = 0; j < m_tailleBloc; ++j) m_fm[j] += niveaux[k] * actives[k]->Donnees[j];
  return false;
}

// Moves the shared drift one step and lets the voice's base cutoff follow it. The chaotic value x
// becomes a target of 1 - 2x, so 0.25 gives 0.5, and m_derive closes a small fraction of the gap.
// It runs once for each active voice, so m_derive advances several times in a block when several
// voices sound.
void CFiltrage::AvanceDerive(Voie& voie) {
  const double x = m_contexte.PasChaotique(kFacteurChaosDerive);
  m_derive -= m_lissageDerive * (m_derive - static_cast<float>(1.0 - 2.0 * x));
  // The base closes 7 % of its gap per block, which also smooths cutoff changes: without drift, a
  // base of 1000 Hz with a setting of 2000 Hz goes to 1070 Hz.
  voie.coupureBase -=
      kGlissementDerive * (voie.coupureBase - (1.0f + m_derive * m_profondeurDerive) * voie.coupureParametre);
}

// Applies the block-rate FM, so TraitBufferModulationFm must have run for this voice first. As 512
// is 2 to the 9th, a sum of 1/9 raises the cutoff by one octave. A zero sum skips the table and
// returns the base unchanged.
float CFiltrage::CoupureAvecFm(float base) const {
  return m_fm[0] != 0.0f ? base * m_contexte.Puissance512.Valeur(m_fm[0]) : base;
}

void CFiltrage::FiltrageVoie(int64_t v) {
  Voie& voie = m_voies[v];
  MelangeEntree(v);
  m_sortie.AvanceHistorique(v);
  float* sortie = m_sortie.Bloc(v);
  const bool fmLente = TraitBufferModulationFm(v);
  AvanceDerive(voie);
  // Memories and coefficients of one type mean little to another, so a change of type is treated
  // like a voice that has just started.
  if (voie.type != voie.typePrecedent) {
    voie.typePrecedent = voie.type;
    voie.etatPrecedent = Moteur::kVoixInactive;
  }

  const Famille famille = FamilleDuType(voie.type);
  switch (famille) {
    case Famille::kEchelle: {
      if (voie.etatPrecedent == Moteur::kVoixInactive || voie.famillePrecedente != Famille::kEchelle) {
        // A starting voice jumps straight to its set cutoff instead of gliding from where its last
        // note ended; this discards the step AvanceDerive has just made for the base.
        voie.coupureBase = voie.coupureParametre;
        voie.echelle.Redemarre(CoupureAvecFm(voie.coupureBase), voie.resonanceCible, m_contexte, m_tailleBloc);
      }
      // The recursion runs after the last voice, for all ladder voices together (Filtrage).
      float* tangentes = m_tangentes + v * m_tailleBloc;
      // The tangents go to this voice's own row because the joint pass comes later, after the next
      // voices have prepared theirs and reused m_fm.
      m_echelles[m_nbEchelles++] = voie.echelle.PrepareBloc(voie.entree, m_fm, fmLente, voie.coupureBase,
                                                            voie.resonanceCible, tangentes, sortie, m_tailleBloc,
                                                            m_contexte);
      break;
    }
    case Famille::kSecondOrdre:
      if (voie.etatPrecedent == Moteur::kVoixInactive || voie.famillePrecedente != Famille::kSecondOrdre)
        RedemarreSecondOrdre(voie);
      FiltreSecondOrdre(voie, voie.entree, fmLente, sortie);
      break;
    case Famille::kPassage:
      std::copy_n(voie.entree, m_tailleBloc, sortie);
      break;
  }
  // Stored last, since the restart tests above compare against the family of the previous block.
  voie.famillePrecedente = famille;
}

// Records what the target coefficients were computed from, so that FiltreSecondOrdre can skip the
// computation while nothing has changed.
void CFiltrage::RetientValeursUtilisees(Voie& voie, float coupure) {
  voie.coupureUtilisee = coupure;
  voie.qUtilise = voie.resonanceCible;
  voie.notchUtilise = voie.rapportNotch;
  voie.gainUtilise = voie.gain;
  voie.typeUtilise = voie.type;
}

void CFiltrage::RedemarreSecondOrdre(Voie& voie) {
  voie.coupureBase = voie.coupureParametre;
  const float coupure =
      std::max(std::min(CoupureAvecFm(voie.coupureBase), m_contexte.fmax), ContexteFiltre::kCoupureMin);
  voie.coupureCourante = coupure;
  RetientValeursUtilisees(voie, coupure);
  voie.cible = CalculCoefficient(coupure, voie.resonanceCible, voie.rapportNotch, voie.type);
  // Current and target start equal, so the first block runs at the set response with no glide.
  voie.courant = voie.cible;
  voie.enGlissement = false;
  voie.x1 = voie.x2 = voie.y1 = voie.y2 = 0.0;
}

// The section's past values, held in registers over a block.
struct CFiltrage::Memoire {
  double x1, x2, y1, y2;
  explicit Memoire(const Voie& voie) : x1(voie.x1), x2(voie.x2), y1(voie.y1), y2(voie.y2) {}
  void Range(Voie& voie) const {
    voie.x1 = x1;
    voie.x2 = x2;
    voie.y1 = y1;
    voie.y2 = y2;
  }
};

// Direct form I: the memory holds past inputs and outputs, not values scaled by the coefficients,
// so it stays meaningful while the coefficients change between samples. The older values must be
// shifted before the newer ones overwrite them.
inline double CFiltrage::EchantillonSecondOrdre(Memoire& m, const Biquad& k, double x) {
  const double y = k.b0 * x + k.b1 * m.x1 + k.b2 * m.x2 - k.a1 * m.y1 - k.a2 * m.y2;
  m.x2 = m.x1;
  m.x1 = x;
  m.y2 = m.y1;
  m.y1 = y;
  return y;
}

// Two ways to follow the cutoff. With block-rate FM, new coefficients are computed only when a
// setting or the cutoff has changed, and the current set glides toward them sample by sample. With
// audio-rate FM, the cutoff itself is smoothed and the coefficients are recomputed for each
// sample.
void CFiltrage::FiltreSecondOrdre(Voie& voie, const float* entree, bool fmLente, float* sortie) {
  Memoire m(voie);
  if (fmLente) {
    const float coupure =
        std::min(std::max(CoupureAvecFm(voie.coupureBase), ContexteFiltre::kCoupureMin), m_contexte.fmax);
    if (coupure != voie.coupureUtilisee || voie.resonanceCible != voie.qUtilise ||
        voie.rapportNotch != voie.notchUtilise || voie.gain != voie.gainUtilise || voie.type != voie.typeUtilise) {
      voie.cible = CalculCoefficient(coupure, voie.resonanceCible, voie.rapportNotch, voie.type);
      // Keeps the audio-rate path's starting point up to date, so that it continues from this
      // cutoff if the FM speeds up.
      voie.coupureCourante = coupure;
      RetientValeursUtilisees(voie, coupure);
      voie.enGlissement = true;
    }
    if (voie.enGlissement) {
      const double c = m_contexte.cCoefficients;
      // The glide starts from the set in use, even halfway through an earlier glide, so a new
      // target changes the direction without a jump in the coefficients.
      Biquad k = voie.courant;
      const Biquad t = voie.cible;
      for (int64_t j = 0; j < m_tailleBloc; ++j) {
        // Each sample closes the fraction c of the remaining gap: with c = 0.01, a gap of 1
        // becomes 0.99, then 0.9801.
        k.b0 -= (k.b0 - t.b0) * c;
        k.b1 -= (k.b1 - t.b1) * c;
        k.b2 -= (k.b2 - t.b2) * c;
        k.a1 -= (k.a1 - t.a1) * c;
        k.a2 -= (k.a2 - t.a2) * c;
        sortie[j] = static_cast<float>(EchantillonSecondOrdre(m, k, entree[j]));
      }
      voie.courant = k;
      // Once the glide is closer than any float output can show, the set is taken as reached.
      const double ecart = std::max({std::fabs(k.b0 - t.b0), std::fabs(k.b1 - t.b1), std::fabs(k.b2 - t.b2),
                                     std::fabs(k.a1 - t.a1), std::fabs(k.a2 - t.a2)});
      if (ecart < kEcartCoefficientsNegligeable) {
        // The exact copy ends the exponential approach, and later blocks take the cheaper loop
        // with fixed coefficients.
        voie.courant = voie.cible;
        voie.enGlissement = false;
      }
    } else {
      const Biquad k = voie.courant;
      for (int64_t j = 0; j < m_tailleBloc; ++j)
        sortie[j] = static_cast<float>(EchantillonSecondOrdre(m, k, entree[j]));
    }
  } else {
    for (int64_t j = 0; j < m_tailleBloc; ++j) {
      const float cible = voie.coupureBase * m_contexte.Puissance512.Valeur(m_fm[j]);
      voie.coupureCourante -= (voie.coupureCourante - cible) * m_contexte.cCoupure;
      // The limited value is stored back, so a strong modulation cannot push the smoothed cutoff
      // far out of range and delay its return.
      voie.coupureCourante =
          std::max(std::min(voie.coupureCourante, m_contexte.fmax), ContexteFiltre::kCoupureMin);
      voie.cible = CalculCoefficient(voie.coupureCourante, voie.resonanceCible, voie.rapportNotch, voie.type);
      voie.courant = voie.cible;
      sortie[j] = static_cast<float>(EchantillonSecondOrdre(m, voie.courant, entree[j]));
    }
    // The next block-rate block compares against the cutoff really reached here and, if it
    // differs, glides from the last coefficients used.
    RetientValeursUtilisees(voie, voie.coupureCourante);
    voie.enGlissement = false;
  }
  // Without this the next block would resume from the memories of the previous one.
  m.Range(voie);
  // Cleared as a whole, so that the clearing itself excites nothing.
  if (std::max({std::fabs(voie.x1), std::fabs(voie.x2), std::fabs(voie.y1), std::fabs(voie.y2)}) < kEtatInfime)
    voie.x1 = voie.x2 = voie.y1 = voie.y2 = 0.0;
}

// Builds the analog section for the requested type, then maps it to a digital one. The cutoff
// first goes through TransformationFrequence and becomes an angular frequency w. Both q and the
// cutoff must be non-zero, as they are divisors.
CFiltrage::Biquad CFiltrage::CalculCoefficient(float coupure, float q, float rapportNotch, int64_t type) const {
  const double w = 2.0 * std::numbers::pi * m_contexte.TransformationFrequence(coupure);
  const double qd = q;
  // Analog prototype (b0 + b1 s + b2 s^2) / (a0 + a1 s + a2 s^2).
  double a0, a1, a2, b0, b1, b2;
  switch (type) {
    case kPasseHaut:
      a0 = 1.0, a1 = 1.0 / (qd * w), a2 = 1.0 / (w * w), b0 = 0.0, b1 = 0.0, b2 = 1.0 / (w * w);
      break;
    case kPasseBas:
      a0 = 1.0, a1 = 1.0 / (qd * w), a2 = 1.0 / (w * w), b0 = 1.0, b1 = 0.0, b2 = 0.0;
      break;
    case kPasseBande:
      // At s = jw the terms w * w and s * s cancel in the denominator, leaving the numerator, so
      // the peak gain is 1 whatever the Q.
      a0 = w * w, a1 = w / qd, a2 = 1.0, b0 = 0.0, b1 = w / qd, b2 = 0.0;
      break;
    case kNotch: {
      const double g = rapportNotch;
      // The zero lies at g * w. The gain is g * g at zero frequency and 1 far above the cutoff: a
      // ratio of 2 gives 4 in the bass, and a ratio of 1 gives an ordinary symmetric notch.
      a0 = w * w, a1 = g * w / qd, a2 = 1.0, b0 = (g * w) * (g * w), b1 = 0.0, b2 = 1.0;
      break;
    }
    default:
      // The default set has b0 = 1 and zeros elsewhere, so the output equals the input.
      return Biquad{};
  }
  // Bilinear transform s = (1 - z^-1) / (e (1 + z^-1)), e = 1/(2 fs), normalised by a0'.
  const double e = 1.0 / (2.0 * static_cast<double>(m_contexte.fs));
  const double e2 = e * e;
  // Each polynomial is multiplied by e^2 (1 + z^-1)^2 to clear the fractions. For the low-pass at
  // zero frequency, numerator and denominator both sum to 4 * e2, which gives a gain of 1.
  const double nb0 = b2 + b1 * e + b0 * e2;
  const double nb1 = 2.0 * (b0 * e2 - b2);
  const double nb2 = b2 - b1 * e + b0 * e2;
  const double na0 = a2 + a1 * e + a0 * e2;
  const double na1 = 2.0 * (a0 * e2 - a2);
  const double na2 = a2 - a1 * e + a0 * e2;
  Biquad k;
  // Dividing by na0 makes the leading denominator coefficient 1, which is why Biquad has no a0 and
  // EchantillonSecondOrdre never divides.
  k.b0 = nb0 / na0;
  k.b1 = nb1 / na0;
  k.b2 = nb2 / na0;
  k.a1 = na1 / na0;
  k.a2 = na2 / na0;
  return k;
}
