#include "gui/editor/KorvanavEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaKeyboardComponent.h"
#include "gui/editor/KorvanaKeyboardPanel.h"
#include "gui/editor/KorvanaPanel.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/AParameterReceptor.h"
#include "presets/KorvanavPrefs.h"
#include "presets/juce_korPreferencesManagerImplementation.h"
#include "support/KitFixture.h"
#include "support/gui/FakeVstInstrument.h"
#include "tests/presets/PresetTestFolder.h"

namespace {

using Prefs = juce_korPreferencesManagerImplementation;
namespace P = KorvanavPrefs;

class FakeEditorHost : public KorvanavEditorHost {
 public:
  bool isRunningDXI() override { return false; }
  bool isRunningRTAS() override { return false; }
  void getViewPosition(int64_t& x, int64_t& y) const override { x = y = 0; }
  void IdleFunction() override { ++idles; }
  std::string editionSuffix() const override { return ""; }
  int idles = 0;
};

class Recorder : public AParameterReceptor {
 public:
  void setParameter(int, float value) override { last = value; }
  void setHighlight(float) override {}
  float last = -1.0f;
};

// The editor on the in-memory plug-in, its window opened offscreen, with a preferences store in a
// temporary folder.
class KorvanavEditorTest : public KitFixture {
 protected:
  KorvanavEditorTest() {
    Prefs::acquire().setPreferenceFile(juce::File(folder.at(P::kPreferencesFileName).string()));
  }
  ~KorvanavEditorTest() override {
    editor.reset();
    Prefs::release();
  }
  static Prefs& prefs() { return *Prefs::getInstance(); }
  void make() { editor = std::make_unique<KorvanavEditor>(nullptr, &plugin, &host); }
  void openEditor() {
    if (editor == nullptr) make();
    editor->hostWillOpen();
    ASSERT_TRUE(editor->open(nullptr));
  }
  int lastAskedHeight() {
    int height = -1;
    for (const FakeVstInstrument::Call& call : plugin.calls()) {
      if (call.kind == FakeVstInstrument::CallKind::WindowSize) height = static_cast<int>(call.value);
    }
    return height;
  }

  PresetTestFolder folder;
  FakeVstInstrument plugin;
  FakeEditorHost host;
  std::unique_ptr<KorvanavEditor> editor;
};

TEST_F(KorvanavEditorTest, AFirstOpenShowsPageAllAtTheDefaultHeightAndStoresIt) {
  openEditor();
  ERect* rect = nullptr;
  ASSERT_TRUE(editor->getRect(&rect));
  EXPECT_EQ(rect->right - rect->left, 920);
  EXPECT_EQ(rect->bottom - rect->top, 527);
  EXPECT_EQ(editor->getScrollOffset(), 35);
  EXPECT_EQ(lastAskedHeight(), 527);
  EXPECT_EQ(prefs().getPrefIntValue(P::kKorPrefPage, -1), 2);
  EXPECT_EQ(prefs().getPrefIntValue(P::kKorPrefWindowHeight, -1), 527);
}

TEST_F(KorvanavEditorTest, StoredPreferencesChooseTheOpeningPageAndSkin) {
  const struct {
    int page;
    int skin;
    int scroll;
    int skinShown;
  } cases[] = {{1, 2, 551, 2}, {0, 5, 35, 0}, {7, -1, 35, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    prefs().setPrefIntValue(P::kKorPrefPage, c.page);
    prefs().setPrefIntValue(P::kKorPrefSking, c.skin);
    openEditor();
    EXPECT_EQ(editor->getScrollOffset(), c.scroll);
    EXPECT_EQ(editor->getRootPanel()->getSkin(), c.skinShown);
    EXPECT_EQ(lastAskedHeight(), 527);
    editor->close();
    editor->hostDidClose();
    editor.reset();
  }
}

TEST_F(KorvanavEditorTest, TheSizeIdsStepThePreferredHeightWithinItsBounds) {
  openEditor();
  for (int i = 0; i < 20; ++i) editor->setParameter(KorvanavEditor::kGrowId, 1.0f);
  EXPECT_EQ(editor->getPreferredHeight(), 1120);
  EXPECT_EQ(lastAskedHeight(), 1120);
  for (int i = 0; i < 30; ++i) editor->setParameter(KorvanavEditor::kShrinkId, 1.0f);
  EXPECT_EQ(editor->getPreferredHeight(), 400);
  EXPECT_EQ(lastAskedHeight(), 400);
  editor->close();
  EXPECT_EQ(prefs().getPrefIntValue(P::kKorPrefWindowHeight, -1), 400);
}

TEST_F(KorvanavEditorTest, APageIdTakesEffectAtTheNextIdle) {
  openEditor();
  editor->setParameter(KorvanavEditor::kShowBottomId, 1.0f);
  EXPECT_EQ(editor->getScrollOffset(), 35);
  editor->idle();
  EXPECT_EQ(editor->getPage(), 1);
  EXPECT_EQ(editor->getScrollOffset(), 551);
}

TEST_F(KorvanavEditorTest, EchoesFromAnotherThreadReachTheReceptorsAtTheNextIdle) {
  openEditor();
  Recorder recorder;
  editor->getGuiInterface()->addParameterListener(7, &recorder);
  std::thread([this] { editor->setParameter(7, 0.25f); }).join();
  EXPECT_EQ(recorder.last, -1.0f);
  editor->idle();
  EXPECT_EQ(recorder.last, 0.25f);
  editor->getGuiInterface()->removeParameterListener(7, &recorder);
}

TEST_F(KorvanavEditorTest, NotesReachTheKeyboardAndAllNotesOffClearsIt) {
  openEditor();
  KorvanaKeyboardComponent* keyboard = editor->getRootPanel()->getKeyboardPanel()->getKeyboard();
  std::thread([this] {
    editor->sendNoteOn(60);
    editor->sendNoteOn(64);
  }).join();
  EXPECT_TRUE(keyboard->isLit(60));
  EXPECT_TRUE(keyboard->isLit(64));
  editor->sendNoteOff(KeybNoteListener::kAllNotes);
  EXPECT_FALSE(keyboard->isLit(60));
  EXPECT_FALSE(keyboard->isLit(64));
}

}  // namespace
