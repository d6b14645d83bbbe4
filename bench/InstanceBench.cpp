// What one more instance of the plug-in costs as a host opens it while a first one is open (so the
// objects the instances share already exist), at 44.1 kHz or at 192 kHz (state.range(0)): the
// module's VST entry, open, sample rate, block size of 512 and resume, the start preset read from a
// data folder whose autoload folder held the factory bank. Every instance stays open until the
// last one is made, as in a host opening a project, and each case runs in a process of its own,
// so every instance takes fresh memory; one iteration is one instance. When the peer's VST build
// is installed, an instance of it is opened the same way after each of ours, in the same process,
// and its figures come beside ours:
//   cpu ms, user ms, sys ms  the process's CPU time per instance (all its threads), and its parts
//   faults                   minor page faults per instance
//   RSS MB                   growth of the resident memory per instance
//   close ms                 CPU time of closing one instance (mains off, close), all at the end
//   peer ...                 the same for the peer; "x peer" is cpu ms over peer cpu ms
// The iteration time is our CPU time per instance.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/support/TemporaryDataFolder.h"
#include "tools/vsthost/PluginModule.h"

namespace {

constexpr int kInstances = 16;
constexpr VstInt32 kHostBlock = 512;
constexpr double kMo = 1024.0 * 1024.0;
constexpr const char* kPeerFile = "/usr/lib/vst/amsynth_vst.so";

// The process's counters at one moment.
struct Releve {
  double user = 0.0;  // s
  double sys = 0.0;   // s
  double fautes = 0.0;
  double residente = 0.0;  // bytes

  static Releve Maintenant() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    Releve r;
    r.user = static_cast<double>(usage.ru_utime.tv_sec) + 1e-6 * static_cast<double>(usage.ru_utime.tv_usec);
    r.sys = static_cast<double>(usage.ru_stime.tv_sec) + 1e-6 * static_cast<double>(usage.ru_stime.tv_usec);
    r.fautes = static_cast<double>(usage.ru_minflt);
    long taille = 0, pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld %ld", &taille, &pages) != 2) pages = 0;
      std::fclose(statm);
    }
    r.residente = static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE));
    return r;
  }
};

// What the instances of one module have cost so far.
struct Cumul {
  double user = 0.0, sys = 0.0, fautes = 0.0, residente = 0.0, fermeture = 0.0;

  void Ajoute(const Releve& avant, const Releve& apres) {
    user += apres.user - avant.user;
    sys += apres.sys - avant.sys;
    fautes += apres.fautes - avant.fautes;
    residente += apres.residente - avant.residente;
  }
  void Rapporte(benchmark::State& state, const std::string& prefixe, double n) const {
    state.counters[prefixe + "cpu ms"] = (user + sys) * 1e3 / n;
    state.counters[prefixe + "user ms"] = user * 1e3 / n;
    state.counters[prefixe + "sys ms"] = sys * 1e3 / n;
    state.counters[prefixe + "faults"] = fautes / n;
    state.counters[prefixe + "RSS MB"] = residente / kMo / n;
    state.counters[prefixe + "close ms"] = fermeture * 1e3 / n;
  }
};

// One module's instances, opened the way a host opens them and kept open.
class Instances {
 public:
  Instances(std::string fichier, float frequence) : fichier_(std::move(fichier)), frequence_(frequence) {}

  // One instance; its cost goes to the sum when mesure is set. False when the module made none.
  bool Ouvre(bool mesure) {
    const Releve avant = Releve::Maintenant();
    std::string erreur;
    auto module = PluginModule::load(fichier_, erreur);
    if (!module) return false;
    module->setTransport(frequence_, kHostBlock, 120.0);
    module->dispatch(EffectOpcode::SetSampleRate, 0, 0, nullptr, frequence_);
    module->dispatch(EffectOpcode::SetBlockSize, 0, kHostBlock);
    module->dispatch(EffectOpcode::MainsChanged, 0, 1);
    const Releve apres = Releve::Maintenant();
    if (mesure) cumul_.Ajoute(avant, apres);
    ouvertes_.push_back(std::move(module));
    dernier_ = (apres.user - avant.user) + (apres.sys - avant.sys);
    return true;
  }

