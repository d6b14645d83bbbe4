// What one more instance of the plug-in costs as a host opens it while a first one is open (so the
// objects the instances share already exist), at 44.1 kHz or at 192 kHz (state.range(0)): the
// module's VST entry, open, sample rate, block size of 512 and resume, the start preset read from a
// data folder whose autoload folder held the factory bank. Every instance stays open until the
// last one is made, as in a host opening a project, and each case runs in a process of its own,
// so every instance takes fresh memory; one iteration is one instance. When the peer's VST build
// is installed, its instances are opened the same way in a process of their own, one after each
// of ours, and their figures come beside ours:
//   cpu ms, user ms, sys ms  the process's CPU time per instance (all its threads), and its parts
//   faults                   minor page faults per instance
//   RSS MB                   growth of the resident memory per instance
//   close ms                 CPU time of closing one instance (mains off, close), all at the end
//   first-blocks ...         the last instance's first seconds on the host's audio thread, a
//                            chord held from the first block: its page faults in all
//                            (first-blocks faults), the most in one block (.. worst faults) and
//                            the slowest block's CPU time over its duration (.. worst-block)
//   peer ...                 the same for the peer; "x peer" is cpu ms over peer cpu ms
// The iteration time is our CPU time per instance.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/support/TemporaryDataFolder.h"
#include "tools/vsthost/PluginModule.h"

namespace {

constexpr int kInstances = 16;
constexpr VstInt32 kHostBlock = 512;
constexpr double kFirstSeconds = 2.0;
constexpr int kChord[] = {48, 52, 55, 59, 62, 65, 69, 72};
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

// What the audio thread met in an instance's first blocks.
struct PremiersBlocs {
  double fautes = 0.0;
  double pireFautes = 0.0;
  double pireBloc = 0.0;  // CPU time over the block's duration

