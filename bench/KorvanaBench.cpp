// Renders the engine the way the plug-in drives it (a programme applied through the parameter
// conversion, played from the keyboard) and reports, for each scenario, from the rendering
// thread's CPU time (not the wall clock, which a busy machine stretches):
//   cpu/audio        CPU time divided by the duration of the audio rendered (0.05 leaves 95% of
//                    a core for the host)
//   worst-block      the slowest single host block's CPU time over that block's duration
//   filling ...      the same, and the rendering thread's page faults, over the first seconds
//                    rendered, while the delay and chorus lines fill for the first time (what
//                    follows is measured once they are full); faults after them. A case whose
//                    lines take memory an earlier case left in the process counts no faults.
//   ns/sample        CPU time per stereo sample frame; ns/voice-sample the same per held voice
//   sounding         voices playing a held key
//
// Scenarios, each at 44.1 and 96 kHz:
//   BM_PatchParDefaut    the default programme with the effects section open (chorus, delay and
//                        reverb on), 1, 8, 16 and 32 voices held, on keys spread over the same
//                        three octaves whatever their number
//   BM_PireCas           the heaviest patch: effects section open, high-quality ring modulator,
//                        audio-rate FM on every oscillator, hard sync, the ladder filter with
//                        audio-rate cutoff modulation, the sequencer stepping and one output of
//                        every other module patched, 32 voices held; it fails when the engine
//                        refuses a cable, and counts the cables refused (cables-refused) and the
//                        sequencer's steps (seq-steps)
//   BM_QueueSilencieuse  16 voices released with the effects ringing on
//   BM_Repos             an idle engine with the effects open
//
//   korvana-bench [--benchmark_filter=REGEX] [any Google Benchmark flag]

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CDelai.h"
#include "tools/support/ScenarioEngine.h"

namespace {

constexpr int64_t kTrameHote = ScenarioEngine::kTrameHote;

enum class Scenario { Tenues, PireCas, QueueSilencieuse, Repos };

double TempsCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Minor page faults of the rendering thread so far.
int64_t FautesDuFil() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

void Mesure(benchmark::State& state, Scenario scenario) {
  const float fs = static_cast<float>(state.range(0));
  const int64_t nbVoix = state.range(1);
  ScenarioEngine instrument;
  const bool pireCas = scenario == Scenario::PireCas;
  if (!instrument.Prepare(fs, nbVoix, pireCas ? Scenarios::kPireCas : std::vector<Scenarios::Reglage>{})) {
    state.SkipWithError("the engine did not take the setting");
    return;
  }
  if (pireCas) {
    const int64_t refuses = instrument.Branche(Scenarios::kCablesPireCas);
    state.counters["cables-refused"] = static_cast<double>(refuses);
    if (refuses > 0) {
      state.SkipWithError((std::to_string(refuses) + " cables of the heaviest patch were refused").c_str());
      return;
    }
  }
  if (scenario != Scenario::Repos)
    for (int64_t i = 0; i < nbVoix; ++i) instrument.Note(ScenarioEngine::Touche(i, nbVoix), true);
  // Until the delay's and the chorus's lines are full: attacks pass, and the audio thread takes
  // the lines' pages as they fill for the first time. Then what is measured is steady rendering,
  // or everything is released and the effects ring on.
  const int64_t fautesAvant = FautesDuFil();
  double pireDebut = 0.0;
  const auto blocsRemplissage = static_cast<int64_t>(CDelai::kCapaciteMs / 1000.0f * fs) / kTrameHote + 1;
  for (int64_t i = 0; i < blocsRemplissage; ++i) {
    const double debut = TempsCpu();
    instrument.Rend();
    pireDebut = std::max(pireDebut, TempsCpu() - debut);
  }
  const int64_t fautesDebut = FautesDuFil() - fautesAvant;
  if (scenario == Scenario::QueueSilencieuse) {
    for (int64_t i = 0; i < nbVoix; ++i) instrument.Note(ScenarioEngine::Touche(i, nbVoix), false);
    // Until the releases are over (at most a minute of audio): only the effects ring on. Voice 0
    // always renders.
    for (int64_t i = 0; i < 60 * static_cast<int64_t>(fs) / kTrameHote && instrument.Actives() > 1; ++i)
      instrument.Rend();
  }

  const int64_t sonnantes = instrument.Sonnantes();
  float crete = 0.0f;
  for (float x : instrument.Gauche()) crete = std::max(crete, std::fabs(x));

  double total = 0.0;
  double pire = 0.0;
  int64_t pas = instrument.PasSequenceur();
  int64_t pasJoues = 0;
  const int64_t fautesAvantMesure = FautesDuFil();
  for (auto _ : state) {
    const double debut = TempsCpu();
    instrument.Rend();
    const double duree = TempsCpu() - debut;
    benchmark::DoNotOptimize(instrument.Gauche().data());
    benchmark::DoNotOptimize(instrument.Droite().data());
    total += duree;
    pire = std::max(pire, duree);
    const int64_t suivant = instrument.PasSequenceur();
    pasJoues += suivant != pas ? 1 : 0;
    pas = suivant;
  }

  const double trames = static_cast<double>(state.iterations()) * kTrameHote;
  const double dureeBloc = static_cast<double>(kTrameHote) / fs;
  state.counters["cpu/audio"] = total / (trames / fs);
  state.counters["worst-block"] = pire / dureeBloc;
  state.counters["filling worst-block"] = pireDebut / dureeBloc;
  state.counters["filling faults"] = static_cast<double>(fautesDebut);
  state.counters["faults"] = static_cast<double>(FautesDuFil() - fautesAvantMesure);
  state.counters["sounding"] = static_cast<double>(sonnantes);
  state.counters["peak"] = crete;
  state.counters["ns/sample"] = total * 1e9 / trames;
  state.counters["ns/voice-sample"] = total * 1e9 / (trames * static_cast<double>(nbVoix));
  if (pireCas) state.counters["seq-steps"] = static_cast<double>(pasJoues);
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

// Google Benchmark prints its usage through this and exits 0, for --help and for a value of
// --benchmark_format, --benchmark_out_format or --benchmark_color it does not know: the second is
// a wrong command line.
bool gHelpAsked = false;
void PrintUsageOrRefuse() {
  if (!gHelpAsked) {
    std::fprintf(stderr, "korvana-bench: --benchmark_format and --benchmark_out_format take console, json or csv, "
                         "--benchmark_color auto, true or false (see --help)\n");
    std::exit(2);
  }
  benchmark::PrintDefaultHelp();
}

}  // namespace

// As BENCHMARK_MAIN, but exiting as every tool of the project does: 2 for a flag Google Benchmark
// does not take, 1 when no case ran (a filter that matches none, which it names).
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    gHelpAsked = gHelpAsked || argument == "--help" || argument.starts_with("--help=");
  }
  benchmark::Initialize(&argc, argv, PrintUsageOrRefuse);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  const std::size_t ran = benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return ran > 0 ? 0 : 1;
}
