#pragma once
// The engine of a benchmark scenario, driven the way the plug-in drives it: a programme applied
// through the parameter conversion, then settings and cables on top, played from the keyboard in
// host blocks. The benchmarks render it; the tests check that a scenario is what it says it is.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/CKorvana.h"
#include "engine/ParamKorvana.h"
#include "plugin/Conversion.h"
#include "presets/ParamIds.h"
#include "presets/ParamProgrammeV1.h"
#include "tools/support/DirectEngine.h"

namespace Scenarios {

using Reglage = std::pair<int, float>;  // parameter id, value
struct Cable {
  int64_t sortie;
  int64_t entree;
};

// The effects section open, with chorus, delay and reverb all heard.
inline const std::vector<Reglage> kEffets = {
    {ParamId::TRAPPE_EFFETS, 1.0f},      {ParamId::ON_CHORUS, 1.0f},
    {ParamId::DRY_WET_CHORUS, 0.5f},     {ParamId::ON_DELAY, 1.0f},
    {ParamId::DRY_WET_DELAY, 0.3f},      {ParamId::AMOUNT_LEFT_REVERB, 0.5f},
    {ParamId::AMOUNT_RIGHT_REVERB, 0.5f},
};

// Cable values are output numbers.
inline constexpr float kSinusOsc1 = 0.0f, kScieOsc1 = 1.0f, kTriangleOsc1 = 2.0f, kSinusOsc2 = 5.0f,
                       kSinusOsc3 = 10.0f, kSortieRingMod = 26.0f, kSequenceurA = 52.0f;
// A step switch on the first bus, or the second: the sequencer steps on (the default position
// sends it back to the first step at once).
inline constexpr float kPasBus1 = 1.0f, kPasBus2 = 0.5f;

// The heaviest patch a player can make of the modules that cost most per voice: the high-quality
// ring modulator, audio-rate FM on every oscillator, hard sync, the ladder filter with audio-rate
// cutoff modulation, the sequencer running through its steps.
inline const std::vector<Reglage> kPireCas = {
    {ParamId::SELECT_HQ_RINGMOD, 1.0f},     {ParamId::IN_AUDIO1_RINGMOD, kScieOsc1},
    {ParamId::IN_AUDIO2_RINGMOD, kSinusOsc3}, {ParamId::AMOUNT_AUDIO1_RINGMOD, 1.0f},
    {ParamId::AMOUNT_AUDIO2_RINGMOD, 1.0f}, {ParamId::IN_AUDIO1_FILTER, kSortieRingMod},
    {ParamId::AMOUNT_AUDIO1_FILTER, 0.7f},  {ParamId::IN_FM2_OSC1, kSinusOsc2},
    {ParamId::AMOUNT_FM2_OSC1, 0.2f},       {ParamId::IN_FM2_OSC2, kSinusOsc3},
    {ParamId::AMOUNT_FM2_OSC2, 0.2f},       {ParamId::IN_FM2_OSC3, kTriangleOsc1},
    {ParamId::AMOUNT_FM2_OSC3, 0.2f},       {ParamId::IN_FM3_FILTER, kSinusOsc1},
    {ParamId::AMOUNT_FM3_FILTER, 0.3f},     {ParamId::SYNCHRO_OSC1, 1.0f},
    {ParamId::TYPE_FILTER, 1.0f},           {ParamId::RESONANCE_FILTER, 0.6f},
    {ParamId::IN_PWM_OSC2, kSequenceurA},   {ParamId::AMOUNT_PWM_OSC2, 0.5f},
    {ParamId::RATE_SEQUENCEUR, 0.7f},
    {ParamId::SWITCH_PAS1_SEQUENCEUR, kPasBus1},  {ParamId::SWITCH_PAS2_SEQUENCEUR, kPasBus2},
    {ParamId::SWITCH_PAS3_SEQUENCEUR, kPasBus1},  {ParamId::SWITCH_PAS4_SEQUENCEUR, kPasBus2},
    {ParamId::SWITCH_PAS5_SEQUENCEUR, kPasBus1},  {ParamId::SWITCH_PAS6_SEQUENCEUR, kPasBus2},
    {ParamId::SWITCH_PAS7_SEQUENCEUR, kPasBus1},  {ParamId::SWITCH_PAS8_SEQUENCEUR, kPasBus2},
    {ParamId::SWITCH_PAS9_SEQUENCEUR, kPasBus1},  {ParamId::SWITCH_PAS10_SEQUENCEUR, kPasBus2},
    {ParamId::SWITCH_PAS11_SEQUENCEUR, kPasBus1}, {ParamId::SWITCH_PAS12_SEQUENCEUR, kPasBus2},
    {ParamId::SWITCH_PAS13_SEQUENCEUR, kPasBus1}, {ParamId::SWITCH_PAS14_SEQUENCEUR, kPasBus2},
    {ParamId::SWITCH_PAS15_SEQUENCEUR, kPasBus1}, {ParamId::SWITCH_PAS16_SEQUENCEUR, kPasBus2},
    {ParamId::ON_OFF_SEQUENCEUR, 1.0f},     {ParamId::ON_OFF_SEQUENCEUR, 0.0f},
};

// One output of every other module patched into an input of the heaviest patch that is free and
// read, so that every module renders (engine output and input ids).
// The ring modulator's output already feeds the filter (kPireCas).
inline const std::vector<Cable> kCablesPireCas = {
    {27, 20}, {29, 24}, {30, 21}, {31, 4},  {32, 6},  {35, 2},  {36, 8},  {37, 12},
    {38, 14}, {39, 3},  {52, 9},  {25, 15}, {27, 42}, {1, 44},  {6, 45},  {18, 39},
    {57, 47}, {16, 48}, {17, 49}, {55, 55}, {60, 56}, {58, 57}, {59, 58},
};

}  // namespace Scenarios

