/*
 * Checks a multi-voice filter against computed responses, against a second instance that must give
 * identical samples, and at the limits of its parameters. Except for the allocation test,
 * everything goes through Banc, which initialises the filter, then binds one source and takes one
 * output per voice. A test activates and tunes a voice, fills the source blocks, calls Filtrage
 * once per block and reads the output block. Expected gains for the second-order types come from
 * Prototype, evaluated at frequencies converted by Prewarp. The output runs ten samples late,
 * which explains many of the indices and repeated passes.
 */
#include "engine/CFiltrage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/CTablesPartagees.h"
#include "support/EchecAllocation.h"
#include "support/SourceBloc.h"

namespace c_filtrage_test {

constexpr int64_t kBloc = Moteur::kTailleBloc;
constexpr int64_t kHistorique = 12;
// Input slots are numbered with the FM inputs first, so the first audio input comes right after
// the last of them.
constexpr int64_t kSlotAudio1 = CFiltrage::kNbEntreesFm;
constexpr int64_t kSlotFm1 = 0;
constexpr double kPi = std::numbers::pi;

double Db(double rapport) { return 20.0 * std::log10(rapport); }

// A filter serving `nbVoix` voices, every voice fed by its own audio source on input 1 at level 1,
// without drift so that measurements are exact.
struct Banc {
  explicit Banc(float frequence = 44100.0f, int64_t nbVoix = 1, const CTablesPartagees* tables = nullptr)
      : fs(frequence) {
    p.NbVoix = nbVoix;
    p.TailleBloc = kBloc;
    p.TailleHistorique = kHistorique;
    // Without tables the parameters keep their default table fields, so the same bench covers the
    // filter both with and without lookup tables. Tables that are passed in must outlive the
    // bench.
    if (tables) {
      p.TablePuissance512 = {tables->Exp512, CTablesPartagees::kTailleExp, CTablesPartagees::kExpMin,
                             CTablesPartagees::kExpMax};
      p.TableTan = {tables->Tangente, CTablesPartagees::kTailleTangente, 0.0f, std::numbers::pi_v<float> / 2.0f};
    }
    EXPECT_EQ(filtre.Init(&p, 3, fs), 0);
    p.Niveau1 = 1.0f;
    filtre.Parametrage(&p, CFiltrage::kCodeNiveauxAudio);
    p.LissageDerive = 2e-6f;
    p.Derive = 0.0f;
    filtre.Parametrage(&p, CFiltrage::kCodeDerive);
    for (int64_t v = 0; v < nbVoix; ++v) {
      // Held by pointer so that each descriptor keeps its address while the vector grows; the
      // filter is given that address once and reads new samples through it on each pass.
      sources.push_back(std::make_unique<SourceBloc>());
      filtre.SetAdrBufferInput(kSlotAudio1, &sources.back()->descripteur, v);
      sorties.push_back(filtre.GetAdrOutput(0, v));
    }
  }

  void Etat(int64_t voix, int64_t etat) {
    p.NumVoix = voix;
    p.EtatVoix = etat;
    filtre.Parametrage(&p, CFiltrage::kCodeEtatVoix);
  }
  // Changes the settings without touching the voice's state, so it can retune a sounding voice or
  // configure one that is still idle. Joue is the version that also activates it.
  void Reglage(int64_t voix, int64_t type, float frequence, float resonance, float notch = 1.0f) {
    p.NumVoix = voix;
    p.TypeFiltre = type;
    p.Frequence = frequence;
    p.Resonance = resonance;
    p.RapportNotch = notch;
    p.Gain = 0.0f;
    filtre.Parametrage(&p, CFiltrage::kCodeVoix);
  }
  void Joue(int64_t voix, int64_t type, float frequence, float resonance, float notch = 1.0f) {
    Etat(voix, Moteur::kVoixActive);
    Reglage(voix, type, frequence, resonance, notch);
  }

