// Renders the engine the way the plug-in drives it (a programme applied through the parameter
// conversion, played from the keyboard) and reports, for each scenario, from the rendering
// thread's CPU time (not the wall clock, which a busy machine stretches):
//   cpu/audio        CPU time divided by the duration of the audio rendered (0.05 leaves 95% of
//                    a core for the host)
//   worst-block      the slowest single host block's CPU time over that block's duration
//   ns/sample        CPU time per stereo sample frame; ns/voice-sample the same per held voice.
//
// Scenarios, each at 44.1 and 96 kHz:
//   BM_PatchParDefaut    the default programme with the effects section open (chorus, delay and
//                        reverb on), 1, 8, 16 and 32 voices held
//   BM_PireCas           the heaviest patch: effects section open, high-quality ring modulator,
//                        audio-rate FM on every oscillator, hard sync, the ladder filter with
//                        audio-rate cutoff modulation, the sequencer running and one output of
//                        every other module patched, 32 voices held
//   BM_QueueSilencieuse  16 voices released with the effects ringing on
//   BM_Repos             an idle engine with the effects open
//
//   korvana-bench [--benchmark_filter=REGEX] [any Google Benchmark flag]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "engine/CKorvana.h"
#include "engine/ParamKorvana.h"
#include "plugin/Conversion.h"
#include "presets/ParamProgrammeV1.h"
#include "presets/Parametres.h"
#include "tools/support/DirectEngine.h"

