#include "gui/editor/KorvanavEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "controlmaps/ControlMapClient.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaInterface.h"
#include "gui/editor/KorvanaKeyboardComponent.h"
#include "gui/editor/KorvanaKeyboardPanel.h"
#include "gui/editor/KorvanaPanel.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/AParameterReceptor.h"
#include "presets/KorvanavPrefs.h"
#include "plugin/Parametres.h"
#include "presets/juce_korPreferencesManagerImplementation.h"
#include "tests/plugin/CKorvanavTestHost.h"

namespace {

using Prefs = juce_korPreferencesManagerImplementation;
namespace P = KorvanavPrefs;

class Recorder : public AParameterReceptor {
 public:
  void setParameter(int, float value) override { last = value; }
  void setHighlight(float) override {}
  float last = -1.0f;
};

// The editor of the real plug-in object, its window opened offscreen, over a fresh data folder
// (and so a fresh preferences file).
class KorvanavEditorTest : public CKorvanavFixture {
 protected:
  // A host that also records the window sizes it is asked for.
  static VstIntPtr sizeRecordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                     float opt) {
    if (static_cast<HostOpcode>(opcode) == HostOpcode::SizeWindow) askedHeight() = static_cast<int>(value);
    return CKorvanavTestHost::callback(effect, opcode, index, value, ptr, opt);
  }
  static int& askedHeight() {
    static int height = -1;
    return height;
  }

  void SetUp() override {
    CKorvanavFixture::SetUp();
    askedHeight() = -1;
    plugin = std::make_unique<CKorvanav>(&sizeRecordingHost, kInstrumentIdentity);
    plugin->resume();
    editor = plugin->getKorEditor();
  }
  static Prefs& prefs() { return *Prefs::getInstance(); }
  void openEditor() {
    editor->hostWillOpen();
    ASSERT_TRUE(editor->open(nullptr));
  }
  void closeEditor() {
    editor->close();
    editor->hostDidClose();
  }
  static int lastAskedHeight() { return askedHeight(); }

  KorvanavEditor* editor = nullptr;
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
    closeEditor();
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

TEST_F(KorvanavEditorTest, ALearnRequestHeardOnAnotherThreadIsAssignedAtTheNextIdle) {
  openEditor();
  KorvanaInterface* facade = editor->getInstrumentInterface();
  facade->getControlMapClient()->create("Learnt");
  facade->startLearningControl(ParamId::VOLUME_GENERAL);
  std::thread([this] { plugin->getControlMapClient().learn(Type::cc, 7, 0.5f); }).join();
  EXPECT_EQ(facade->getControlType(ParamId::VOLUME_GENERAL), Type::none);
  editor->idle();
  EXPECT_EQ(facade->getControlType(ParamId::VOLUME_GENERAL), Type::cc);
  EXPECT_EQ(facade->getControlId(ParamId::VOLUME_GENERAL), 7);
}

}  // namespace