  // Renders voice 0 from `entree` (a multiple of the block) and returns its output.
  std::vector<float> Rend(const std::vector<float>& entree) {
    std::vector<float> sortie;
    sortie.reserve(entree.size());
    // A tail shorter than a block is dropped. The filter's state is kept from one call to the
    // next, so consecutive calls render one continuous signal.
    for (size_t debut = 0; debut + kBloc <= entree.size(); debut += kBloc) {
      std::copy_n(entree.begin() + static_cast<long>(debut), kBloc, sources[0]->Bloc());
      filtre.Filtrage();
      sortie.insert(sortie.end(), sorties[0]->Donnees, sorties[0]->Donnees + kBloc);
    }
    return sortie;
  }

  std::vector<float> Sinus(double frequence, double amplitude, double secondes) const {
    // Rounded down to whole blocks, so that Rend drops nothing and output and input have the same
    // length.
    const auto n = static_cast<size_t>(secondes * fs) / kBloc * kBloc;
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i)
      s[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * frequence * static_cast<double>(i) / fs));
    return s;
  }

  // Gain (output amplitude over input amplitude) at `frequence`, measured over one second once
  // the filter has settled for half a second.
  double Gain(double frequence, double amplitude = 0.1) {
    // Half a second to settle plus one second measured needs 1.5 s; the extra 0.1 s covers the
    // rounding to whole blocks. A window of one second holds a whole number of periods for any
    // frequency in whole hertz.
    const std::vector<float> sortie = Rend(Sinus(frequence, amplitude, 1.6));
    const auto debut = static_cast<long>(fs / 2);
    const std::vector<float> mesure(sortie.begin() + debut, sortie.begin() + debut + static_cast<long>(fs));
    return AmplitudeA(mesure, frequence, fs) / amplitude;
  }

  float fs;
  // Shared by every message: a field keeps its last value until it is overwritten, and the code
  // passed to Parametrage decides what the message is about.
  ParamFiltrage p;
  CFiltrage filtre;
  std::vector<std::unique_ptr<SourceBloc>> sources;
  std::vector<BufferAudio*> sorties;
};

// Analog prototype of a second-order type at angular frequency `omega` (rad/s).
std::complex<double> Prototype(int64_t type, double w, double q, double g, double omega) {
  const std::complex<double> s(0.0, omega);
  switch (type) {
    case CFiltrage::kPasseHaut:
      return (s * s / (w * w)) / (1.0 + s / (q * w) + s * s / (w * w));
    case CFiltrage::kPasseBas:
      // At omega = w the first and last terms of the denominator cancel, leaving a gain of q:
      // 0.707 gives -3.01 dB, 4.707 gives +13.5 dB.
      return 1.0 / (1.0 + s / (q * w) + s * s / (w * w));
    case CFiltrage::kPasseBande:
      return (s * w / q) / (w * w + s * w / q + s * s);
    default:
      // The zero sits at g times the cutoff while the poles stay at w, so the gain is g * g at
      // very low frequencies and 1 at very high ones. With g = 1 it is the ordinary symmetric
      // notch.
      return ((g * w) * (g * w) + s * s) / (w * w + g * w * s / q + s * s);
  }
}

// The bilinear map: the analog frequency (rad/s) that a digital frequency in Hz stands for.
double Prewarp(double frequence, double fs) { return 2.0 * fs * std::tan(kPi * frequence / fs); }

TEST(CFiltrage, LowPassIsThreeDecibelsDownAtItsCutoffAtEveryRate) {
  for (float fs : {44100.0f, 48000.0f, 96000.0f}) {
    Banc banc(fs);
    banc.Joue(0, CFiltrage::kPasseBas, 1000.0f, 0.0f);
    EXPECT_NEAR(Db(banc.Gain(1000.0)), -3.01, 0.3) << fs;
  }
}

