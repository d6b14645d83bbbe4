// The oscillator's, the ring modulator's and the filter's outputs against recordings kept in
// tests/engine/references: scenes that walk their waveforms, modulations, sync, restarts and
// filter types, compared sample for sample (every kPas-th sample is kept). The inner loops may be
// rewritten for speed, but what comes out may not move by more than -100 dB of full scale.
//
// KORVANA_ECRIRE_REFERENCES=1 writes the recordings from the code as it stands instead of
// comparing, for a change that is meant to alter the sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/CFiltrage.h"
#include "engine/COscillateur.h"
#include "engine/CRingMod.h"
#include "engine/CTablesPartagees.h"
#include "support/BancOscillateur.h"
#include "support/SourceBloc.h"

namespace sorties_reference_test {

constexpr int64_t kBloc = Moteur::kTailleBloc;
constexpr int64_t kHistorique = 12;
constexpr size_t kPas = 8;           // one sample of every kPas is kept
constexpr double kEcartMax = 1e-5;   // -100 dB of full scale
constexpr double kDeuxPi = 2.0 * std::numbers::pi;

using Signal = std::function<float(int64_t)>;  // value at an absolute sample index

Signal Sinus(double frequence, double amplitude, float fs) {
  return [=](int64_t n) { return static_cast<float>(amplitude * std::sin(kDeuxPi * frequence * n / fs)); };
}

// A plain saw from a phase counter, so that its values are the same on every machine.
Signal Dent(double frequence, double amplitude, float fs) {
  return [=](int64_t n) {
    const double cycles = frequence * static_cast<double>(n) / fs;
    return static_cast<float>(amplitude * (2.0 * (cycles - std::floor(cycles)) - 1.0));
  };
}

// White noise from a linear congruential generator, reproducible anywhere.
Signal Bruit(double amplitude, uint32_t graine) {
  return [=](int64_t n) {
    uint32_t x = graine + static_cast<uint32_t>(n) * 2654435761u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<float>(amplitude * (static_cast<double>(x) / 2147483648.0 - 1.0));
  };
}

// A source block that carries a signal, history included, block after block.
struct Source {
  explicit Source(Signal s, bool controle = false) : signal(std::move(s)), bloc(controle) {}
  void Remplit(int64_t numeroBloc) {
    float* donnees = bloc.Bloc();
    for (int64_t j = -kHistorique; j < kBloc; ++j) donnees[j] = signal(numeroBloc * kBloc + j);
  }
  Signal signal;
  SourceBloc bloc;
};

// Runs `blocs` blocks (`bloc` renders block b) and records the outputs, interleaved block by
// block, thinned to one sample of every kPas.
std::vector<float> Enregistre(int64_t blocs, const std::vector<const BufferAudio*>& sorties,
                              const std::function<void(int64_t)>& bloc) {
  std::vector<float> valeurs;
  for (int64_t b = 0; b < blocs; ++b) {
    bloc(b);
    for (const BufferAudio* s : sorties) valeurs.insert(valeurs.end(), s->Donnees, s->Donnees + kBloc);
  }
  std::vector<float> r;
  for (size_t i = 0; i < valeurs.size(); i += kPas) r.push_back(valeurs[i]);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Oscillator scenes

// The drift left at the engine's smoothing and the given amount.
struct Oscillateur : BancOscillateur {
  Oscillateur(float frequence, int64_t nbVoix, int64_t graine, float derive = 0.0f)
      : BancOscillateur(frequence, nbVoix, graine) {
    p.LissageDerive = 2e-6f;
    p.Derive = derive;
    osc.Parametrage(&p, COscillateur::kCodeDerive);
  }
};

// Three voices of every waveform, a note change, a voice stopped and restarted.
std::vector<float> OscillateurFormes(float fs) {
  Oscillateur o(fs, 3, 1);
  std::vector<const BufferAudio*> sorties;
  for (int64_t v = 0; v < 3; ++v) {
    const auto s = o.Branche(v);
    sorties.insert(sorties.end(), s.begin(), s.end());
  }
  o.Note(0, 110.0f, 0.5f);
  o.Note(1, 440.5f, 0.3f);
  o.Note(2, 1234.0f, 0.7f);
  for (int64_t v = 0; v < 3; ++v) o.Etat(v, Moteur::kVoixActive);
  return Enregistre(120, sorties, [&](int64_t b) {
    if (b == 50) o.Note(1, 660.0f, 0.6f);
    if (b == 80) o.Etat(2, Moteur::kVoixInactive);
    if (b == 90) o.Etat(2, Moteur::kVoixActive);
    o.osc.Synthese();
  });
}

// FM at audio rate on two inputs (one shared by the voices), a pulse-width input at control rate.
std::vector<float> OscillateurFmAudio() {
  constexpr float fs = 44100.0f;
  Oscillateur o(fs, 2, 2);
  o.Profondeurs(0.4f, 0.2f, 0.0f, 0.0f, 0.3f);
  Source fm1a(Sinus(331.0, 0.5, fs)), fm1b(Sinus(77.0, 0.8, fs)), fm2(Dent(97.0, 0.3, fs));
  Source pwm(Sinus(3.0, 0.5, fs), true);
  fm2.bloc.descripteur.Commun = 1;
  o.osc.SetAdrBufferInput(COscillateur::kEntreeFm1, &fm1a.bloc.descripteur, 0);
  o.osc.SetAdrBufferInput(COscillateur::kEntreeFm1, &fm1b.bloc.descripteur, 1);
  o.osc.SetAdrBufferInput(COscillateur::kEntreeFm1 + 1, &fm2.bloc.descripteur, 0);
  o.osc.SetAdrBufferInput(COscillateur::kEntreeFm1 + 1, &fm2.bloc.descripteur, 1);
  o.osc.SetAdrBufferInput(COscillateur::kEntreePwm, &pwm.bloc.descripteur, 0);
  auto sorties = o.Branche(0);
  const auto voix1 = o.Branche(1);
  sorties.insert(sorties.end(), voix1.begin(), voix1.end());
  o.Note(0, 220.0f, 0.4f);
  o.Note(1, 500.0f, 0.5f);
  o.Etat(0, Moteur::kVoixActive);
  o.Etat(1, Moteur::kVoixActive);
  return Enregistre(150, sorties, [&](int64_t b) {
    for (Source* s : {&fm1a, &fm1b, &fm2, &pwm}) s->Remplit(b);
    o.osc.Synthese();
  });
}

// FM at audio rate on voices whose sine alone is connected: a note change, a pulse-width input
// gliding, a voice stopped and restarted, and another output connected for a while.
std::vector<float> OscillateurFmAudioSinus() {
  constexpr float fs = 44100.0f;
  Oscillateur o(fs, 2, 3);
  o.Profondeurs(0.3f, 0.25f, 0.0f, 0.0f, 0.4f);
  Source fm1(Sinus(293.0, 0.6, fs)), fm2(Dent(61.0, 0.4, fs));
  Source pwm(Sinus(7.0, 0.5, fs), true);
  for (int64_t v = 0; v < 2; ++v) {
    o.osc.SetAdrBufferInput(COscillateur::kEntreeFm1, &fm1.bloc.descripteur, v);
    o.osc.SetAdrBufferInput(COscillateur::kEntreeFm1 + 1, &fm2.bloc.descripteur, v);
  }
  o.osc.SetAdrBufferInput(COscillateur::kEntreePwm, &pwm.bloc.descripteur, 1);
  const std::vector<const BufferAudio*> sorties = {o.osc.GetAdrOutput(COscillateur::kSortieSinus, 0),
                                                   o.osc.GetAdrOutput(COscillateur::kSortieSinus, 1)};
  o.Note(0, 180.0f, 0.4f);
  o.Note(1, 730.0f, 0.5f);
  o.Etat(0, Moteur::kVoixActive);
  o.Etat(1, Moteur::kVoixActive);
  return Enregistre(150, sorties, [&](int64_t b) {
    if (b == 40) o.Note(0, 250.0f, 0.6f);
    if (b == 60) o.Etat(1, Moteur::kVoixInactive);
    if (b == 70) o.Etat(1, Moteur::kVoixActive);
    if (b == 90) o.osc.GetAdrOutput(COscillateur::kSortieScie, 0);
    if (b == 120) o.osc.LibereAdrOutput(COscillateur::kSortieScie, 0);
    for (Source* s : {&fm1, &fm2, &pwm}) s->Remplit(b);
    o.osc.Synthese();
  });
}

// FM at block rate: a value that moves once per block, and is 0 for a while.
std::vector<float> OscillateurFmBloc() {
  constexpr float fs = 44100.0f;
  Oscillateur o(fs, 1, 3);
  o.Profondeurs(0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
  Source fm([](int64_t n) { return n / kBloc >= 60 && n / kBloc < 80 ? 0.0f : 0.2f * std::sin(0.05f * (n / kBloc)); },
            true);
  o.osc.SetAdrBufferInput(COscillateur::kEntreeFm1 + 2, &fm.bloc.descripteur, 0);
  const auto sorties = o.Branche(0);
  o.Note(0, 300.0f, 0.5f);
  o.Etat(0, Moteur::kVoixActive);
  return Enregistre(150, sorties, [&](int64_t b) {
    fm.Remplit(b);
    o.osc.Synthese();
  });
}

// Hard sync in both modes, one slave also under audio-rate FM.
std::vector<float> OscillateurSynchro() {
  constexpr float fs = 44100.0f;
  Oscillateur maitre(fs, 1, 4), esclaves(fs, 2, 5);
  BufferAudio* tops = maitre.osc.GetAdrOutput(COscillateur::kSortieSynchro, 0);
  esclaves.osc.SetAdrBufferInput(COscillateur::kEntreeSynchro, tops, 0);
  esclaves.osc.SetAdrBufferInput(COscillateur::kEntreeSynchro, tops, 1);
  esclaves.Profondeurs(0.3f, 0.0f, 0.0f, 0.0f, 0.0f);
  Source fm(Sinus(151.0, 0.4, fs));
  esclaves.osc.SetAdrBufferInput(COscillateur::kEntreeFm1, &fm.bloc.descripteur, 1);
  auto sorties = esclaves.Branche(0);
  const auto voix1 = esclaves.Branche(1);
  sorties.insert(sorties.end(), voix1.begin(), voix1.end());
  maitre.Note(0, 100.0f, 0.5f);
  maitre.Etat(0, Moteur::kVoixActive);
  esclaves.Note(0, 237.0f, 0.5f, 1);
  esclaves.Note(1, 90.0f, 0.3f, 2);
  esclaves.Etat(0, Moteur::kVoixActive);
  esclaves.Etat(1, Moteur::kVoixActive);
  return Enregistre(150, sorties, [&](int64_t b) {
    fm.Remplit(b);
    esclaves.osc.Synthese();  // reads the master's previous block, as in the engine's order
    maitre.osc.Synthese();
  });
}

// Low-frequency mode: slow and fast cycles, a width change, audio-rate FM on one voice.
std::vector<float> OscillateurBasseFrequence() {
  constexpr float fs = 44100.0f;
  Oscillateur o(fs, 2, 6);
  o.p.BasseFrequence = 1;
  o.osc.Parametrage(&o.p, COscillateur::kCodeBasseFrequence);
  o.Profondeurs(0.2f, 0.0f, 0.0f, 0.0f, 0.0f);
  Source fm(Sinus(13.0, 0.5, fs));
  o.osc.SetAdrBufferInput(COscillateur::kEntreeFm1, &fm.bloc.descripteur, 1);
  auto sorties = o.Branche(0);
  const auto voix1 = o.Branche(1);
  sorties.insert(sorties.end(), voix1.begin(), voix1.end());
  o.Note(0, 7.0f, 0.3f);
  o.Note(1, 45.0f, 0.5f);
  o.Etat(0, Moteur::kVoixActive);
  o.Etat(1, Moteur::kVoixActive);
  return Enregistre(200, sorties, [&](int64_t b) {
    if (b == 100) o.Note(0, 7.0f, 0.6f);
    fm.Remplit(b);
    o.osc.Synthese();
  });
}

// The drift and the jitter at work, as the engine sets them.
std::vector<float> OscillateurDerive() {
  Oscillateur o(44100.0f, 1, 1, 0.05f);
  const auto sorties = o.Branche(0);
  o.Note(0, 65.0f, 0.5f);
  o.Etat(0, Moteur::kVoixActive);
  return Enregistre(150, sorties, [&](int64_t b) {
    o.osc.Synthese();
  });
}

// ---------------------------------------------------------------------------------------------
// Ring modulator

std::vector<float> RingMod() {
  constexpr float fs = 44100.0f;
  ParamRingMod p;
  p.TailleBloc = kBloc;
  p.TailleHistorique = kHistorique;
  p.NbVoix = 3;
  CRingMod ring;
  EXPECT_EQ(ring.Init(&p, CRingMod::kModeInit, fs), 0);
  Source a0(Sinus(15000.0, 1.0, fs)), b0(Sinus(17000.0, 1.0, fs));
  Source a1(Dent(220.0, 0.8, fs)), b1(Bruit(0.5, 7));
  Source a2(Sinus(1000.0, 0.6, fs));
  ring.SetAdrBufferInput(CRingMod::kEntree1, &a0.bloc.descripteur, 0);
  ring.SetAdrBufferInput(CRingMod::kEntree2, &b0.bloc.descripteur, 0);
  ring.SetAdrBufferInput(CRingMod::kEntree1, &a1.bloc.descripteur, 1);
  ring.SetAdrBufferInput(CRingMod::kEntree2, &b1.bloc.descripteur, 1);
  ring.SetAdrBufferInput(CRingMod::kEntree1, &a2.bloc.descripteur, 2);
  const std::vector<const BufferAudio*> sorties = {ring.GetAdrOutput(0), ring.GetAdrOutput(1), ring.GetAdrOutput(2)};
  auto etat = [&](int64_t voix, int64_t e) {
    p.NumVoix = voix;
    p.EtatVoix = e;
    ring.Parametrage(&p, CRingMod::kCodeEtatVoix);
  };
  auto niveaux = [&](float g1, float g2, bool hq) {
    p.NiveauEntree1 = g1;
    p.NiveauEntree2 = g2;
    p.HauteQualite = hq ? 1 : 0;
    ring.Parametrage(&p, CRingMod::kCodeNiveaux);
  };
  for (int64_t v = 0; v < 3; ++v) etat(v, Moteur::kVoixActive);
  niveaux(0.8f, 0.7f, true);
  return Enregistre(160, sorties, [&](int64_t b) {
    if (b == 60) niveaux(0.8f, 0.7f, false);
    if (b == 90) niveaux(1.0f, 1.0f, true);
    if (b == 120) etat(0, Moteur::kVoixInactive);
    if (b == 130) etat(0, Moteur::kVoixActive);
    for (Source* s : {&a0, &b0, &a1, &b1, &a2}) s->Remplit(b);
    ring.GestionRingMod();
  });
}

// ---------------------------------------------------------------------------------------------
// Filter

struct CasFiltre {
  int64_t type;
  float coupure;
  float resonance;
  float notch;
};

struct Filtre {
  Filtre(float frequence, int64_t nbVoix, const CTablesPartagees& tables) : fs(frequence) {
    p.NbVoix = nbVoix;
    p.TailleBloc = kBloc;
    p.TailleHistorique = kHistorique;
    p.TablePuissance512 = {tables.Exp512, CTablesPartagees::kTailleExp, CTablesPartagees::kExpMin,
                           CTablesPartagees::kExpMax};
    p.TableTan = {tables.Tangente, CTablesPartagees::kTailleTangente, 0.0f, std::numbers::pi_v<float> / 2.0f};
    EXPECT_EQ(filtre.Init(&p, 3, fs), 0);
    p.Niveau1 = 1.0f;
    filtre.Parametrage(&p, CFiltrage::kCodeNiveauxAudio);
    p.LissageDerive = 2e-6f;
    p.Derive = 0.0f;
    filtre.Parametrage(&p, CFiltrage::kCodeDerive);
  }
  void Joue(int64_t voix, const CasFiltre& c) {
    p.NumVoix = voix;
    p.EtatVoix = Moteur::kVoixActive;
    filtre.Parametrage(&p, CFiltrage::kCodeEtatVoix);
    p.TypeFiltre = c.type;
    p.Frequence = c.coupure;
    p.Resonance = c.resonance;
    p.RapportNotch = c.notch;
    p.Gain = 0.0f;
    filtre.Parametrage(&p, CFiltrage::kCodeVoix);
  }
  void NiveauxFm(float n1, float n2) {
    p.Niveau1 = n1;
    p.Niveau2 = n2;
    p.Niveau3 = 0.0f;
    filtre.Parametrage(&p, CFiltrage::kCodeNiveauxFm);
  }
  float fs;
  ParamFiltrage p;
  CFiltrage filtre;
};

// Every type, one voice per type, fed noise; the ladder also self-oscillating from silence.
std::vector<float> FiltreTypes(float fs) {
  CTablesPartagees tables;
  EXPECT_EQ(tables.Init(), 0);
  const CasFiltre cas[] = {
      {CFiltrage::kPasseHaut, 800.0f, 2.0f, 1.0f}, {CFiltrage::kPasseBas, 1200.0f, 3.0f, 1.0f},
      {CFiltrage::kPasseBande, 2000.0f, 4.0f, 1.0f}, {CFiltrage::kNotch, 1500.0f, 1.0f, 1.5f},
      {CFiltrage::kEchelle, 900.0f, 15.0f, 1.0f},  {CFiltrage::kEchelle, 600.0f, 20.0f, 1.0f},
  };
  constexpr int64_t kNbCas = std::size(cas);
  Filtre f(fs, kNbCas, tables);
  std::vector<std::unique_ptr<Source>> sources;
  std::vector<const BufferAudio*> sorties;
  for (int64_t v = 0; v < kNbCas; ++v) {
    const bool silence = cas[v].resonance >= 20.0f;
    sources.push_back(std::make_unique<Source>(silence ? Signal([](int64_t) { return 0.0f; })
                                                       : Bruit(0.5, static_cast<uint32_t>(v + 1))));
    f.filtre.SetAdrBufferInput(CFiltrage::kNbEntreesFm, &sources.back()->bloc.descripteur, v);
    sorties.push_back(f.filtre.GetAdrOutput(0, v));
    f.Joue(v, cas[v]);
  }
  return Enregistre(100, sorties, [&](int64_t b) {
    for (auto& s : sources) s->Remplit(b);
    f.filtre.Filtrage();
  });
}

// Cutoff modulation at audio rate and at block rate, on the ladder and a second-order low-pass.
std::vector<float> FiltreFm() {
  constexpr float fs = 44100.0f;
  CTablesPartagees tables;
  EXPECT_EQ(tables.Init(), 0);
  Filtre f(fs, 4, tables);
  f.NiveauxFm(0.5f, 0.3f);
  Source entree(Dent(110.0, 0.7, fs));
  entree.bloc.descripteur.Commun = 1;
  Source audio(Sinus(190.0, 0.4, fs));
  Source lente([](int64_t n) { return 0.3f * std::sin(0.07f * (n / kBloc)); }, true);
  const CasFiltre cas[] = {
      {CFiltrage::kEchelle, 700.0f, 12.0f, 1.0f}, {CFiltrage::kEchelle, 1500.0f, 6.0f, 1.0f},
      {CFiltrage::kPasseBas, 1000.0f, 2.0f, 1.0f}, {CFiltrage::kPasseBas, 3000.0f, 1.0f, 1.0f},
  };
  std::vector<const BufferAudio*> sorties;
  for (int64_t v = 0; v < 4; ++v) {
    f.filtre.SetAdrBufferInput(CFiltrage::kNbEntreesFm, &entree.bloc.descripteur, v);
    // Voices 0 and 2 at audio rate, 1 and 3 at block rate.
    f.filtre.SetAdrBufferInput(v % 2 == 0 ? 0 : 1, v % 2 == 0 ? &audio.bloc.descripteur : &lente.bloc.descripteur, v);
    sorties.push_back(f.filtre.GetAdrOutput(0, v));
    f.Joue(v, cas[v]);
  }
  return Enregistre(150, sorties, [&](int64_t b) {
    for (Source* s : {&entree, &audio, &lente}) s->Remplit(b);
    f.filtre.Filtrage();
  });
}

// ---------------------------------------------------------------------------------------------

struct Scene {
  const char* nom;
  std::vector<float> (*rend)();
};

const Scene kScenes[] = {
    {"oscillateur_formes_44100", [] { return OscillateurFormes(44100.0f); }},
    {"oscillateur_formes_48000", [] { return OscillateurFormes(48000.0f); }},
    {"oscillateur_formes_96000", [] { return OscillateurFormes(96000.0f); }},
    {"oscillateur_fm_audio", OscillateurFmAudio},
    {"oscillateur_fm_audio_sinus", OscillateurFmAudioSinus},
    {"oscillateur_fm_bloc", OscillateurFmBloc},
    {"oscillateur_synchro", OscillateurSynchro},
    {"oscillateur_basse_frequence", OscillateurBasseFrequence},
    {"oscillateur_derive", OscillateurDerive},
    {"ringmod", RingMod},
    {"filtre_types_44100", [] { return FiltreTypes(44100.0f); }},
    {"filtre_types_96000", [] { return FiltreTypes(96000.0f); }},
    {"filtre_fm", FiltreFm},
};

std::filesystem::path Fichier(const char* nom) {
  return std::filesystem::path(KORVANA_SOURCE_DIR) / "tests" / "engine" / "references" / (std::string(nom) + ".f32");
}

// Raw little-endian 32-bit floats.
std::vector<float> Lit(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::vector<float> r;
  float x = 0.0f;
  while (f.read(reinterpret_cast<char*>(&x), sizeof x)) r.push_back(x);
  return r;
}

void Ecrit(const std::filesystem::path& chemin, const std::vector<float>& valeurs) {
  std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(valeurs.data()), static_cast<std::streamsize>(valeurs.size() * sizeof(float)));
}

class SortiesReference : public ::testing::TestWithParam<Scene> {};

TEST_P(SortiesReference, RestentA100dBDeLEnregistrement) {
  const Scene& scene = GetParam();
  const std::vector<float> rendu = scene.rend();
  const std::filesystem::path chemin = Fichier(scene.nom);
  if (std::getenv("KORVANA_ECRIRE_REFERENCES")) {
    Ecrit(chemin, rendu);
    GTEST_SKIP() << "written " << chemin;
  }
  const std::vector<float> reference = Lit(chemin);
  ASSERT_EQ(rendu.size(), reference.size()) << chemin;
  double pire = 0.0;
  size_t ou = 0;
  for (size_t i = 0; i < rendu.size(); ++i) {
    const double ecart = std::fabs(static_cast<double>(rendu[i]) - reference[i]);
    if (!(ecart <= pire)) {
      pire = ecart;
      ou = i;
    }
  }
  EXPECT_LE(pire, kEcartMax) << "at kept sample " << ou << ": " << rendu[ou] << " instead of " << reference[ou];
  // The scenes must have something to compare.
  EXPECT_GT(*std::max_element(reference.begin(), reference.end()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SortiesReference, ::testing::ValuesIn(kScenes),
                         [](const auto& cas) { return std::string(cas.param.nom); });

}  // namespace sorties_reference_test