  void Rapporte(benchmark::State& state, const std::string& prefixe) const {
    state.counters[prefixe + "first-blocks faults"] = fautes;
    state.counters[prefixe + "first-blocks worst faults"] = pireFautes;
    state.counters[prefixe + "first-blocks worst-block"] = pireBloc;
  }
};

// The calling thread's CPU time in s and minor page faults so far.
double CpuDuFil(long* fautes) {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  *fautes = usage.ru_minflt;
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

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

  // The last instance's first blocks as a host's audio thread renders them, the chord held.
  PremiersBlocs JoueLaDerniere() {
    PremiersBlocs r;
    PluginModule& module = *ouvertes_.back();
    module.dispatch(EffectOpcode::StartProcess);
    VstMidiEvent notes[std::size(kChord)] = {};
    VstEvent* pointeurs[std::size(kChord)] = {};
    for (size_t i = 0; i < std::size(kChord); ++i) {
      notes[i].type = kVstMidiType;
      notes[i].byteSize = sizeof(VstMidiEvent);
      notes[i].midiData[0] = static_cast<char>(0x90);
      notes[i].midiData[1] = static_cast<char>(kChord[i]);
      notes[i].midiData[2] = 100;
      pointeurs[i] = reinterpret_cast<VstEvent*>(&notes[i]);
    }
    struct {
      VstInt32 numEvents;
      VstIntPtr reserved;
      VstEvent* events[std::size(kChord)];
    } liste{static_cast<VstInt32>(std::size(kChord)), 0, {}};
    std::copy(std::begin(pointeurs), std::end(pointeurs), liste.events);
    module.dispatch(EffectOpcode::ProcessEvents, 0, 0, &liste);
    std::vector<float> gauche(kHostBlock), droite(kHostBlock), entree(kHostBlock);
    float* sorties[] = {gauche.data(), droite.data()};
    float* entrees[] = {entree.data(), entree.data()};
    const double dureeBloc = kHostBlock / frequence_;
    for (int bloc = 0; bloc < static_cast<int>(kFirstSeconds / dureeBloc); ++bloc) {
      long avant = 0, apres = 0;
      const double debut = CpuDuFil(&avant);
      module.effect()->processReplacing(module.effect(), entrees, sorties, kHostBlock);
      const double fin = CpuDuFil(&apres);
      module.advanceTransport(kHostBlock);
      r.fautes += static_cast<double>(apres - avant);
      r.pireFautes = std::max(r.pireFautes, static_cast<double>(apres - avant));
      r.pireBloc = std::max(r.pireBloc, (fin - debut) / dureeBloc);
    }
    return r;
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

// What the measured instances of one module cost.
struct Resultats {
  bool ouvertes = false;  // the module made every instance
  Cumul cumul;
  PremiersBlocs premiers;
};

// One module measured in a process of its own, forked before anything of it is loaded, so that its
// instances find the fresh memory a host's do, never what another case or the other module freed.
// The process opens one instance at a time at the word of this one, so that two modules measured
// in turn meet the same load.
class ProcessusDeMesure {
 public:
  ProcessusDeMesure(const char* fichier, float frequence) {
    int ordres[2], reponses[2];
    if (pipe(ordres) != 0) return;
    if (pipe(reponses) != 0) {
      close(ordres[0]);
      close(ordres[1]);
      return;
    }
    enfant_ = fork();
    if (enfant_ == 0) {
      close(ordres[1]);
      close(reponses[0]);
      Sert(fichier, frequence, ordres[0], reponses[1]);
      _exit(0);
    }
    close(ordres[0]);
    close(reponses[1]);
    ordres_ = ordres[1];
    reponses_ = reponses[0];
  }
  ~ProcessusDeMesure() {
    if (ordres_ >= 0) close(ordres_);
    if (reponses_ >= 0) close(reponses_);
    if (enfant_ > 0) waitpid(enfant_, nullptr, 0);
  }
  ProcessusDeMesure(const ProcessusDeMesure&) = delete;
  ProcessusDeMesure& operator=(const ProcessusDeMesure&) = delete;

  // The first instance, not measured; then one measured instance a call, whose CPU time in s it
  // returns. Negative when none came.
  double Ouvre() {
    double cpu = -1.0;
    return Envoie(kOuvre) && Lit(&cpu, sizeof cpu) ? cpu : -1.0;
  }
  // Closes the measured instances and hands over what they cost.
  Resultats Termine() {
    Resultats r;
    if (!Envoie(kTermine) || !Lit(&r, sizeof r)) r = Resultats{};
    return r;
  }

 private:
  static constexpr char kOuvre = 'o';
  static constexpr char kTermine = 't';

  static bool EcritTout(int fd, const void* donnees, size_t taille) {
    return write(fd, donnees, taille) == static_cast<ssize_t>(taille);
  }
  static bool LitTout(int fd, void* donnees, size_t taille) {
    size_t lus = 0;
    while (lus < taille) {
      const ssize_t n = read(fd, static_cast<char*>(donnees) + lus, taille - lus);
      if (n <= 0) return false;
      lus += static_cast<size_t>(n);
    }
    return true;
  }
  bool Envoie(char ordre) const { return ordres_ >= 0 && EcritTout(ordres_, &ordre, 1); }
  bool Lit(void* donnees, size_t taille) const { return reponses_ >= 0 && LitTout(reponses_, donnees, taille); }

  // The measuring process: a data folder of its own, then instances as they are asked for.
  static void Sert(const char* fichier, float frequence, int ordres, int reponses) {
    const TemporaryDataFolder data;
    // Installed as the installation places it: the first instance imports it.
    // A step that fails ends the process before the first instance: the case then reports that
    // no instance was made.
    const std::filesystem::path autoload = data.path() / "autoload";
    std::error_code echec;
    std::filesystem::create_directories(autoload, echec);
    if (echec || !std::filesystem::copy_file(KORVANA_FACTORY_BANK_FILE, autoload / "Factory.korbank2", echec)) return;
    // The peer keeps its settings and presets in the user's folders: scratch ones here.
    const std::filesystem::path config = data.path() / "config", partage = data.path() / "share";
    std::filesystem::create_directories(config, echec);
    if (!echec) std::filesystem::create_directories(partage, echec);
    if (echec) return;
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DATA_HOME", partage.c_str(), 1);

    Instances instances(fichier, frequence);
    int ouvertes = 0;
    char ordre = 0;
    while (LitTout(ordres, &ordre, 1) && ordre == kOuvre) {
      const bool ok = ouvertes <= kInstances && instances.Ouvre(ouvertes > 0);
      ouvertes += ok ? 1 : 0;
      const double cpu = ok ? instances.dernier() : -1.0;
      if (!EcritTout(reponses, &cpu, sizeof cpu)) return;
    }
    Resultats r;
    r.ouvertes = ouvertes == kInstances + 1;
    if (r.ouvertes) r.premiers = instances.JoueLaDerniere();
    instances.FermeLesSuivantes();
    r.cumul = instances.cumul();
    EcritTout(reponses, &r, sizeof r);
  }

  pid_t enfant_ = -1;
  int ordres_ = -1;
  int reponses_ = -1;
};

void BM_InstanceSuivante(benchmark::State& state) {
  const auto frequence = static_cast<float>(state.range(0));
  ProcessusDeMesure notres(KORVANA_PLUGIN_FILE, frequence);
  std::unique_ptr<ProcessusDeMesure> pair;
  std::error_code absent;
  if (std::filesystem::exists(kPeerFile, absent)) pair = std::make_unique<ProcessusDeMesure>(kPeerFile, frequence);
  if (notres.Ouvre() < 0.0 || (pair && pair->Ouvre() < 0.0)) {
    state.SkipWithError("a plug-in module made no instance");
    return;
  }
  // One of ours, then one of the peer's.
  for (auto _ : state) {
    const double cpu = notres.Ouvre();
    if (cpu < 0.0 || (pair && pair->Ouvre() < 0.0)) {
      state.SkipWithError("a plug-in module made no instance");
      return;
    }
    state.SetIterationTime(cpu);
  }
  const Resultats r = notres.Termine();
  if (!r.ouvertes) {
    state.SkipWithError("the plug-in module made no instance");
    return;
  }
  const auto n = static_cast<double>(kInstances);
  r.cumul.Rapporte(state, "", n);
  r.premiers.Rapporte(state, "");
  if (!pair) {
    state.SetLabel("peer not installed");
    return;
  }
  const Resultats p = pair->Termine();
  if (!p.ouvertes) {
    state.SetLabel("the peer made no instance");
    return;
  }
  p.cumul.Rapporte(state, "peer ", n);
  p.premiers.Rapporte(state, "peer ");
  const double cpuPair = p.cumul.user + p.cumul.sys;
  if (cpuPair > 0.0) state.counters["x peer"] = (r.cumul.user + r.cumul.sys) / cpuPair;
  state.SetLabel("peer: amsynth");
}

BENCHMARK(BM_InstanceSuivante)
    ->Arg(44100)
    ->Arg(192000)
    ->ArgName("fs")
    ->Iterations(kInstances)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