TEST(CFiltrage, RateChangeWithTheIdlePassKeepsEveryFamilyOnItsCutoff) {
  for (int64_t type : {CFiltrage::kPasseBas, CFiltrage::kEchelle}) {
    Banc banc(44100.0f);
    banc.Joue(0, type, 1000.0f, 0.0f);
    // Fills the voice's memories with signal at the old rate, so that anything surviving the
    // change would have a chance to disturb the measurement.
    banc.Rend(banc.Sinus(500.0, 0.1, 0.1));
    // What the engine does on a rate change: every voice idle for one pass, then the new rate.
    banc.Etat(0, Moteur::kVoixInactive);
    banc.filtre.Filtrage();
    banc.filtre.ChgtFreq(96000.0f);
    // Sinus and Gain compute their tones and their window from this copy, so it has to follow the
    // filter's own rate.
    banc.fs = 96000.0f;
    banc.Joue(0, type, 1000.0f, 0.0f);
    // Four stages at 0.707 multiply to 1/4; with the factor 2 above it the ladder is expected at
    // 0.5, or -6.02 dB.
    const double attendu = type == CFiltrage::kPasseBas ? -3.01 : Db(2.0 / 4.0);  // four stages at -3 dB each
    EXPECT_NEAR(Db(banc.Gain(1000.0)), attendu, 0.3) << type;
  }
}

TEST(CFiltrage, SecondOrderTypesMatchTheirAnalogPrototypes) {
  struct Cas {
    int64_t type;
    float resonance;
    float notch;
    std::vector<double> frequences;
  };
  const Cas cas[] = {
      {CFiltrage::kPasseBas, 1.0f, 1.0f, {100.0, 1000.0, 4000.0}},
      {CFiltrage::kPasseHaut, 0.0f, 1.0f, {100.0, 1000.0, 4000.0}},
      {CFiltrage::kPasseHaut, 2.0f, 1.0f, {300.0, 1000.0, 5000.0}},
      {CFiltrage::kPasseBande, 2.0f, 1.0f, {200.0, 1000.0, 3000.0}},
      {CFiltrage::kNotch, 1.0f, 1.0f, {50.0, 700.0, 1500.0, 15000.0}},
      {CFiltrage::kNotch, 1.0f, 0.25f, {20.0, 250.0, 2000.0, 15000.0}},
      {CFiltrage::kNotch, 1.0f, 4.0f, {100.0, 1000.0, 4000.0}},
  };
  const double fs = 44100.0, coupure = 1000.0;
  CTablesPartagees tables;
  ASSERT_EQ(tables.Init(), 0);
  for (const Cas& c : cas) {
    const bool bande = c.type == CFiltrage::kPasseBande || c.type == CFiltrage::kNotch;
    // The resonance setting maps to q in two ways: a setting of 1 means 1.01 for the band-pass and
    // the notch, but 4.707 for the low-pass and the high-pass.
    const double q = bande ? c.resonance + 0.01 : 4.0 * c.resonance + 0.707;
    for (double f : c.frequences) {
      // A new bench for each frequency, so no ringing from the previous tone enters the
      // measurement.
      Banc banc(static_cast<float>(fs), 1, &tables);
      banc.Joue(0, c.type, static_cast<float>(coupure), c.resonance, c.notch);
      // Both the cutoff and the measured frequency are converted, because the bilinear map bends
      // the whole axis; converting only one would shift the expected curve, most visibly at 15
      // kHz.
      const double attendu = std::abs(Prototype(c.type, Prewarp(coupure, fs), q, c.notch, Prewarp(f, fs)));
      EXPECT_NEAR(Db(banc.Gain(f)), Db(attendu), 0.3) << "type " << c.type << " notch " << c.notch << " at " << f;
    }
  }
}

TEST(CFiltrage, NotchWithItsZeroAtAQuarterPassesOneSixteenthAtLowFrequencies) {
  Banc banc;
  banc.Joue(0, CFiltrage::kNotch, 1000.0f, 1.0f, 0.25f);
  // 5 Hz is far below the zero at 250 Hz, so the gain is practically the limit 0.25 * 0.25 =
  // 0.0625.
  EXPECT_NEAR(banc.Gain(5.0), 1.0 / 16.0, 0.002);
}

