/*
 * Multiplies the sum of two audio inputs by the sum of two modulation gains, voice by voice.
 * Binding inputs and outputs decides, through MajActivite, whether GestionVca works or idles. An
 * active block runs in three steps: Contributions computes each voice's gains while the audio is
 * mixed into the output, the exponential gains then glide all together, and only then are the
 * outputs multiplied. The gain curves live in m_contributions, which Init reserves.
 */
#include "engine/CVca.h"

#include <algorithm>
#include <iterator>
#include <bit>

#include "engine/OutilsModules.h"
#include "engine/Processeur.h"

namespace {

constexpr int64_t kVoixModeSimple = 1;
constexpr int64_t kBlocModeSimple = 44;
constexpr int64_t kHistoriqueModeSimple = 12;

constexpr float kLog2De10 = 3.32192809f;
constexpr float kDecalageExposant = 128.0f;  // keeps 2^t's exponent positive before truncation
constexpr int32_t kBiaisFloat = 127;
constexpr int kBitsMantisse = 23;
// The polynomial is centred on the middle of each octave by taking 0.5 off the exponent; this
// factor, 2^0.5, puts it back.
constexpr float kRacineDeDeux = 1.41421356f;
// 2^u = sum (u ln2)^k / k! for |u| <= 0.5, to the float's precision.
constexpr float kC1 = 0.693147181f;
constexpr float kC2 = 0.240226507f;
constexpr float kC3 = 0.0555041087f;
constexpr float kC4 = 0.00961812911f;
constexpr float kC5 = 0.00133335581f;
constexpr float kC6 = 0.000154035304f;

// 10^x in place for a block, x first held within the amplifier's exponent range. Branch-free and
// without library calls so that the loop vectorises; compiled twice below, for the processor's base
// vectors and for AVX2 (without fused multiply-add, which would round differently).
[[gnu::always_inline]] inline void CorpsPuissancesDeDix(float* valeurs, int64_t n) {
  for (int64_t j = 0; j < n; ++j) {
    float x = valeurs[j];
    x = x > CVca::kExposantMin ? x : CVca::kExposantMin;  // also sends NaN to the floor
    x = x < CVca::kExposantMax ? x : CVca::kExposantMax;
    const float t = x * kLog2De10;
    // The offset makes the truncation round down for negative t as well: -1.5 becomes 126.5, then
    // 126, then -2.
    const int32_t entier = static_cast<int32_t>(t + kDecalageExposant) - static_cast<int32_t>(kDecalageExposant);
    // For x = 1, t = 3.3219, entier = 3 and u = -0.1781; the polynomial gives 0.8839, and 1.4142 *
    // 0.8839 * 8 = 10.
    const float u = t - static_cast<float>(entier) - 0.5f;
    const float p = 1.0f + u * (kC1 + u * (kC2 + u * (kC3 + u * (kC4 + u * (kC5 + u * kC6)))));
    // Builds 2^entier directly in the exponent bits. entier must stay within -126 to 127, a limit
    // that any change to kExposantMin or kExposantMax has to respect.
    const float deuxPuissanceN = std::bit_cast<float>((entier + kBiaisFloat) << kBitsMantisse);
    valeurs[j] = kRacineDeDeux * p * deuxPuissanceN;
  }
}

void PuissancesDeDixBase(float* valeurs, int64_t n) { CorpsPuissancesDeDix(valeurs, n); }

__attribute__((target("avx2"))) void PuissancesDeDixAvx2(float* valeurs, int64_t n) {
  CorpsPuissancesDeDix(valeurs, n);
}

using FonctionPuissances = void (*)(float* valeurs, int64_t n);
// Chosen once, during static initialisation, so the per-block code does not test the processor
// again.
const FonctionPuissances PuissancesDeDix = ProcesseurAvecAvx2() ? PuissancesDeDixAvx2 : PuissancesDeDixBase;

}  // namespace

CVca::~CVca() { Fin(); }

int64_t CVca::Init(ParamVca* param, int64_t mode, float fs) {
  Fin();
  // In any other mode the record is not read, and the fixed single-voice sizes above apply.
  const bool depuisRecord = mode == kModeInit;
  m_nbVoix = depuisRecord ? OutilsModules::NbVoixValide(param->NbVoix) : kVoixModeSimple;
  m_tailleBloc = depuisRecord ? param->TailleBloc : kBlocModeSimple;
  CSortie::Format format;
  format.TailleBloc = m_tailleBloc;
  format.TailleHistorique = depuisRecord ? param->TailleHistorique : kHistoriqueModeSimple;
  if (m_tailleBloc <= 0 || m_sortie.Init(format) != 0) {
    Fin();
    return 1;
  }
  // Sized for the largest voice count, so that Parametrage can raise the number of voices without
  // allocating.
  m_contributions = OutilsModules::AlloueFlottants(Moteur::kNbVoixMax * kNbModulations * m_tailleBloc);
  if (!m_contributions) {
    Fin();
    return 1;
  }
  for (Voie& voie : m_voies) voie = Voie{};
  // With all levels at 0 the output is silent until the first kCodeReglages.
  std::fill(std::begin(m_niveauxAudio), std::end(m_niveauxAudio), 0.0f);
  std::fill(std::begin(m_niveauxModulation), std::end(m_niveauxModulation), 0.0f);
  m_modes[0] = kModeLineaire;
  m_modes[1] = kModeExponentiel;
  m_nbEntrees = 0;
  m_actif = false;
  m_aEffacer = false;
  ChgtFreq(fs);
  return 0;
}