class ScenarioEngine {
 public:
  static constexpr int64_t kTrameHote = 512;  // frames per host block

  // The default programme played from the keyboard with nbVoix voices, the effects section open,
  // then `reglages`. False when the engine did not take them.
  bool Prepare(float fs, int64_t nbVoix, const std::vector<Scenarios::Reglage>& reglages) {
    message_.NbCanaux = 2;
    if (moteur_->Init(&message_) != 0) return false;
    message_.FreqEch = fs;
    moteur_->ReserveFreqEch(fs);
    moteur_->Parametrage(&message_, kCodeFreqEch);
    acces_ = std::make_unique<DirectEngine>(*moteur_);
    conversion_ = std::make_unique<Conversion>(*acces_, nullptr);
    ParamProgramme programme{};
    ParamProgrammeV1::setToDefaultV1(programme);
    conversion_->replaceProgramme(programme);
    conversion_->applyProgramme();
    // Envelopes on the keyboard gate, no hold, polyphonic.
    conversion_->setParameterEx(ParamId::CHOIX_TRIGG_ENVELOPPES, 1.0f);
    conversion_->setParameterEx(ParamId::KEYBOARD_HOLD, 1.0f);  // the switch holds below one half
    conversion_->setParameterEx(ParamId::MONO_UNI_POLY, 0.0f);
    conversion_->setParameterEx(ParamId::NBR_VOICES, static_cast<float>(nbVoix - 1));  // count minus one
    for (const auto& [id, valeur] : Scenarios::kEffets) conversion_->setParameterEx(id, valeur);
    for (const auto& [id, valeur] : reglages) conversion_->setParameterEx(id, valeur);
    return moteur_->NbVoix() == nbVoix;
  }

  // Patches each cable; returns how many the engine refused (their input already held one, or the
  // ids were wrong).
  int64_t Branche(const std::vector<Scenarios::Cable>& cables) {
    int64_t refuses = 0;
    for (const Scenarios::Cable& c : cables) {
      const bool libre = moteur_->RetourneConnectionEntree(c.entree) == -1;
      moteur_->ValideConnection(c.sortie, c.entree);
      refuses += libre && moteur_->RetourneConnectionEntree(c.entree) == c.sortie ? 0 : 1;
    }
    return refuses;
  }

  void Note(int64_t touche, bool enfoncee) {
    message_.Etat = enfoncee ? kEtatNoteOn : 0;
    message_.Note = touche;
    message_.Velocite = 100;
    moteur_->Parametrage(&message_, kCodeNote);
  }

  // The keys of a chord of n notes spread evenly over the same three octaves whatever n, so that
  // chords of different sizes cost what their voice count costs, not what their pitches do.
  static int64_t Touche(int64_t i, int64_t n) {
    constexpr int64_t kPlusGrave = 48, kEtendue = 36;
    return kPlusGrave + (2 * i + 1) * kEtendue / (2 * n);
  }

  // Voices playing a held key.
  int64_t Sonnantes() const {
    int64_t n = 0;
    for (int64_t v = 0; v < moteur_->NbVoix(); ++v)
      n += moteur_->EtatVoix(v) == Moteur::kVoixActive && moteur_->ToucheVoix(v) > 0 ? 1 : 0;
    return n;
  }
  // Voices the engine renders; voice 0 always renders.
  int64_t Actives() const {
    int64_t n = 0;
    for (int64_t v = 0; v < moteur_->NbVoix(); ++v) n += moteur_->EtatVoix(v) == Moteur::kVoixActive ? 1 : 0;
    return n;
  }
  // The sequencer's current step, 1..16, or 0 when no step lamp is lit.
  int64_t PasSequenceur() const {
    for (int64_t pas = 1; pas <= 16; ++pas)
      if (moteur_->GetPasSequenceur(pas) != 0) return pas;
    return 0;
  }

  // One host block into Gauche() and Droite().
  void Rend() {
    int64_t faites = 0;
    while (faites < kTrameHote) {
      int64_t nombre = kTrameHote - faites;
      int64_t encore = 0;
      moteur_->SortieEchantillons(gauche_.data() + faites, droite_.data() + faites, &nombre, &encore);
      if (nombre <= 0) break;
      faites += nombre;
    }
  }
  const std::vector<float>& Gauche() const { return gauche_; }
  const std::vector<float>& Droite() const { return droite_; }

 private:
  std::unique_ptr<CKorvana> moteur_ = std::make_unique<CKorvana>();
  ParamKorvana message_;
  std::unique_ptr<DirectEngine> acces_;
  std::unique_ptr<Conversion> conversion_;
  std::vector<float> gauche_ = std::vector<float>(kTrameHote);
  std::vector<float> droite_ = std::vector<float>(kTrameHote);
};