TEST(CFiltrage, RaisingTheResonanceToTheTopKicksOnlyAQuietLadder) {
  for (bool fort : {false, true}) {
    Banc banc;
    banc.Joue(0, CFiltrage::kEchelle, 1000.0f, 19.0f);
    // Both inputs last about a tenth of a second; only the level left in the ladder differs when
    // the resonance is raised.
    const std::vector<float> entree = fort ? banc.Sinus(1000.0, 0.5, 0.1) : std::vector<float>(4400, 0.0f);
    banc.Rend(entree);
    EXPECT_EQ(banc.filtre.Echelle(0).Kick(), 0.0f);
    // No pass is rendered between this call and the reading of Kick, so the decision is taken
    // while the setting is applied, from the state Rend left behind.
    banc.Reglage(0, CFiltrage::kEchelle, 1000.0f, 20.0f);
    EXPECT_EQ(banc.filtre.Echelle(0).Kick() > 0.0f, !fort) << (fort ? "loud" : "quiet");
  }
}

TEST(CFiltrage, OutputLagsTheMixedInputByTenSamplesForEveryType) {
  for (int64_t type : {CFiltrage::kPasseHaut, CFiltrage::kPasseBas, CFiltrage::kPasseBande, CFiltrage::kNotch,
                       CFiltrage::kEchelle, int64_t{3}}) {
    Banc banc;
    banc.Joue(0, type, 2000.0f, 1.0f);
    std::vector<float> impulsion(kBloc * 2, 0.0f);
    impulsion[5] = 1.0f;
    const std::vector<float> sortie = banc.Rend(impulsion);
    // The impulse enters at sample 5 and must come out at 15. Exact zeros before it rule out a
    // shorter delay, and the non-zero sample 15 rules out a longer one, so switching type never
    // shifts a voice in time.
    for (size_t i = 0; i < 15; ++i) EXPECT_EQ(sortie[i], 0.0f) << "type " << type << " sample " << i;
    EXPECT_NE(sortie[15], 0.0f) << "type " << type;
  }
}

TEST(CFiltrage, UnknownTypesPassTheInputThrough) {
  Banc banc;
  // Type 3 matches none of the named types. Later tests use it too, whenever they need to see the
  // input itself rather than a filtered version.
  banc.Joue(0, 3, 1000.0f, 1.0f);
  const std::vector<float> entree = banc.Sinus(3000.0, 0.5, 0.01);
  const std::vector<float> sortie = banc.Rend(entree);
  // The first samples come from the empty history and are skipped; after them the copy must be
  // bit-exact.
  for (size_t i = CFiltrage::kAvance; i < sortie.size(); ++i) ASSERT_EQ(sortie[i], entree[i - CFiltrage::kAvance]);
}

TEST(CFiltrage, MixedInputIsClampedAtFive) {
  Banc banc;
  banc.Joue(0, 3, 1000.0f, 1.0f);
  std::vector<float> entree(kBloc * 2, 0.0f);
  entree[0] = 9.0f;
  entree[1] = -7.0f;
  const std::vector<float> sortie = banc.Rend(entree);
  // Input samples 0 and 1 come out at 10 and 11. The pass-through type shows the clamp on its own,
  // with no filter response added.
  EXPECT_EQ(sortie[10], 5.0f);
  EXPECT_EQ(sortie[11], -5.0f);
}

TEST(CFiltrage, CutoffRequestsAreHeldBetweenThirtyHertzAndTheCeiling) {
  struct Cas {
    float demande;
    float tenue;
  };
  // The ceiling of 19845 Hz is 0.45 times the bench's rate of 44100 Hz. A request beyond a limit
  // must give the very same samples as a request for the limit itself, hence the exact comparison.
  for (const Cas& c : {Cas{10.0f, 30.0f}, Cas{30000.0f, 19845.0f}}) {
    for (int64_t type : {CFiltrage::kPasseBas, CFiltrage::kEchelle}) {
      Banc demande, tenue;
      demande.Joue(0, type, c.demande, 0.0f);
      tenue.Joue(0, type, c.tenue, 0.0f);
      const std::vector<float> entree = demande.Sinus(700.0, 0.3, 0.05);
      EXPECT_EQ(demande.Rend(entree), tenue.Rend(entree)) << c.demande << " type " << type;
    }
  }
}