void CVca::ChgtFreq(float fs) {
  m_fs = OutilsModules::FrequenceValide(fs);
  m_c1 = OutilsModules::CoefficientMs(kLissageMs, m_fs);
}

void CVca::Fin() {
  OutilsModules::LibereFlottants(m_contributions);
  m_contributions = nullptr;
  m_sortie.Fin();
  // Input bindings go too, so sources have to be attached again after a new Init.
  for (Voie& voie : m_voies) voie = Voie{};
  m_nbEntrees = 0;
  m_actif = false;
  m_aEffacer = false;
}

int64_t CVca::Parametrage(ParamVca* param, int64_t code) {
  switch (code) {
    case kCodeNbVoix: {
      const int64_t ancien = m_nbVoix;
      m_nbVoix = OutilsModules::NbVoixValide(param->NbVoix);
      // GestionVca stops at the new count, so the dropped voices are silenced here.
      for (int64_t v = m_nbVoix; v < ancien; ++v) {
        m_voies[v].etat = Moteur::kVoixInactive;
        m_sortie.Efface(v);
      }
      break;
    }
    case kCodeEtatVoix:
      m_voies[OutilsModules::VoixEnService(param->NumVoix, m_nbVoix)].etat = param->EtatVoix;
      break;
    case kCodeReglages:
      m_niveauxAudio[0] = param->NiveauAudio1;
      m_niveauxAudio[1] = param->NiveauAudio2;
      m_niveauxModulation[0] = param->NiveauModulation1;
      m_niveauxModulation[1] = param->NiveauModulation2;
      m_modes[0] = param->ModeModulation1;
      m_modes[1] = param->ModeModulation2;
      break;
    default:
      break;
  }
  return 0;
}

// Bindings, levels and voice states stay. The exponential gains climb again from 0, while linear
// ones follow their input at once.
void CVca::ReStart() {
  for (Voie& voie : m_voies) std::fill(std::begin(voie.gainExponentiel), std::end(voie.gainExponentiel), 0.0f);
  EffaceSorties();
}

// Work is needed only with at least one input bound and an output in use. Whatever changes either
// must call this afterwards. Becoming active arms m_aEffacer, so that the first idle block later
// clears the outputs once.
void CVca::MajActivite() {
  const bool etaitActif = m_actif;
  m_actif = m_nbEntrees > 0 && m_sortie.EnUsage();
  if (m_actif && !etaitActif) m_aEffacer = true;
}

BufferAudio* CVca::GetAdrOutput(int64_t /*type*/, int64_t voix) {
  BufferAudio* descripteur = m_sortie.Acquiert(voix);
  MajActivite();
  return descripteur;
}

void CVca::LibereAdrOutput(int64_t /*type*/, int64_t voix) {
  m_sortie.Libere(voix);
  MajActivite();
}

// Gives the address of the binding for an input type, or null for an unknown type, so that
// attaching and releasing share one mapping.
BufferAudio** CVca::Attache(Voie& voie, int64_t type) {
  switch (type) {
    case kEntreeAudio1:
      return &voie.audio[0];
    case kEntreeAudio2:
      return &voie.audio[1];
    case kEntreeModulation1:
      return &voie.modulation[0];
    case kEntreeModulation2:
      return &voie.modulation[1];
    default:
      return nullptr;
  }
}

void CVca::SetAdrBufferInput(int64_t type, BufferAudio* source, int64_t voix) {
  if (BufferAudio** attache = Attache(m_voies[OutilsModules::VoixValide(voix)], type)) *attache = source;
  // The count follows calls, not bindings, so each attachment needs its own LibereAdrInput, even
  // when a source replaces another.
  ++m_nbEntrees;
  MajActivite();
}

void CVca::LibereAdrInput(int64_t type, int64_t voix) {
  if (BufferAudio** attache = Attache(m_voies[OutilsModules::VoixValide(voix)], type)) *attache = nullptr;
  if (m_nbEntrees > 0) --m_nbEntrees;
  MajActivite();
}

void CVca::EffaceSorties() {
  // A cleared voice no longer counts as having run, which saves GestionVca from clearing it again.
  for (Voie& voie : m_voies) voie.aTourne = false;
  m_sortie.EffaceTout();
}

