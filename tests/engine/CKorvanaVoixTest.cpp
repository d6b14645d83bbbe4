// A whole voice through the engine: keyboard -> oscillator -> filter -> VCA under an envelope.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "support/EngineHarness.h"
#include "support/SignalAnalysis.h"

namespace c_korvana_voix_test {

using namespace IdsPatch;

// The instrument's default voice: keyboard pitch into oscillator 1, its square through the
// low-pass filter into the VCA, whose gain follows the AR envelope opened by the keyboard gate.
void PatchVoixParDefaut(EngineHarness& h) {
  ParamKorvana& m = h.Message();
  m.NumOscillateur = 0;
  m.Gamme = 3;
  m.Accord = 1.0f;
  m.Frequence = 0.5f;
  m.Coefficient = 0.5f;
  h.Envoie(kCodeOscillateur);
  m.Niveau1 = 1.0f;  // keyboard FM depth
  m.Niveau2 = m.Niveau3 = m.Niveau4 = m.Niveau5 = 0.0f;
  h.Envoie(kCodeModulationOscillateur);
  m.ModeFiltre = 6;
  m.Filtre1 = 0.0f;
  m.Filtre2 = 1.0f;
  m.Filtre3 = 5000.0f;
  m.Filtre4 = 0.0f;
  h.Envoie(kCodeFiltre);
  m.Niveau1 = 0.0f;
  m.Niveau2 = 1.0f;
  m.Niveau3 = m.Niveau4 = m.Niveau5 = 0.0f;
  h.Envoie(kCodeNiveauxFiltre);
  m.Niveau1 = 1.0f;
  m.Niveau2 = 0.0f;
  m.Niveau3 = 1.0f;
  m.Niveau4 = 0.0f;
  m.Etat = 0;
  m.Option = 0;
  h.Envoie(kCodeVca);
  m.Attaque = 5.0f;
  m.Relachement = 100.0f;
  h.Envoie(kCodeAr);
  m.Niveau1 = 0.0f;
  m.Niveau2 = 1.0f;
  m.Niveau3 = 0.5f;
  h.Envoie(kCodeMixeur);

  h.Connecte(kClavier1, kFm1Osc1);
  h.Connecte(kCarreOsc1, kAudio2Filtre);
  h.Connecte(kSortieFiltre, kAudio1Vca);
  h.Connecte(kSortieAr, kAmLinVca);
  h.Connecte(kGate, kGateAr);
  h.Connecte(kSortieVca, kAudio2Mixer);
}

TEST(CKorvanaVoix, DefaultVoicePatchPlaysANoteThatStartsSustainsAndReleases) {
  EngineHarness h;
  PatchVoixParDefaut(h);
  const double fs = h.FreqEch();
  const auto silence = h.RendSecondes(0.1);
  EXPECT_LT(SignalAnalysis::Rms(silence.gauche), 1e-5);

  h.NoteOn(69, 100);
  const auto tenue = h.RendSecondes(1.0);
  const auto debut = std::span(tenue.gauche).subspan(0, static_cast<size_t>(0.02 * fs));
  const auto milieu = std::span(tenue.gauche).subspan(static_cast<size_t>(0.2 * fs), static_cast<size_t>(0.4 * fs));
  const auto fin = std::span(tenue.gauche).subspan(static_cast<size_t>(0.6 * fs), static_cast<size_t>(0.4 * fs));
  EXPECT_GT(SignalAnalysis::Rms(debut), 0.01);
  EXPECT_NEAR(SignalAnalysis::FrequenceDominante(milieu, fs), 440.0, 2.0);
  EXPECT_GT(SignalAnalysis::Rms(milieu), 0.05);
  // Sustained: the level holds while the key is down.
  EXPECT_NEAR(SignalAnalysis::Rms(fin) / SignalAnalysis::Rms(milieu), 1.0, 0.05);
  EXPECT_TRUE(SignalAnalysis::ToutFini(tenue.gauche));

  h.NoteOff(69);
  const auto relache = h.RendSecondes(1.0);
  const auto queue = std::span(relache.gauche).subspan(static_cast<size_t>(0.8 * fs));
  EXPECT_LT(SignalAnalysis::Rms(queue), 1e-4);
  EXPECT_EQ(h.Moteur().EtatVoix(0), Moteur::kVoixActive);  // voice 0 always renders
}

TEST(CKorvanaVoix, KeysSetThePitchThroughTheKeyboardVoltage) {
  for (const int64_t touche : {57, 69, 81}) {
    EngineHarness h;
    PatchVoixParDefaut(h);
    h.NoteOn(touche, 100);
    const auto s = h.RendSecondes(0.6);
    const double fs = h.FreqEch();
    const double attendue = 261.62 * std::pow(2.0, (static_cast<double>(touche) - 60.0) / 12.0);
    const auto mesure = std::span(s.gauche).subspan(static_cast<size_t>(0.1 * fs));
    EXPECT_NEAR(SignalAnalysis::FrequenceDominante(mesure, fs) / attendue, 1.0, 0.005) << touche;
  }
}

// Voices come into service with their memory set up however it was made ready: by the count
// message itself, or beforehand for that count or a larger one (as another thread does before it
// sends the count). A chord on all of them renders the same each way. The engine whose message
// makes them ready comes last, on memory the others used and left.
TEST(CKorvanaVoix, VoicesBroughtIntoServiceRenderTheSameHoweverTheyWereMadeReady) {
  std::vector<std::vector<float>> rendus;
  for (int64_t reservees : {32, 20, 0}) {
    EngineHarness h;
    PatchVoixParDefaut(h);
    h.Connecte(kSinusOsc1, kAudio1Filtre);
    if (reservees > 0) h.Moteur().ReserveNbVoix(reservees);
    h.Message().NbVoix = 20;
    h.Message().Etat = 0;
    h.Envoie(kCodeNbVoix);
    ASSERT_EQ(h.Moteur().NbVoix(), 20);
    for (int64_t touche = 40; touche < 60; ++touche) h.NoteOn(touche, 100);
    rendus.push_back(h.Rend(8820).gauche);
  }
  ASSERT_GT(SignalAnalysis::Rms(rendus[0]), 0.01);
  EXPECT_TRUE(rendus[1] == rendus[0]);
  EXPECT_TRUE(rendus[2] == rendus[0]);
}

}  // namespace c_korvana_voix_test
