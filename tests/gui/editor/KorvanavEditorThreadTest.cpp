// The editor window opened and closed on a host GUI thread while the host's audio thread plays
// notes, ends them all, automates and changes programs of a small library.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "gui/editor/KorvanaKeyboardComponent.h"
#include "gui/editor/KorvanaKeyboardPanel.h"
#include "gui/editor/KorvanaPanel.h"
#include "gui/editor/KorvanavEditor.h"
#include "presets/Parametres.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/support/Eventually.h"

// JUCE's own message-queue internals race benignly in TSan's eyes.
extern "C" const char* __tsan_default_suppressions() { return "race:juce::\n"; }

namespace korvanav_editor_thread_test {

namespace fs = std::filesystem;

constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kController = 0xB0;
constexpr unsigned char kAllNotesOff = 123;
constexpr unsigned char kProgramChange = 0xC0;
constexpr int64_t kBlock = 128;

int threadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++count;
  return count;
}

class KorvanavEditorThreadTest : public CKorvanavFixture {
 protected:
  void layOutLibrary() {
    write("save/P0/NomPreset", "Lib");
    write("save/P0/B0/NomBanque", "Sub");
    write("save/P0/B0/I0/NomInstrument", "A");
    write("save/P0/B0/I0/Parametres", "VOLUME_GENERAL 2.000000e-01\n");
    write("save/P0/B0/I1/NomInstrument", "B");
    write("save/P0/B0/I1/Parametres", "VOLUME_GENERAL 7.000000e-01\n");
  }
  VstIntPtr dispatch(EffectOpcode opcode, void* ptr = nullptr) {
    AEffect* effect = plugin->getAeffect();
    return effect->dispatcher(effect, static_cast<VstInt32>(opcode), 0, 0, ptr, 0.0f);
  }
};

TEST_F(KorvanavEditorThreadTest, OpeningAndClosingAHundredTimesMeetsAutomationNotesAndProgramChanges) {
  // A sanitizer may start a helper thread of its own at the process's first thread: start one first.
  std::thread([] {}).join();
  const int baseline = threadCount();
  layOutLibrary();
  create();
  std::atomic<bool> guiDone{false};
  std::thread gui([&] {
    for (int round = 0; round < 100; ++round) {
      dispatch(EffectOpcode::EditOpen);
      for (int i = 0; i < 3; ++i) dispatch(EffectOpcode::EditIdle);
      dispatch(EffectOpcode::EditClose);
    }
    guiDone = true;
  });
  for (int block = 0; !guiDone; ++block) {
    std::vector<TimedEvent> events;
    const unsigned char key = static_cast<unsigned char>(48 + block % 24);
    if (block % 2 == 0) events.push_back({0, kNoteOn, key, 100});
    if (block % 2 == 1) events.push_back({0, kNoteOff, static_cast<unsigned char>(key - 1), 0});
    if (block % 7 == 0) events.push_back({10, kController, kAllNotesOff, 0});
    if (block % 11 == 0) events.push_back({20, kProgramChange, static_cast<unsigned char>(block / 11 % 2), 0});
    render(kBlock, kBlock, events);
    plugin->setParameter(ParamId::WIDTH_OSC1, static_cast<float>(block % 100) / 100.0f);
  }
  gui.join();
  // The notes held back for the loads can fill the note queue, where a further note-on is lost,
  // until the block that applies the last load (once what sounded has faded) lets them go: render
  // until then, and that block too.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (bool loading = true; loading;) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    loading = plugin->presetLoadOutstanding() || plugin->programmeWaitsForEngine();
    render(kBlock, kBlock);
    if (loading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // Still a working editor: a note from the audio thread lights its key, all-notes-off clears it.
  std::atomic<bool> opened{false};
  std::atomic<bool> checked{false};
  std::thread window([&] {
    dispatch(EffectOpcode::EditOpen);
    dispatch(EffectOpcode::EditIdle);
    opened = true;
    while (!checked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    dispatch(EffectOpcode::EditClose);
  });
  while (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  KorvanaKeyboardComponent* keys = plugin->getKorEditor()->getRootPanel()->getKeyboardPanel()->getKeyboard();
  // Notes that follow a program change wait until the engine has taken its preset: render until
  // the key answers.
  auto renderUntil = [&](bool lit) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (keys->isLit(60) != lit && std::chrono::steady_clock::now() < until) render(kBlock, kBlock);
    return keys->isLit(60) == lit;
  };
  render(kBlock, kBlock, {{0, kNoteOn, 60, 100}});
  EXPECT_TRUE(renderUntil(true));
  render(kBlock, kBlock, {{0, kController, kAllNotesOff, 0}});
  EXPECT_TRUE(renderUntil(false));
  checked = true;
  window.join();

  plugin.reset();
  EXPECT_TRUE(eventually([&] { return threadCount() == baseline; }));
}

// A host whose idle timer runs on a thread of its own while its GUI thread opens and closes the
// window, then one with two idle timers, while the audio thread plays and automates: the editor's
// calls take turns and it ends closed and whole.
TEST_F(KorvanavEditorThreadTest, HostThreadsCallingTheEditorAtOnceTakeTurns) {
  create();
  std::atomic<bool> stop{false};
  std::atomic<int> idles{0};
  const auto idleTimer = [&] {
    while (!stop) {
      if (dispatch(EffectOpcode::EditIdle) == 1) ++idles;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  };
  std::atomic<bool> guiDone{false};
  std::thread gui([&] {
    std::thread timer(idleTimer);
    for (int round = 0; round < 20; ++round) {
      EXPECT_EQ(dispatch(EffectOpcode::EditOpen), 1);
      const int idled = idles;
      EXPECT_TRUE(eventually([&] { return idles >= idled + 3; })) << "round " << round;
      EXPECT_EQ(dispatch(EffectOpcode::EditClose), 1);
    }
    EXPECT_EQ(dispatch(EffectOpcode::EditOpen), 1);
    std::thread second(idleTimer);
    const int idled = idles;
    EXPECT_TRUE(eventually([&] { return idles >= idled + 100; }));
    stop = true;
    timer.join();
    second.join();
    EXPECT_EQ(dispatch(EffectOpcode::EditClose), 1);
    guiDone = true;
  });
  for (int block = 0; !guiDone; ++block) {
    const unsigned char key = static_cast<unsigned char>(48 + block % 24);
    render(kBlock, kBlock, {{0, block % 2 == 0 ? kNoteOn : kNoteOff, key, 100}});
    plugin->setParameter(ParamId::WIDTH_OSC1, static_cast<float>(block % 100) / 100.0f);
  }
  gui.join();
  EXPECT_EQ(plugin->getKorEditor()->getFrame(), nullptr);
  EXPECT_EQ(plugin->getKorEditor()->getRootPanel(), nullptr);
}

}  // namespace korvanav_editor_thread_test
