#include "gui/editor/KorvanaKeyboardComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/editor/layout/EditorLayout.h"
#include "gui/toolkit/BitmapManager.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/COffscreenContext.h"
#include "support/KitFixture.h"
#include "tools/support/FakeInstrumentInterface.h"
#include "tools/support/FakeVstInstrument.h"

namespace korvana_keyboard_component_test {

constexpr int kWidth = 693;
constexpr int kHeight = 126;

// The keyboard on the embedded artwork; the notes it plays reach the in-memory plug-in.
class KeyboardTest : public KitFixture {
 protected:
  KeyboardTest() {
    BitmapManager::regist();
    keyboard = new KorvanaKeyboardComponent(&instrument, &gui);
    keyboard->setBounds(0, 0, kWidth, kHeight);
  }
  ~KeyboardTest() override {
    delete keyboard;
    BitmapManager::unregist();
  }

  std::vector<std::string> notesPlayed() {
    std::vector<std::string> lines;
    for (const auto& call : plugin.takeCalls()) lines.push_back(FakeVstInstrument::describe(call));
    return lines;
  }

  FakeVstInstrument plugin;
  FakeInstrumentInterface instrument{&plugin};
  KorvanaGuiInterface gui;
  KorvanaKeyboardComponent* keyboard = nullptr;
};

TEST_F(KeyboardTest, ComputeNoteUndoesThePerspective) {
  const struct {
    int x, y, note;
  } cases[] = {
      {0, 125, 36},    // bottom-left corner
      {692, 125, 84},  // bottom-right corner
      {30, 40, 37},    // the first black key
      {30, 100, 36},   // the white key in front of it
      {346, 125, 60},  // the middle of the front edge: middle C
      {360, 20, 61},   // behind it, narrowed towards the centre: C sharp
      {5, 10, 37},     // behind, left of the first black key: still that key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(KorvanaKeyboardComponent::computeNote(c.x, c.y, kWidth, kHeight), c.note);
  }
}

TEST_F(KeyboardTest, TheMousePlaysNotesAndDraggingChangesThemOnlyAcrossKeys) {
  keyboard->mousePressed(30, 40, kLButton);
  keyboard->mouseDragged(31, 41);  // same key: nothing
  keyboard->mouseDragged(30, 100);
  keyboard->mouseReleased(30, 100);
  EXPECT_EQ(notesPlayed(), (std::vector<std::string>{"note 37 64", "note 37 0", "note 36 64", "note 36 0"}));
  keyboard->mouseReleased(30, 100);  // a second release ends nothing more
  EXPECT_TRUE(notesPlayed().empty());
}

TEST_F(KeyboardTest, AHeldNoteEndsWhenTheKeyboardLosesTheMouseOrIsDestroyed) {
  keyboard->mousePressed(692, 125, kLButton);
  keyboard->focusLost();
  EXPECT_EQ(notesPlayed(), (std::vector<std::string>{"note 84 64", "note 84 0"}));

  keyboard->mousePressed(0, 125, kLButton);
  delete keyboard;
  keyboard = nullptr;
  EXPECT_EQ(notesPlayed(), (std::vector<std::string>{"note 36 64", "note 36 0"}));
  EXPECT_EQ(gui.getKeybNoteListener(), nullptr);
}

TEST_F(KeyboardTest, PlayedNotesLightKeysAtTheNextIdleAndAllNotesOffDarkensEveryKey) {
  EXPECT_EQ(gui.getKeybNoteListener(), keyboard);
  keyboard->setUpToDate(true);
  gui.sendNoteOn(60);
  gui.sendNoteOn(127);
  gui.sendNoteOn(128);  // outside the keys: ignored
  EXPECT_TRUE(keyboard->isUpToDate());  // the repaint waits for the GUI thread's idle
  keyboard->idle();
  EXPECT_FALSE(keyboard->isUpToDate());
  EXPECT_TRUE(keyboard->isLit(60));
  EXPECT_TRUE(keyboard->isLit(127));

  keyboard->setUpToDate(true);
  gui.sendNoteOn(60);  // no change, no repaint
  keyboard->idle();
  EXPECT_TRUE(keyboard->isUpToDate());

  gui.sendNoteOff(-1);
  keyboard->idle();
  EXPECT_FALSE(keyboard->isUpToDate());
  for (int note = 0; note < 128; ++note) EXPECT_FALSE(keyboard->isLit(note)) << note;
}

// The pixels of `slice` in `painted` that differ from frame `frame` of the slice's picture.
int differingPixels(const COffscreenContext& painted, const EditorLayout::KeyboardSlice& slice, int frame) {
  COffscreenContext expected(kWidth, kHeight);
  BitmapManager::getBitmap(slice.bitmap)
      ->draw(&expected, CRect(slice.xOffset, 0, slice.xOffset + slice.width, kHeight), CPoint(0, frame * kHeight));
  int differing = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = slice.xOffset; x < slice.xOffset + slice.width; ++x) {
      differing += !(painted.getSurface().pixel(x, y) == expected.getSurface().pixel(x, y));
    }
  }
  return differing;
}

// Each slice shows the frame of its three keys' states: 4·first + 2·middle + last.
TEST_F(KeyboardTest, ALitNoteDrawsTheFramesOfTheSlicesHoldingIt) {
  gui.sendNoteOn(60);
  COffscreenContext painted(kWidth, kHeight);
  keyboard->paint(&painted, 0, 0);

  const auto slices = EditorLayout::keyboardSlices();
  const struct {
    int slice, frame;
  } cases[] = {{12, 0}, {13, 1}, {14, 4}, {15, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slice);
    const EditorLayout::KeyboardSlice& slice = slices[static_cast<size_t>(c.slice)];
    EXPECT_EQ(differingPixels(painted, slice, c.frame), 0);
    // The frames differ, so the painting shows which one was taken.
    if (c.frame != 0) {
      EXPECT_GT(differingPixels(painted, slice, 0), 0);
    }
  }
}

}  // namespace korvana_keyboard_component_test