  // Closes every instance but the first, the one already open before the measured ones.
  void FermeLesSuivantes() {
    const Releve avant = Releve::Maintenant();
    while (ouvertes_.size() > 1) {
      ouvertes_.back()->dispatch(EffectOpcode::MainsChanged, 0, 0);
      ouvertes_.pop_back();
    }
    const Releve apres = Releve::Maintenant();
    cumul_.fermeture += (apres.user - avant.user) + (apres.sys - avant.sys);
  }

  const Cumul& cumul() const { return cumul_; }
  double dernier() const { return dernier_; }  // CPU s of the last instance

 private:
  std::string fichier_;
  double frequence_;
  std::vector<std::unique_ptr<PluginModule>> ouvertes_;
  Cumul cumul_;
  double dernier_ = 0.0;
};

// What a case measured, handed from the process that measured it.
struct Resultats {
  bool ouvertes = false;  // every module made every instance
  bool avecPair = false;
  double cpuParInstance[kInstances] = {};  // ours, s
  Cumul notres;
  Cumul pair;
};

Resultats Mesure(float frequence) {
  const TemporaryDataFolder data;
  // Installed as the installation places it: the first instance imports it.
  const std::filesystem::path autoload = data.path() / "autoload";
  std::filesystem::create_directories(autoload);
  std::filesystem::copy_file(KORVANA_FACTORY_BANK_FILE, autoload / "Factory.korbank2");
  // The peer keeps its settings and presets in the user's folders: scratch ones here.
  const std::filesystem::path config = data.path() / "config", partage = data.path() / "share";
  std::filesystem::create_directories(config);
  std::filesystem::create_directories(partage);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_DATA_HOME", partage.c_str(), 1);

  Resultats r;
  r.avecPair = std::filesystem::exists(kPeerFile);
  Instances notres(KORVANA_PLUGIN_FILE, frequence);
  Instances pair(kPeerFile, frequence);
  if (!notres.Ouvre(false) || (r.avecPair && !pair.Ouvre(false))) return r;
  for (double& cpu : r.cpuParInstance) {
    if (!notres.Ouvre(true) || (r.avecPair && !pair.Ouvre(true))) return r;
    cpu = notres.dernier();
  }
  notres.FermeLesSuivantes();
  pair.FermeLesSuivantes();
  r.ouvertes = true;
  r.notres = notres.cumul();
  r.pair = pair.cumul();
  return r;
}

// The case in a process of its own, forked before anything of it is loaded: its instances find
// the fresh memory a host's do, never what an earlier case freed.
Resultats MesureDansUnProcessusNeuf(float frequence) {
  Resultats r;
  int tube[2];
  if (pipe(tube) != 0) return r;
  const pid_t enfant = fork();
  if (enfant == 0) {
    close(tube[0]);
    const Resultats mesure = Mesure(frequence);
    const bool ecrit = write(tube[1], &mesure, sizeof mesure) == static_cast<ssize_t>(sizeof mesure);
    _exit(ecrit ? 0 : 1);
  }
  close(tube[1]);
  size_t lus = 0;
  auto* octets = reinterpret_cast<char*>(&r);
  while (enfant > 0 && lus < sizeof r) {
    const ssize_t n = read(tube[0], octets + lus, sizeof r - lus);
    if (n <= 0) break;
    lus += static_cast<size_t>(n);
  }
  close(tube[0]);
  if (enfant > 0) waitpid(enfant, nullptr, 0);
  if (lus < sizeof r) r = Resultats{};
  return r;
}

void BM_InstanceSuivante(benchmark::State& state) {
  const Resultats r = MesureDansUnProcessusNeuf(static_cast<float>(state.range(0)));
  if (!r.ouvertes) {
    state.SkipWithError("a plug-in module made no instance");
    return;
  }
  int i = 0;
  for (auto _ : state) state.SetIterationTime(r.cpuParInstance[i++]);
  const auto n = static_cast<double>(kInstances);
  r.notres.Rapporte(state, "", n);
  if (r.avecPair) {
    r.pair.Rapporte(state, "peer ", n);
    const double cpuPair = r.pair.user + r.pair.sys;
    if (cpuPair > 0.0) state.counters["x peer"] = (r.notres.user + r.notres.sys) / cpuPair;
    state.SetLabel("peer: amsynth");
  } else {
    state.SetLabel("peer not installed");
  }
}

BENCHMARK(BM_InstanceSuivante)
    ->Arg(44100)
    ->Arg(192000)
    ->ArgName("fs")
    ->Iterations(kInstances)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