TEST(CFiltrage, FmShiftsTheCutoffByPowersOf512AtBlockAndAudioRate) {
  for (bool controle : {true, false}) {
    for (int64_t type : {CFiltrage::kPasseBas, CFiltrage::kPasseBande, CFiltrage::kEchelle}) {
      SourceBloc fm(controle);
      // 512 is 2 to the 9th, so an input of 1/9 at level 1 multiplies the cutoff by 2: the voice
      // set to 500 Hz must match the one set to 1000 Hz.
      fm.Remplit(static_cast<float>(1.0 / 9.0));  // one octave up
      Banc module, fixe;
      module.filtre.SetAdrBufferInput(kSlotFm1 + 1, &fm.descripteur, 0);
      module.p.Niveau2 = 1.0f;
      module.filtre.Parametrage(&module.p, CFiltrage::kCodeNiveauxFm);
      module.Joue(0, type, 500.0f, 1.0f);
      fixe.Joue(0, type, 1000.0f, 1.0f);
      for (double f : {300.0, 1000.0, 3000.0})
        EXPECT_NEAR(Db(module.Gain(f)), Db(fixe.Gain(f)), 0.05) << "control " << controle << " type " << type << " at " << f;
    }
  }
}
TEST(CFiltrage, FmAtLevelZeroOrUnboundLeavesTheBaseCutoffExact) {
  SourceBloc fm(false);
  fm.Remplit(0.3f);
  Banc sans, niveauNul;
  // The source is bound but no FM level is ever sent; the constructor's Niveau1 = 1 went to the
  // audio inputs only. If it counted at level 1, the 0.3 would raise the cutoff about 6.5 times.
  niveauNul.filtre.SetAdrBufferInput(kSlotFm1, &fm.descripteur, 0);
  sans.Joue(0, CFiltrage::kPasseBas, 1234.0f, 1.0f);
  niveauNul.Joue(0, CFiltrage::kPasseBas, 1234.0f, 1.0f);
  const std::vector<float> entree = sans.Sinus(900.0, 0.3, 0.05);
  EXPECT_EQ(sans.Rend(entree), niveauNul.Rend(entree));
}

TEST(CFiltrage, ChangingTheTypeRestartsOnlyThatVoice) {
  Banc banc(44100.0f, 2), reference(44100.0f, 2);
  for (Banc* b : {&banc, &reference}) {
    b->Joue(0, CFiltrage::kPasseBas, 800.0f, 2.0f);
    b->Joue(1, CFiltrage::kPasseBas, 800.0f, 2.0f);
  }
  const std::vector<float> entree = banc.Sinus(440.0, 0.5, 0.1);
  std::vector<float> voix1, voix1Reference;
  for (size_t debut = 0; debut < entree.size(); debut += kBloc) {
    // From this block on the two benches differ only by the type of voice 0, so any difference in
    // voice 1 would have leaked from its neighbour's restart.
    if (debut == 44 * kBloc) banc.Reglage(0, CFiltrage::kPasseHaut, 800.0f, 2.0f);
    for (Banc* b : {&banc, &reference}) {
      for (auto& source : b->sources) std::copy_n(entree.begin() + static_cast<long>(debut), kBloc, source->Bloc());
      b->filtre.Filtrage();
    }
    voix1.insert(voix1.end(), banc.sorties[1]->Donnees, banc.sorties[1]->Donnees + kBloc);
    voix1Reference.insert(voix1Reference.end(), reference.sorties[1]->Donnees, reference.sorties[1]->Donnees + kBloc);
    if (debut == 44 * kBloc) {
      // The restarted high-pass starts from empty histories: its first output is b0 times the input.
      EXPECT_NE(banc.sorties[0]->Donnees[0], reference.sorties[0]->Donnees[0]);
    }
  }
  EXPECT_EQ(voix1, voix1Reference);
}

