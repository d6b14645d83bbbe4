// What one more live instance of the plug-in costs while a first one is open (so the objects the
// instances share already exist), at 44.1 kHz, or at 192 kHz (state.range(0)):
//   construct ms   CPU time of the constructor and the sample-rate set-up, per instance
//   close ms       CPU time of its destruction, per instance
//   MB/instance    heap memory the instance holds (allocated bytes, what malloc reports)
// One iteration opens kInstances instances one after the other and closes them again.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <ctime>
#include <memory>
#include <vector>

#include "tools/support/CKorvanavTestHost.h"
#include "tools/support/TemporaryDataFolder.h"

namespace {

constexpr int kInstances = 8;
constexpr double kMo = 1024.0 * 1024.0;

double TempsCpuProcessus() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double OctetsAlloues() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

void BM_InstanceSuivante(benchmark::State& state) {
  const float frequence = static_cast<float>(state.range(0));
  const TemporaryDataFolder data;
  CKorvanavTestHost host;
  CKorvanavTestHost::current = &host;
  const auto ouvre = [frequence] {
    auto plugin = std::make_unique<CKorvanav>(&CKorvanavTestHost::callback, kInstrumentIdentity);
    plugin->setSampleRate(frequence);
    plugin->resume();
    return plugin;
  };
  {
    const auto premiere = ouvre();
    double construction = 0.0, fermeture = 0.0, octets = 0.0;
    for (auto _ : state) {
      std::vector<std::unique_ptr<CKorvanav>> instances;
      const double octetsAvant = OctetsAlloues();
      double debut = TempsCpuProcessus();
      for (int i = 0; i < kInstances; ++i) instances.push_back(ouvre());
      construction += TempsCpuProcessus() - debut;
      octets += OctetsAlloues() - octetsAvant;
      debut = TempsCpuProcessus();
      instances.clear();
      fermeture += TempsCpuProcessus() - debut;
    }
    const double n = static_cast<double>(state.iterations()) * kInstances;
    state.counters["construct ms"] = construction * 1e3 / n;
    state.counters["close ms"] = fermeture * 1e3 / n;
    state.counters["MB/instance"] = octets / kMo / n;
  }
  CKorvanavTestHost::current = nullptr;
}

BENCHMARK(BM_InstanceSuivante)->Arg(44100)->Arg(192000)->ArgName("fs")->Unit(benchmark::kMillisecond);

}  // namespace