void CVca::GestionVca() {
  if (!m_actif) {
    if (m_aEffacer) {
      m_aEffacer = false;
      EffaceSorties();
    }
    return;
  }
  float* gains[Moteur::kNbVoixMax * kNbModulations];
  float* valeurs[Moteur::kNbVoixMax * kNbModulations];
  int64_t nbGlissements = 0;
  int64_t nbContributions[Moteur::kNbVoixMax] = {};
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    Voie& voie = m_voies[v];
    if (voie.etat != Moteur::kVoixActive) {
      // A voice that has just stopped is cleared once; after that it costs nothing.
      if (voie.aTourne) {
        voie.aTourne = false;
        m_sortie.Efface(v);
      }
      continue;
    }
    voie.aTourne = true;
    nbContributions[v] = Contributions(v, gains, valeurs, nbGlissements);
    m_sortie.AvanceHistorique(v);
    float* sortie = m_sortie.Bloc(v);
    std::fill_n(sortie, m_tailleBloc, 0.0f);
    // Without a gain the block stays at the zeros just written, and mixing the audio would be
    // wasted.
    if (nbContributions[v] == 0) continue;
    for (int64_t k = 0; k < kNbAudio; ++k) {
      const BufferAudio* source = voie.audio[k];
      const float niveau = m_niveauxAudio[k];
      if (!source || !source->Donnees || niveau == 0.0f) continue;
      const float* x = source->Donnees;
      for (int64_t j = 0; j < m_tailleBloc; ++j) sortie[j] += x[j] * niveau;
    }
  }
  // The exponential gains glide towards their targets, every voice's side by side.
  const float c1 = m_c1;
  // The targets are overwritten in place by the gains reached. With c1 = 0.1, a gain at 0 heading
  // for 1 passes through 0.1, then 0.19.
  OutilsModules::EtatsDeFront(nbGlissements, m_tailleBloc, gains, valeurs, 1, valeurs, [c1](auto& g, auto valeur) {
    g -= (g - valeur) * c1;
    return g;
  });
  // This has to follow the glide: until then the exponential curves hold targets, not gains.
  for (int64_t v = 0; v < m_nbVoix; ++v) {
    if (nbContributions[v] == 0) continue;
    float* sortie = m_sortie.Bloc(v);
    // Rank 0 is the first modulation that contributes, which is the second input when the first is
    // absent or at level 0.
    const float* premiere = Contribution(v, 0);
    if (nbContributions[v] == 1) {
      for (int64_t j = 0; j < m_tailleBloc; ++j) sortie[j] *= premiere[j];
    } else {
      const float* seconde = Contribution(v, 1);
      for (int64_t j = 0; j < m_tailleBloc; ++j) sortie[j] *= premiere[j] + seconde[j];
    }
  }
}

// Curves lie one block after another, voice by voice: with two modulations per voice, voice 3's
// rank 1 is block 7.
float* CVca::Contribution(int64_t v, int64_t rang) {
  return m_contributions + (v * kNbModulations + rang) * m_tailleBloc;
}

// Writes the gain curves of one voice, packed from rank 0, and returns their number. Exponential
// ones are also appended to the glide lists, whose running count continues from voice to voice.
int64_t CVca::Contributions(int64_t v, float** gains, float** valeursGlissees, int64_t& nbGlissements) {
  Voie& voie = m_voies[v];
  int64_t nb = 0;
  for (int64_t k = 0; k < kNbModulations; ++k) {
    const BufferAudio* source = voie.modulation[k];
    if (!source || m_niveauxModulation[k] == 0.0f) continue;
    // A shared source is read through voice 0's binding when there is one, otherwise through the
    // voice's own. The data pointer is tested after this, on the source finally chosen.
    if (source->Commun && m_voies[0].modulation[k]) source = m_voies[0].modulation[k];
    if (!source->Donnees) continue;
    const float* x = source->Donnees;
    const float profondeur = m_niveauxModulation[k];
    float* valeurs = Contribution(v, nb);
    if (m_modes[k] == kModeExponentiel) {
      // A product of 1 gives exponent 0 and thus gain 1; each 1/kDecadesParUnite below that
      // divides the gain by 10, down to the floor.
      for (int64_t j = 0; j < m_tailleBloc; ++j) valeurs[j] = kDecadesParUnite * (profondeur * x[j] - 1.0f);
      PuissancesDeDix(valeurs, m_tailleBloc);
      // The glide state goes by input k, not by rank, so a modulation keeps its own gain when the
      // other one comes or goes.
      gains[nbGlissements] = &voie.gainExponentiel[k];
      valeursGlissees[nbGlissements] = valeurs;
      ++nbGlissements;
    } else {
      // Linear gains are neither smoothed nor limited: a negative product inverts the audio.
      for (int64_t j = 0; j < m_tailleBloc; ++j) valeurs[j] = profondeur * x[j];
    }
    ++nb;
  }
  return nb;
}