// The ladder runs several voices side by side; a voice's output must be the one it gives alone,
// whatever its neighbours do (a loud burst and a NaN among them, other types, a part-filled group),
// block-rate and audio-rate modulated alike.
TEST(CFiltrage, EachLadderVoiceFiltersExactlyAsItWouldAlone) {
  constexpr int64_t kNbVoix = 13;  // nine ladders: a full group of voices, and one more alone
  // Voices 0, 4, 8 and 12 are low-passes, so voice 11 is the ninth and last ladder, the one left
  // alone after the full group. Voice 2 sits in that group with voices 5 and 6, which get the
  // burst and the NaN.
  constexpr int64_t kSuivies[] = {2, 11};
  // Sample n of a voice's FM input, at audio rate or block rate.
  const auto modulation = [](bool audio, int64_t voix, size_t n) {
    return audio ? 0.3f * std::sin(0.01f * static_cast<float>(n) * static_cast<float>(1 + voix))
                 : 0.2f * std::sin(0.05f * static_cast<float>(n / kBloc));
  };
  // v is the voice's index in the bench and voix the one whose settings it takes, so a
  // single-voice bench can play voice 11 at index 0.
  const auto reglage = [](Banc& b, int64_t v, int64_t voix) {
    if (voix == 2 || voix == 5) b.Joue(v, CFiltrage::kEchelle, voix == 2 ? 900.0f : 1000.0f, 15.0f);
    else if (voix == 11) b.Joue(v, CFiltrage::kEchelle, 2500.0f, 18.0f);
    else b.Joue(v, voix % 4 == 0 ? CFiltrage::kPasseBas : CFiltrage::kEchelle, 300.0f + 200.0f * voix, voix);
  };
  for (const bool audio : {false, true}) {
    // The FM input: one source per voice, slow (block-rate) or at audio rate.
    Banc tous(44100.0f, kNbVoix);
    std::vector<std::unique_ptr<SourceBloc>> fm;
    // Only the FM levels are sent with this value; the audio level stays at the 1 set by the
    // constructor.
    tous.p.Niveau1 = 0.5f;
    tous.p.Niveau2 = tous.p.Niveau3 = 0.0f;
    tous.filtre.Parametrage(&tous.p, CFiltrage::kCodeNiveauxFm);
    for (int64_t v = 0; v < kNbVoix; ++v) {
      fm.push_back(std::make_unique<SourceBloc>());
      fm.back()->descripteur.Controle = audio ? 0 : 1;
      tous.filtre.SetAdrBufferInput(kSlotFm1, &fm.back()->descripteur, v);
      reglage(tous, v, v);
    }
    const std::vector<float> entree = tous.Sinus(330.0, 0.3, 0.3);
    std::vector<float> sorties[kNbVoix];
    for (size_t debut = 0; debut < entree.size(); debut += kBloc) {
      for (int64_t v = 0; v < kNbVoix; ++v) {
        float* x = tous.sources[static_cast<size_t>(v)]->Bloc();
        std::copy_n(entree.begin() + static_cast<long>(debut), kBloc, x);
        if (v == 5 && debut >= 20 * kBloc && debut < 24 * kBloc)  // a loud burst
          for (int64_t j = 0; j < kBloc; ++j) x[j] = (j % 20 < 10) ? 5.0f : -5.0f;
        if (v == 6 && debut == 30 * kBloc) x[7] = std::nanf("");
        for (int64_t j = 0; j < kBloc; ++j) fm[static_cast<size_t>(v)]->Bloc()[j] = modulation(audio, v, debut + j);
      }
      tous.filtre.Filtrage();
      for (int64_t v = 0; v < kNbVoix; ++v)
        sorties[v].insert(sorties[v].end(), tous.sorties[static_cast<size_t>(v)]->Donnees,
                          tous.sorties[static_cast<size_t>(v)]->Donnees + kBloc);
    }
    // The NaN really tripped its voice's guard: silenced samples in the middle of its signal.
    EXPECT_NE(std::count(sorties[6].begin() + 30 * kBloc, sorties[6].end(), 0.0f), 0);
    for (const int64_t suivie : kSuivies) {
      Banc seule;
      SourceBloc fmSeule;
      fmSeule.descripteur.Controle = audio ? 0 : 1;
      seule.p.Niveau1 = 0.5f;
      seule.p.Niveau2 = seule.p.Niveau3 = 0.0f;
      seule.filtre.Parametrage(&seule.p, CFiltrage::kCodeNiveauxFm);
      seule.filtre.SetAdrBufferInput(kSlotFm1, &fmSeule.descripteur, 0);
      reglage(seule, 0, suivie);
      std::vector<float> sortie;
      for (size_t debut = 0; debut < entree.size(); debut += kBloc) {
        std::copy_n(entree.begin() + static_cast<long>(debut), kBloc, seule.sources[0]->Bloc());
        for (int64_t j = 0; j < kBloc; ++j) fmSeule.Bloc()[j] = modulation(audio, suivie, debut + j);
        seule.filtre.Filtrage();
        sortie.insert(sortie.end(), seule.sorties[0]->Donnees, seule.sorties[0]->Donnees + kBloc);
      }
      // Two silent outputs would also compare equal, so the lone voice must first prove that it
      // sounds.
      EXPECT_GT(*std::max_element(sortie.begin(), sortie.end()), 0.1f) << suivie;
      EXPECT_EQ(sorties[suivie], sortie) << "voice " << suivie << (audio ? " at audio rate" : " at block rate");
    }
  }
}

