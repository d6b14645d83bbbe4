#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/EngineHarness.h"
#include "support/SignalAnalysis.h"

namespace c_korvana_thread_test {

using namespace IdsPatch;

// The host makes ever more voices ready on its own thread while the audio thread renders and
// applies counts, some of them beyond what is ready yet (as a count sent from the audio thread
// itself): those voices join once ready (the sanitizers watch the memory both threads touch),
// and the engine ends with every voice it was asked for, each playing.
TEST(CKorvanaThread, VoicesMadeReadyOnAnotherThreadJoinTheCountThatAskedForThem) {
  EngineHarness h;
  h.Message().NumOscillateur = 0;
  h.Message().Gamme = 3;
  h.Message().Accord = 1.0f;
  h.Message().Frequence = 0.5f;
  h.Message().Coefficient = 0.5f;
  h.Envoie(kCodeOscillateur);
  h.Connecte(kScieOsc1, kAudio2Mixer);
  std::atomic<int64_t> pretes{3};
  std::thread hote([&] {
    for (int64_t n = 4; n <= Moteur::kNbVoixMax; ++n) {
      h.Moteur().ReserveNbVoix(n);
      pretes.store(n);
      std::this_thread::yield();
    }
  });
  for (int64_t bloc = 0; pretes.load() < Moteur::kNbVoixMax; ++bloc) {
    h.Message().NbVoix = std::min<int64_t>(pretes.load() + bloc % 3, Moteur::kNbVoixMax);
    h.Message().Etat = 0;
    h.Envoie(kCodeNbVoix);
    h.NoteOn(40 + bloc % 40);
    h.Bloc();
  }
  hote.join();
  h.Message().NbVoix = Moteur::kNbVoixMax;
  h.Envoie(kCodeNbVoix);
  h.ToutRelacher();
  h.Bloc();
  for (int64_t touche = 40; touche < 40 + Moteur::kNbVoixMax; ++touche) h.NoteOn(touche);
  const EngineHarness::Stereo sortie = h.Rend(441);
  EXPECT_EQ(h.Moteur().NbVoix(), Moteur::kNbVoixMax);
  for (int64_t v = 0; v < Moteur::kNbVoixMax; ++v) EXPECT_TRUE(h.Moteur().GetToucheEnfoncee(v)) << v;
  EXPECT_TRUE(SignalAnalysis::ToutFini(sortie.gauche));
}

}  // namespace c_korvana_thread_test
