#include "gui/editor/KorvanavEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "controlmaps/ControlMapClient.h"
#include "gui/editor/ACableInput.h"
#include "gui/editor/ACableOutput.h"
#include "gui/editor/AModulationInput.h"
#include "gui/editor/Cable.h"
#include "gui/editor/CableSetView.h"
#include "gui/editor/KorvanaConnectionManager.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaInterface.h"
#include "gui/editor/KorvanaKeyboardComponent.h"
#include "gui/editor/KorvanaKeyboardPanel.h"
#include "gui/editor/KorvanaPanel.h"
#include "gui/editor/KorvanaSequencerPanel.h"
#include "gui/editor/KorvanaSynthPanel.h"
#include "gui/editor/KorvanaToolbar.h"
#include "gui/editor/Physics.h"
#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/AParameterReceptor.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/KitClock.h"
#include "platform/gui/KitInput.h"
#include "platform/gui/Surface.h"
#include "presets/KorvanavPrefs.h"
#include "presets/Parametres.h"
#include "presets/juce_korPreferencesManagerImplementation.h"
#include "tests/plugin/CKorvanavTestHost.h"

namespace korvanav_editor_test {

using Prefs = juce_korPreferencesManagerImplementation;
namespace L = EditorLayout;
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

// Every jack row of the three panels is a jack of its kind in its panel, registered with the
// editor's connection manager.
TEST_F(KorvanavEditorTest, ThePanelsHoldTheJacksOfTheirLayoutRows) {
  openEditor();
  KorvanaPanel* root = editor->getRootPanel();
  const CableConnectionManager& manager = *editor->getConnectionManager();
  const std::pair<L::PanelId, APanel*> panels[] = {{L::PanelId::Synthesizer, root->getSynthPanel()},
                                                   {L::PanelId::Sequencer, root->getSequencerPanel()},
                                                   {L::PanelId::Keyboard, root->getKeyboardPanel()}};
  for (const auto& [id, panel] : panels) {
    SCOPED_TRACE(static_cast<int>(id));
    std::map<L::Kind, int> rows;
    for (const L::WidgetRow& row : L::panelRows(id)) ++rows[row.kind];
    std::map<L::Kind, int> jacks;
    for (AComponent* child : panel->getComponents()) {
      if (auto* modulation = dynamic_cast<AModulationInput*>(child)) {
        ++jacks[L::Kind::ModulationInput];
        EXPECT_EQ(manager.getAudioInputs().at(modulation->getId()), modulation);
      } else if (auto* input = dynamic_cast<ACableInput*>(child)) {
        ++jacks[L::Kind::Input];
        EXPECT_EQ(manager.getAudioInputs().at(input->getId()), input);
      } else if (auto* output = dynamic_cast<ACableOutput*>(child)) {
        ++jacks[L::Kind::Output];
        EXPECT_EQ(manager.getAudioOutputs().at(output->getId()), output);
      }
    }
    for (L::Kind kind : {L::Kind::Input, L::Kind::ModulationInput, L::Kind::Output}) {
      EXPECT_EQ(jacks[kind], rows[kind]) << "jack kind " << static_cast<int>(kind);
    }
  }
  EXPECT_GT(manager.getAudioOutputs().size(), 0u);
}

// External's output (root 111, 135) patched into the ring modulator's second input (root 110, 305)
// through the instrument interface, as a dragged cable does: once the cables have come to rest,
// the window shows a cable between the two jacks where it showed none.
TEST_F(KorvanavEditorTest, AConnectionMadeOnTheGuiIsDrawnAsACableInTheWindow) {
  KitClock::Manual clock(1000000);
  openEditor();
  auto settle = [&] {
    for (int i = 0; i < 100; ++i) {
      clock.advance(100);
      editor->idle();
    }
  };
  auto picture = [&] { return editor->getFrame()->getSurface().image().createCopy(); };
  settle();
  ASSERT_EQ(editor->getScrollOffset(), 35);
  const juce::Image before = picture();
  editor->getInstrumentInterface()->setParameter(217, 24.0f);
  settle();
  const juce::Image after = picture();

  // Window rows of root rows 145 to 295: between the jacks, clear of both.
  constexpr int kTop = 145 + 27 - 35;
  constexpr int kBottom = 295 + 27 - 35;
  int rowsCrossed = 0;
  for (int y = kTop; y <= kBottom; ++y) {
    bool changed = false;
    for (int x = 80; x < 160 && !changed; ++x) changed = before.getPixelAt(x, y) != after.getPixelAt(x, y);
    rowsCrossed += changed ? 1 : 0;
  }
  EXPECT_EQ(rowsCrossed, kBottom - kTop + 1) << "the cable crosses every row between the jacks";
}

TEST_F(KorvanavEditorTest, TheCableAnimationSwitchTakesThePointerOffTheCables) {
  openEditor();
  const Physics& physics = editor->getRootPanel()->getCableSet().getPhysics();
  EXPECT_TRUE(physics.fingerActive());
  const struct {
    float value;
    bool finger;
  } cases[] = {{1.0f, false}, {0.5f, true}, {0.51f, false}, {0.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    editor->setParameter(KorvanaPanel::kCableAnimationId, c.value);
    EXPECT_EQ(physics.fingerActive(), c.finger);
  }
}

// The General Volume slider's value popup, shown after the mouse has rested on it, goes at the next
// idle once the mouse is no longer over the slider: out of the window, over the strip, or moved
// away from it by a page change that scrolls the panel under a mouse at rest.
TEST_F(KorvanavEditorTest, AValuePopupGoesAtTheNextIdleOnceTheMouseHasLeftItsControl) {
  KitClock::Manual clock(1000000);
  const struct {
    const char* name;
    std::function<void(KorvanavEditor&)> act;
  } cases[] = {
      {"the mouse leaves the window", [](KorvanavEditor& e) { e.getFrame()->onMouseLeft(); }},
      {"the mouse moves onto the strip",
       [](KorvanavEditor& e) {
         CPoint strip(500, 12);
         e.getFrame()->onMouseMoved(strip, 0);
       }},
      {"the bottom page is shown", [](KorvanavEditor& e) { e.setParameter(KorvanavEditor::kShowBottomId, 1.0f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openEditor();
    auto idle = [&](int64_t milliseconds) {
      clock.advance(milliseconds);
      editor->idle();
    };
    CPoint slider(759, 71);
    editor->getFrame()->onMouseMoved(slider, 0);
    idle(100);
    idle(1100);
    ASSERT_NE(editor->getRootPanel()->getWindow(), nullptr) << "the popup shows after the hover delay";
    c.act(*editor);
    idle(100);
    EXPECT_EQ(editor->getRootPanel()->getWindow(), nullptr);
    closeEditor();
  }
}

// The pixels of the editor's window that differ between two pictures, within `area`.
int changedPixels(const juce::Image& before, const juce::Image& after, const CRect& area) {
  int changed = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) changed += before.getPixelAt(x, y) != after.getPixelAt(x, y) ? 1 : 0;
  }
  return changed;
}

// The editor's idles draw at most every 50 ms, with the panels' idle, but what a click changes is
// drawn as the next work pass would draw it in the idle that handled the click: a switch of the
// panel, the toolbar's page button, a key of the keyboard held down. Window points on the page
// shown before the click.
TEST_F(KorvanavEditorTest, WhatAClickChangesIsDrawnInTheIdleThatHandledIt) {
  KitClock::Manual clock(1000000);
  const struct {
    const char* name;
    int page;
    CPoint at;
    bool released;
    CRect watched;
  } cases[] = {
      {"the first INV switch of the voltage processor", 2, {446, 392}, true, {439, 384, 453, 406}},
      {"the toolbar's bottom page button", 0, {842, 12}, true, {40, 400, 100, 440}},
      {"a white key of the keyboard", 1, {553, 460}, false, {540, 440, 566, 480}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openEditor();
    editor->setPage(c.page, false);
    for (int pass = 0; pass < 20; ++pass) {
      clock.advance(100);
      editor->idle();
    }
    auto picture = [&] { return editor->getFrame()->getSurface().image().createCopy(); };
    const juce::Image before = picture();
    clock.advance(10);
    CPoint at = c.at;
    editor->getFrame()->onMouseDown(at, kLButton);
    if (c.released) editor->getFrame()->onMouseUp(at, kLButton);
    editor->idle();
    const juce::Image shown = picture();
    clock.advance(100);
    editor->idle();
    EXPECT_GT(changedPixels(before, shown, c.watched), 0);
    EXPECT_EQ(changedPixels(shown, picture(), c.watched), 0) << "the next work pass draws it otherwise";
    if (!c.released) editor->getFrame()->onMouseUp(at, kLButton);
    closeEditor();
  }
}

// A change that no click made, an automated switch, waits for the next work pass as before.
TEST_F(KorvanavEditorTest, AChangeNoClickMadeIsDrawnAtTheNextWorkPass) {
  KitClock::Manual clock(1000000);
  openEditor();
  for (int pass = 0; pass < 20; ++pass) {
    clock.advance(100);
    editor->idle();
  }
  auto picture = [&] { return editor->getFrame()->getSurface().image().createCopy(); };
  const juce::Image before = picture();
  const CRect invSwitch(439, 384, 453, 406);
  plugin->setParameter(ParamId::INV_1_2_VOLTAGE_PROCESSOR, 1.0f - plugin->getParameter(ParamId::INV_1_2_VOLTAGE_PROCESSOR));
  clock.advance(10);
  editor->idle();
  EXPECT_EQ(changedPixels(before, picture(), invSwitch), 0);
  clock.advance(41);
  editor->idle();
  EXPECT_GT(changedPixels(before, picture(), invSwitch), 0);
}

// The window holds the frame control and then the toolbar strip above it; each close takes both
// away and each open builds them afresh.
TEST_F(KorvanavEditorTest, TheToolbarSitsAboveTheFrameControlAtEveryOpening) {
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    openEditor();
    CFrame* frame = editor->getFrame();
    ASSERT_EQ(frame->getNbViews(), 2);
    EXPECT_EQ(frame->getView(0), editor->getFrameControl());
    EXPECT_EQ(frame->getView(1), editor->getToolbar());
    EXPECT_EQ(editor->getToolbar()->getViewSize(), CRect(0, 0, 920, L::kToolbarHeight));
    EXPECT_EQ(editor->getGuiInterface()->getPresetModifListener(), editor->getToolbar());
    closeEditor();
    EXPECT_EQ(editor->getToolbar(), nullptr);
  }
}

// Keys typed into a name field stay there: Backspace edits the name and leaves the selected cable
// plugged in; once the edit is over, Backspace pulls the cable out again.
TEST_F(KorvanavEditorTest, KeysGoToANameFieldWhileItIsEditedAndToThePanelsOtherwise) {
  KitClock::Manual clock(1000000);
  openEditor();
  constexpr int kRingInput = 217;
  editor->getInstrumentInterface()->setParameter(kRingInput, 24.0f);
  for (int i = 0; i < 20; ++i) {
    clock.advance(100);
    editor->idle();
  }
  CableSetView& cables = editor->getRootPanel()->getCableSet();
  const ACableInput* ringInput = editor->getConnectionManager()->getAudioInputs().at(kRingInput);
  Cable* cable = nullptr;
  for (int i = 0; i < cables.getCount(); ++i) {
    if (cables.getCable(i)->getData() == ringInput) cable = cables.getCable(i);
  }
  ASSERT_NE(cable, nullptr);
  cables.setSelectedCable(cable);

  auto press = [&](unsigned char virt, VstInt32 character = 0) {
    VstKeyCode code{character, virt, 0};
    return editor->onKeyDown(code);
  };
  const CRect field = editor->getToolbar()->findControl(KorvanaToolbar::kPresetNameTag)->getViewSize();
  CPoint inside(field.left + 5, field.top + 5);
  editor->getFrame()->onMouseDown(inside, kLButton);
  editor->getFrame()->onMouseUp(inside, kLButton);
  ASSERT_TRUE(editor->getToolbar()->isEditingName());
  EXPECT_TRUE(press(kVirtBackspace));
  EXPECT_TRUE(press(0, 'x'));
  EXPECT_EQ(plugin->getParameter(kRingInput), 24.0f);
  EXPECT_TRUE(press(kVirtEscape));
  EXPECT_FALSE(editor->getToolbar()->isEditingName());

  EXPECT_TRUE(press(kVirtBackspace));
  EXPECT_EQ(plugin->getParameter(kRingInput), -1.0f);
}

}  // namespace korvanav_editor_test