TEST(CFiltrage, VoiceCountDropZeroesTheVoicesItLeaves) {
  Banc banc(44100.0f, 8);
  for (int64_t v = 0; v < 8; ++v) {
    banc.sources[static_cast<size_t>(v)]->Remplit(0.5f);
    banc.Joue(v, 3, 1000.0f, 0.0f);
  }
  // The first pass starts with the ten delayed zeros; further passes push them out, so every
  // sample checked below is non-zero before the voice count drops.
  for (int i = 0; i < 3; ++i) banc.filtre.Filtrage();
  banc.p.NbVoix = 4;
  banc.filtre.Parametrage(&banc.p, CFiltrage::kCodeNbVoix);
  for (int64_t v = 0; v < 8; ++v) {
    const BufferAudio* d = banc.sorties[static_cast<size_t>(v)];
    // Negative indices are the history kept in front of the block. It must be cleared with the
    // rest, or a reader looking back would still find the old signal.
    for (int64_t j = -kHistorique; j < kBloc; ++j)
      ASSERT_EQ(d->Donnees[j] == 0.0f, v >= 4) << "voice " << v << " sample " << j;
  }
}

TEST(CFiltrage, VoiceNumbersOutsideTheArraysAddressTheEnds) {
  Banc banc(44100.0f, 32);
  for (int64_t v = 0; v < 32; ++v) banc.sources[static_cast<size_t>(v)]->Remplit(0.25f);
  // 40 is beyond the last voice and must act on voice 31; -3 below must act on voice 0. Voice 15
  // shows that nothing else was activated.
  banc.p.NumVoix = 40;
  banc.p.EtatVoix = Moteur::kVoixActive;
  banc.filtre.Parametrage(&banc.p, CFiltrage::kCodeEtatVoix);
  banc.Reglage(40, 3, 1000.0f, 0.0f);
  banc.p.NumVoix = -3;
  banc.filtre.Parametrage(&banc.p, CFiltrage::kCodeEtatVoix);
  banc.Reglage(-3, 3, 1000.0f, 0.0f);
  // The second pass is needed because sample 0 of the first still comes from the empty history.
  for (int i = 0; i < 2; ++i) banc.filtre.Filtrage();
  EXPECT_EQ(banc.sorties[31]->Donnees[0], 0.25f);
  EXPECT_EQ(banc.sorties[0]->Donnees[0], 0.25f);
  EXPECT_EQ(banc.sorties[15]->Donnees[0], 0.0f);
}