namespace {

constexpr int64_t kTrameHote = 512;  // frames per host block
constexpr int64_t kPremiereNote = 36;

enum class Scenario { Tenues, PireCas, QueueSilencieuse, Repos };

using Reglage = std::pair<int, float>;

// The effects section open, with chorus, delay and reverb all heard.
const std::vector<Reglage> kEffets = {
    {ParamId::TRAPPE_EFFETS, 1.0f},      {ParamId::ON_CHORUS, 1.0f},
    {ParamId::DRY_WET_CHORUS, 0.5f},     {ParamId::ON_DELAY, 1.0f},
    {ParamId::DRY_WET_DELAY, 0.3f},      {ParamId::AMOUNT_LEFT_REVERB, 0.5f},
    {ParamId::AMOUNT_RIGHT_REVERB, 0.5f},
};

// Cable values are output numbers.
constexpr float kSinusOsc1 = 0.0f, kScieOsc1 = 1.0f, kTriangleOsc1 = 2.0f, kSinusOsc2 = 5.0f, kSinusOsc3 = 10.0f,
                kSortieRingMod = 26.0f, kSequenceurA = 52.0f;

// The heaviest patch a player can make of the modules that cost most per voice.
const std::vector<Reglage> kPireCas = {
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
    {ParamId::RATE_SEQUENCEUR, 0.7f},       {ParamId::ON_OFF_SEQUENCEUR, 1.0f},
    {ParamId::ON_OFF_SEQUENCEUR, 0.0f},
};

double TempsCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Instrument {
  std::unique_ptr<CKorvana> moteur = std::make_unique<CKorvana>();
  ParamKorvana message;
  std::unique_ptr<DirectEngine> acces;
  std::unique_ptr<Conversion> conversion;
  std::vector<float> gauche = std::vector<float>(kTrameHote);
  std::vector<float> droite = std::vector<float>(kTrameHote);

  bool Prepare(float fs, int64_t nbVoix, const std::vector<Reglage>& patch) {
    message.NbCanaux = 2;
    if (moteur->Init(&message) != 0) return false;
    message.FreqEch = fs;
    moteur->ReserveFreqEch(fs);
    moteur->Parametrage(&message, kCodeFreqEch);
    acces = std::make_unique<DirectEngine>(*moteur);
    conversion = std::make_unique<Conversion>(*acces, nullptr);
    ParamProgramme programme{};
    ParamProgrammeV1::setToDefaultV1(programme);
    conversion->replaceProgramme(programme);
    conversion->applyProgramme();
    // The default programme played from the keyboard: envelopes on the keyboard gate, no hold.
    conversion->setParameterEx(ParamId::CHOIX_TRIGG_ENVELOPPES, 1.0f);
    conversion->setParameterEx(ParamId::KEYBOARD_HOLD, 1.0f);  // the switch holds below one half
    conversion->setParameterEx(ParamId::MONO_UNI_POLY, 0.0f);  // polyphonic
    conversion->setParameterEx(ParamId::NBR_VOICES, static_cast<float>(nbVoix - 1));  // count minus one
    for (const auto& [id, valeur] : kEffets) conversion->setParameterEx(id, valeur);
    for (const auto& [id, valeur] : patch) conversion->setParameterEx(id, valeur);
    return moteur->NbVoix() == nbVoix;
  }

  void Note(int64_t touche, bool enfoncee) {
    message.Etat = enfoncee ? kEtatNoteOn : 0;
    message.Note = touche;
    message.Velocite = 100;
    moteur->Parametrage(&message, kCodeNote);
  }

  // Patches one output of every module into a free input that is read, so every module renders
  // (an input the patch already uses keeps its cable).
  void ActiveTout() {
    const int64_t cables[][2] = {
        {26, 18}, {27, 20}, {29, 24}, {30, 25}, {31, 1}, {32, 7}, {35, 2}, {36, 8},
        {37, 13}, {38, 14}, {39, 3}, {52, 9},  {25, 15}, {0, 40},  {5, 41}, {27, 42},
        {1, 44},  {6, 45},  {18, 39}, {57, 47}, {16, 48}, {55, 55}, {60, 56}, {58, 57}, {59, 58},
    };
    for (const auto& c : cables) moteur->ValideConnection(c[0], c[1]);
  }

  int64_t Sonnantes(int64_t nbVoix) const {
    int64_t n = 0;
    for (int64_t v = 0; v < nbVoix; ++v) n += moteur->EtatVoix(v) == Moteur::kVoixActive ? 1 : 0;
    return n;
  }

  void Rend() {
    int64_t faites = 0;
    while (faites < kTrameHote) {
      int64_t nombre = kTrameHote - faites;
      int64_t encore = 0;
      moteur->SortieEchantillons(gauche.data() + faites, droite.data() + faites, &nombre, &encore);
      if (nombre <= 0) break;
      faites += nombre;
    }
    benchmark::DoNotOptimize(gauche.data());
    benchmark::DoNotOptimize(droite.data());
  }
};

void Mesure(benchmark::State& state, Scenario scenario) {
  const float fs = static_cast<float>(state.range(0));
  const int64_t nbVoix = state.range(1);
  Instrument instrument;
  if (!instrument.Prepare(fs, nbVoix, scenario == Scenario::PireCas ? kPireCas : std::vector<Reglage>{})) {
    state.SkipWithError("the engine did not take the setting");
    return;
  }
  if (scenario == Scenario::PireCas) instrument.ActiveTout();
  if (scenario != Scenario::Repos)
    for (int64_t v = 0; v < nbVoix; ++v) instrument.Note(kPremiereNote + 3 * v, true);
  // One second to let attacks pass, or to release everything and leave the effects ringing.
  for (int64_t i = 0; i < static_cast<int64_t>(fs) / kTrameHote; ++i) instrument.Rend();
  if (scenario == Scenario::QueueSilencieuse) {
    for (int64_t v = 0; v < nbVoix; ++v) instrument.Note(kPremiereNote + 3 * v, false);
    // Until the releases are over (at most a minute of audio): only the effects ring on.
    for (int64_t i = 0; i < 60 * static_cast<int64_t>(fs) / kTrameHote && instrument.Sonnantes(nbVoix) > 1; ++i)
      instrument.Rend();
  }

  const int64_t sonnantes = instrument.Sonnantes(nbVoix);
  float crete = 0.0f;
  for (float x : instrument.gauche) crete = std::max(crete, std::fabs(x));

  double total = 0.0;
  double pire = 0.0;
  for (auto _ : state) {
    const double debut = TempsCpu();
    instrument.Rend();
    const double duree = TempsCpu() - debut;
    total += duree;
    pire = std::max(pire, duree);
  }

  const double trames = static_cast<double>(state.iterations()) * kTrameHote;
  const double dureeBloc = static_cast<double>(kTrameHote) / fs;
  state.counters["cpu/audio"] = total / (trames / fs);
  state.counters["worst-block"] = pire / dureeBloc;
  state.counters["sounding"] = static_cast<double>(sonnantes);
  state.counters["peak"] = crete;
  state.counters["ns/sample"] = total * 1e9 / trames;
  state.counters["ns/voice-sample"] = total * 1e9 / (trames * static_cast<double>(nbVoix));
}

void Arguments(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> voix) {
  for (int64_t fs : {44100, 96000})
    for (int64_t v : voix) b->Args({fs, v});
  b->ArgNames({"fs", "voices"})->Unit(benchmark::kMicrosecond);
}

void BM_PatchParDefaut(benchmark::State& s) { Mesure(s, Scenario::Tenues); }
void BM_PireCas(benchmark::State& s) { Mesure(s, Scenario::PireCas); }
void BM_QueueSilencieuse(benchmark::State& s) { Mesure(s, Scenario::QueueSilencieuse); }
void BM_Repos(benchmark::State& s) { Mesure(s, Scenario::Repos); }

BENCHMARK(BM_PatchParDefaut)->Apply([](auto* b) { Arguments(b, {1, 8, 16, 32}); });
BENCHMARK(BM_PireCas)->Apply([](auto* b) { Arguments(b, {32}); });
BENCHMARK(BM_QueueSilencieuse)->Apply([](auto* b) { Arguments(b, {16}); });
BENCHMARK(BM_Repos)->Apply([](auto* b) { Arguments(b, {1}); });

}  // namespace

BENCHMARK_MAIN();