TEST(CFiltrage, DecayingRecursionsEndInExactZerosNotDenormals) {
  for (int64_t type : {CFiltrage::kPasseBas, CFiltrage::kPasseBande, CFiltrage::kEchelle}) {
    Banc banc;
    banc.Joue(0, type, 300.0f, 3.0f);
    std::vector<float> entree = banc.Sinus(300.0, 0.5, 5.0);
    // Only the first 4400 samples carry signal, about 0.1 s; nearly 4.9 s of silence then let the
    // recursions decay far enough to reach denormals if nothing stopped them.
    std::fill(entree.begin() + 4400, entree.end(), 0.0f);
    const std::vector<float> sortie = banc.Rend(entree);
    for (float x : sortie) ASSERT_NE(std::fpclassify(x), FP_SUBNORMAL) << "type " << type;
    EXPECT_EQ(sortie.back(), 0.0f) << "type " << type;
  }
}

TEST(CFiltrage, DriftMovesTheBaseCutoffOnlyWhenItHasDepth) {
  for (float profondeur : {0.0f, 10.0f}) {
    Banc banc;
    // Much faster than the constructor's 2e-6, so that the drift has visibly moved the cutoff
    // after 200 passes. The input is silent because only the cutoff is observed.
    banc.p.LissageDerive = 0.01f;
    banc.p.Derive = profondeur;
    banc.filtre.Parametrage(&banc.p, CFiltrage::kCodeDerive);
    banc.Joue(0, CFiltrage::kPasseBas, 1000.0f, 0.0f);
    banc.Rend(std::vector<float>(kBloc * 200, 0.0f));
    if (profondeur == 0.0f)
      EXPECT_EQ(banc.filtre.CoupureBase(0), 1000.0f);
    else
      EXPECT_GT(std::fabs(banc.filtre.CoupureBase(0) - 1000.0f), 1.0f);
  }
}

TEST(CFiltrage, IdleVoicesAndAnUnusedOutputAreNotRendered) {
  Banc banc;
  banc.sources[0]->Remplit(0.5f);
  // Reglage alone leaves the voice idle: it is tuned and fed 0.5, yet its output must stay at zero
  // until Etat activates it.
  banc.Reglage(0, 3, 1000.0f, 0.0f);
  banc.filtre.Filtrage();
  EXPECT_EQ(banc.sorties[0]->Donnees[0], 0.0f);
  banc.Etat(0, Moteur::kVoixActive);
  banc.filtre.Filtrage();
  // The last sample of the block is read because the first ten are still the delay.
  EXPECT_EQ(banc.sorties[0]->Donnees[kBloc - 1], 0.5f);
  EXPECT_EQ(banc.filtre.OnOff(), 1);
  EXPECT_EQ(banc.sorties[0]->Controle, 1);  // readers take it as a control signal
  // Giving up the only output turns the module off and also clears the block, so the 0.5 checked
  // above is gone without another pass.
  banc.filtre.LibereAdrOutput(0, 0);
  EXPECT_EQ(banc.filtre.OnOff(), 0);
  EXPECT_EQ(banc.sorties[0]->Donnees[kBloc - 1], 0.0f);
}

TEST(CFiltrage, InitFailsCleanlyWhenAnAllocationFails) {
  // Fails the first allocation, then the second, and so on, until Init completes without reaching
  // the failing one. This covers every allocation it makes without having to know their number.
  for (int64_t rang = 0;; ++rang) {
    ParamFiltrage p;
    p.NbVoix = 4;
    p.TailleBloc = kBloc;
    p.TailleHistorique = kHistorique;
    CFiltrage filtre;
    // Declared after the filter, so allocations made by its constructor are not counted, only
    // those of Init.
    EchecAllocation echec(rang);
    const int64_t resultat = filtre.Init(&p, 3, 44100.0f);
    if (!echec.Declenche()) {
      EXPECT_EQ(resultat, 0);
      break;
    }
    EXPECT_EQ(resultat, 1) << rang;
    EXPECT_EQ(filtre.GetAdrOutput(0, 0), nullptr);
  }
}

}  // namespace c_filtrage_test
