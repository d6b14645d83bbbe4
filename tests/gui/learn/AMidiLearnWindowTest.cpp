/*
 * Tests the MIDI learn window by sending mouse events through an editor frame into a panel tree,
 * with a fake instrument behind it. A gesture on a control reaches the instrument as a call
 * recorded as text, which the tests compare and drain with takeCalls. In the other direction,
 * learnt() plants a binding in the fake and an idle pass makes the panel read it again. So a test
 * first sets the binding, then opens the window, acts, checks the calls, idles and checks what is
 * shown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/learn/AMidiLearnPanel.h"
#include "gui/learn/AMidiLearnWindow.h"
#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AChoice.h"
#include "gui/toolkit/AControlPopup.h"
#include "gui/toolkit/ADisplay.h"
#include "gui/toolkit/ADisplayStyle.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/ASlider.h"
#include "gui/toolkit/BitmapManager.h"
#include "gui/toolkit/GuiInterface.h"
#include "platform/gui/CFrame.h"
#include "tests/support/KitFixture.h"
#include "tests/support/gui/RecordingDrawContext.h"
#include "tools/support/FakeLearnInterface.h"
#include "tools/support/FakeVstInstrument.h"

namespace a_midi_learn_window_test {

using Lines = std::vector<std::string>;

// Appears as the last number of the recorded assignControl and clearControl calls, as in
// "assignControl nrpn 521 12".
constexpr int kParam = 12;
// Top of the frame inside the editor, so a y in the root panel becomes absolute by adding 27: 273
// is 300.
constexpr int kStrip = 27;

// Builds editor, frame, root panel and one opener widget anew for each test. The views are raw
// pointers released through the editor, while the plug-in, the interfaces and the opener's style
// are members and so outlive them.
class LearnWindowTest : public KitFixture {
 public:
  LearnWindowTest() {
    // Must come before the pictures are added and the views built; the destructor undoes it last.
    BitmapManager::regist();
    // The window's pictures, at their sizes: cursor, track, clear button, NRPN box, close box,
    // background, choice field.
    const struct {
      long id;
      int width;
      int height;
    } pictures[] = {{99000, 11, 7},  {99001, 22, 61},  {99002, 64, 40}, {99003, 13, 26},
                    {99004, 13, 26}, {99005, 280, 114}, {99006, 91, 21}};
    for (const auto& p : pictures) addPicture(p.id, plainImage(p.width, p.height, juce::Colour(30, 30, 90)));
    // Values the instrument sends to the plug-in come back to the GUI, as a host's echo would
    // bring them.
    plugin.setEchoTarget([this](int id, float value) { gui.setParameter(id, value); });
    plugin.setParamName(kParam, "Cutoff");
    instrument.setGuiInterface(&gui);
    gui.setInstrumentInterface(&instrument);
    editor = new CFrame(CRect(0, 0, 920, 527), nullptr, nullptr);
    frame = new AFrame(CRect(0, kStrip, 920, 527), nullptr, 0, nullptr, CPoint(0, 0), editor, &instrument, &gui);
    editor->addView(frame);
    root = new APanel(&instrument, &gui);
    // Taller than the 500 pixels the frame shows (527 - 27), so the panel's bounds are not the
    // limits of the visible area.
    root->setBounds(0, 0, 920, 1093);
    frame->setContentPanel(root);
    opener = new ADisplay(&openerStyle, "", true);
    root->addComponent(opener);
  }
  ~LearnWindowTest() override {
    // The window goes first, while the root panel that shows it still exists; forgetting the
    // editor then releases the view tree.
    instrument.closeLearnWindow();
    editor->forget();
    BitmapManager::unregist();
  }

  // The set-up window for kParam, opened as a press on the opener at (x, y) of the root panel
  // opens it while learning.
  AMidiLearnPanel& open(int x = 100, int y = 100) {
    // Placed before opening, because the window takes its position from the opener's.
    opener->setLocation(x, y);
    instrument.setLearning(true);
    instrument.openLearnWindow(opener, kParam);
    instrument.startLearningControl(kParam);
    // Drops the calls made by opening, so that a test sees only those its own actions cause.
    instrument.takeCalls();
    return instrument.window()->getPanel();
  }
  // A click on the middle of a control of the window, through the editor's frame.
  void click(const AComponent& control) {
    // Absolute coordinates are needed because the event enters at the editor and is routed down
    // from there.
    CPoint where(control.getAbsolutePosX(true) + control.getWidth() / 2,
                 control.getAbsolutePosY(true) + control.getHeight() / 2);
    editor->onMouseDown(where, kLButton);
    editor->onMouseUp(where, kLButton);
  }
  // Picks the entry of a choice of the window from its menu.
  void pick(const AChoice& choice, const std::string& entry) {
    // The answer is queued before the click because the menu asks for it while the click is being
    // handled.
    ui_.answerMenu({entry});
    click(choice);
  }
  // Stands in for the editor's timer: the panel catches up with the instrument's binding here.
  void idle() {
    CPoint mouse;
    editor->getCurrentMouseLocation(mouse);
    frame->idle(mouse.x, mouse.y);
  }
  // Sums up the panel in one line, leaving out hidden choices, so a comparison also checks which
  // of them are visible: "ASSIGNED Control #7 nrpn=0" proves that the MSB and LSB choices are
  // hidden.
  static std::string shown(const AMidiLearnPanel& panel) {
    std::string text = panel.stateDisplay().getText();
    if (panel.controllerChoice().isVisible()) text += std::string(" ") + panel.controllerChoice().getStringValue();
    if (panel.msbChoice().isVisible()) text += std::string(" ") + panel.msbChoice().getStringValue();
    if (panel.lsbChoice().isVisible()) text += std::string(" ") + panel.lsbChoice().getStringValue();
    return text + " nrpn=" + std::to_string(panel.nrpnButton().getStatus());
  }

  FakeVstInstrument plugin;
  GuiInterface gui;
  // Declared after the plug-in, whose address it takes on construction.
  FakeLearnInterface instrument{&plugin};
  ADisplayStyle openerStyle{nullptr, 20, 20, 10, kWhiteCColor, kLeftText, kNormalFace};
  CFrame* editor = nullptr;
  AFrame* frame = nullptr;
  APanel* root = nullptr;
  ADisplay* opener = nullptr;
};

TEST_F(LearnWindowTest, AnNrpnShowsItsMsbAndLsbAndEachPickAssignsTheNewNumber) {
  // An NRPN's id is 128 + MSB * 128 + LSB, which keeps 0 to 127 apart from it; here 128 + 384 + 5
  // = 517.
  instrument.learnt(kParam, Type::nrpn, 128 + 3 * 128 + 5);
  AMidiLearnPanel& panel = open();
  EXPECT_EQ(shown(panel), "ASSIGNED MSB #3 LSB #5 nrpn=1");
  EXPECT_TRUE(panel.stateDisplay().getStyle()->colour.sameRgb(kWhiteCColor));

  pick(panel.lsbChoice(), "LSB #9");
  pick(panel.msbChoice(), "MSB #0");
  // The second pick keeps the LSB of the first though no idle pass ran between them: 128 + 3 * 128
  // + 9 = 521, then 128 + 0 * 128 + 9 = 137.
  EXPECT_EQ(instrument.takeCalls(), (Lines{"assignControl nrpn 521 12", "assignControl nrpn 137 12"}));
  idle();
  EXPECT_EQ(shown(panel), "ASSIGNED MSB #0 LSB #9 nrpn=1");
}

TEST_F(LearnWindowTest, TheNrpnButtonTurnsAControllerIntoAnNrpnOfTheSameNumberAndBack) {
  struct Case {
    const char* what;
    Type type;
    // The id planted before opening, -1 when nothing is bound.
    int id;
    std::function<void(LearnWindowTest&, AMidiLearnPanel&)> act;
    // Expected calls in order; the button passes the id on unchanged, and only a pick computes a
    // new one.
    Lines calls;
    std::string shown;
  };
  const Case cases[] = {
      {"NRPN button", Type::cc, 7, [](LearnWindowTest& t, AMidiLearnPanel& p) { t.click(p.nrpnButton()); },
       {"assignControl nrpn 7 12"}, "ASSIGNED MSB #0 LSB #0 nrpn=1"},
      {"NRPN button twice", Type::cc, 7,
       [](LearnWindowTest& t, AMidiLearnPanel& p) {
         // No idle pass separates the two clicks, so the second relies on the kind the panel
         // itself took over at the first.
         t.click(p.nrpnButton());
         t.click(p.nrpnButton());
       },
       {"assignControl nrpn 7 12", "assignControl cc 7 12"}, "ASSIGNED Control #7 nrpn=0"},
      // A controller's number counts as MSB 0 and LSB 0 of an NRPN.
      {"NRPN button then LSB 9", Type::cc, 7,
       [](LearnWindowTest& t, AMidiLearnPanel& p) {
         t.click(p.nrpnButton());
         // The plain 7 is not carried into the LSB: the result is 128 + 0 * 128 + 9 = 137.
         t.pick(p.lsbChoice(), "LSB #9");
       },
       {"assignControl nrpn 7 12", "assignControl nrpn 137 12"}, "ASSIGNED MSB #0 LSB #9 nrpn=1"},
      {"NRPN button then MSB 2", Type::cc, 7,
       [](LearnWindowTest& t, AMidiLearnPanel& p) {
         t.click(p.nrpnButton());
         // With the LSB counted as 0, this gives 128 + 2 * 128 + 0 = 384.
         t.pick(p.msbChoice(), "MSB #2");
       },
       {"assignControl nrpn 7 12", "assignControl nrpn 384 12"}, "ASSIGNED MSB #2 LSB #0 nrpn=1"},
      // Without any control the NRPN button starts from number 0.
      {"unassigned, NRPN button", Type::none, -1, [](LearnWindowTest& t, AMidiLearnPanel& p) { t.click(p.nrpnButton()); },
       {"assignControl nrpn 0 12"}, "ASSIGNED MSB #0 LSB #0 nrpn=1"},
      {"controller 12", Type::nrpn, 300,
       [](LearnWindowTest& t, AMidiLearnPanel& p) {
         // Switching back hands over 300 as a controller number although the choice's entries are
         // smaller; the pick then replaces it with 12.
         t.click(p.nrpnButton());
         t.pick(p.controllerChoice(), "Control #12");
       },
       {"assignControl cc 300 12", "assignControl cc 12 12"}, "ASSIGNED Control #12 nrpn=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Overwrites the binding left by the previous case before the window is opened again.
    instrument.learnt(kParam, c.type, c.id);
    AMidiLearnPanel& panel = open();
    c.act(*this, panel);
    EXPECT_EQ(instrument.takeCalls(), c.calls);
    idle();
    EXPECT_EQ(shown(panel), c.shown);
  }
}

TEST_F(LearnWindowTest, ClearingLeavesTheChoicesOfTheLastKindAndTheIdleFollowsWhatMidiLearns) {
  instrument.learnt(kParam, Type::nrpn, 200);
  AMidiLearnPanel& panel = open();
  // Press and release are sent separately, instead of with click(), to look at the button while it
  // is held.
  CPoint where(panel.clearButton().getAbsolutePosX(true) + 5, panel.clearButton().getAbsolutePosY(true) + 5);
  editor->onMouseDown(where, kLButton);
  EXPECT_EQ(panel.clearButton().getStatus(), 1);
  editor->onMouseUp(where, kLButton);
  EXPECT_EQ(panel.clearButton().getStatus(), 0);
  EXPECT_EQ(instrument.takeCalls(), Lines{"clearControl 12"});
  idle();
  // The old id 200 was MSB 0 and LSB 72. Clearing resets the LSB to 0 but keeps the NRPN choices
  // visible and the button on.
  EXPECT_EQ(shown(panel), "UNASSIGNED MSB #0 LSB #0 nrpn=1");
  // Grey marks an unassigned parameter, white an assigned one.
  EXPECT_TRUE(panel.stateDisplay().getStyle()->colour.sameRgb(kGreyCColor));

  // A controller moved while learning binds the parameter; the next idle pass shows it.
  instrument.learnt(kParam, Type::cc, 10);
  idle();
  EXPECT_EQ(shown(panel), "ASSIGNED Control #10 nrpn=0");
  // Ids beyond the NRPN range show as the last one.
  instrument.learnt(kParam, Type::nrpn, 20000);
  idle();
  // The highest id is 128 + 127 * 128 + 127 = 16511, and 20000 is cut down to it.
  EXPECT_EQ(panel.getControlId(), 16511);
  EXPECT_EQ(shown(panel), "ASSIGNED MSB #127 LSB #127 nrpn=1");
  // Following the binding, even with a clamped id, must not assign anything back to the
  // instrument.
  EXPECT_TRUE(instrument.takeCalls().empty());
}

TEST_F(LearnWindowTest, TheRangeSlidersShowAndSetTheLearntControlsRange) {
  instrument.learnt(kParam, Type::cc, 7);
  AMidiLearnPanel& panel = open();
  idle();
  // Reports each unexpected call by its text, which a plain check for emptiness would not show.
  for (const auto& call : instrument.takeCalls()) ADD_FAILURE() << call;
  // The cursor's position counts from the top of the track, so the minimum of 0 lies at 52 and the
  // maximum of 1 at 0.
  EXPECT_EQ(panel.minSlider().getCursorPosition(), 52);
  EXPECT_EQ(panel.maxSlider().getCursorPosition(), 0);
  // Showing what the map holds writes nothing back.
  EXPECT_TRUE(instrument.takeCalls().empty());

  const ASlider& minimum = panel.minSlider();
  // A point inside the 22 by 61 track; the drag then goes up by 32 pixels, and up means a larger
  // value.
  CPoint where(minimum.getAbsolutePosX(true) + 10, minimum.getAbsolutePosY(true) + 40);
  editor->onMouseDown(where, kLButton);
  where.y -= 32;
  editor->onMouseMoved(where, kLButton);
  editor->onMouseUp(where, kLButton);
  EXPECT_EQ(instrument.takeCalls(), Lines{"setControlMin 0.25"});
  // The range belongs to the control and parameter together, hence the three keys.
  EXPECT_FLOAT_EQ(instrument.getControlMin(Type::cc, 7, kParam), 0.25f);
  idle();
  EXPECT_FLOAT_EQ(panel.getMin(), 0.25f);
  // A quarter of the 52 pixels of travel is 13, and 52 - 13 = 39.
  EXPECT_EQ(panel.minSlider().getCursorPosition(), 39);
  EXPECT_TRUE(instrument.takeCalls().empty());
  // The pseudo-parameters' values never reach the plug-in: only the bracket of the drag does.
  Lines calls;
  for (const auto& call : plugin.calls()) calls.push_back(FakeVstInstrument::describe(call));
  EXPECT_EQ(calls, (Lines{"begin 279", "end 279"}));
}

TEST_F(LearnWindowTest, TheWindowOpensBesideItsWidgetAndNothingThatCanAutoHideDisplacesIt) {
  struct Case {
    int x;
    int y;  // in the root panel; the frame lies 27 pixels below the window's top
    CPoint window;
  };
  // The opener is 20 pixels wide and high, the window 280 by 114. Right and below adds 20 to both
  // coordinates: (500, 133) gives (520, 153). Left and above subtracts the window's size: (600,
  // 273) gives (320, 159). For (501, 134) the y would be 20 and is raised to 27.
  const Case cases[] = {
      {100, 100, {120, 120}},   // right of and below the widget
      {600, 273, {320, 159}},   // absolute (600, 300): left of and above it
      {500, 133, {520, 153}},   // absolute (500, 160): still right and below
      {501, 134, {221, 27}},    // one pixel further: left and above, kept below the view's top
      {501, 170, {221, 56}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "widget at " << c.x << "," << c.y);
    // Opening marks the widget as dragged, so the mark is removed first to let each case prove
    // that it is set.
    opener->setDragged(false);
    open(c.x, c.y);
    const AMidiLearnWindow* window = instrument.window();
    EXPECT_EQ(window->getRect(), CRect(c.window, 280, 114));
    EXPECT_EQ(root->getWindow(), window);
    EXPECT_TRUE(opener->isDragged());
  }

  AControlPopup popup(&instrument, kParam);
  // The root panel refuses the popup while the learn window is up, and the learn window stays in
  // place.
  EXPECT_FALSE(root->showWindow(&popup));
  EXPECT_EQ(root->getWindow(), instrument.window());
}

TEST_F(LearnWindowTest, TheCloseButtonHidesTheWindowAndLearningGoesOnWithoutAParameter) {
  AMidiLearnPanel& panel = open();
  click(instrument.window()->getCloseButton());
  EXPECT_EQ(root->getWindow(), nullptr);
  // -1 stands for no parameter, in the panel and in the instrument alike; learn mode itself stays
  // on.
  EXPECT_EQ(panel.getParameter(), -1);
  EXPECT_EQ(instrument.learntParameter(), -1);
  EXPECT_TRUE(instrument.isLearningControl());

  // Closed while not learning, the window keeps its parameter.
  AMidiLearnPanel& again = open();
  // open() has switched learning on, so it must be switched off before closing to reach the other
  // branch.
  instrument.setLearning(false);
  instrument.window()->close();
  EXPECT_EQ(again.getParameter(), kParam);
  EXPECT_EQ(instrument.learntParameter(), kParam);
}

TEST_F(LearnWindowTest, PaintsItsTitleAndTheNameOfTheParameterBeingLearnt) {
  open();
  // Large enough for the 280 by 114 window painted at offset (10, 20).
  RecordingDrawContext context(400, 200);
  instrument.window()->paint(&context, 10, 20);
  Lines texts;
  for (const auto& drawn : context.drawn()) {
    if (drawn.what == "text") texts.push_back(drawn.text);
  }
  // The MSB and LSB choices are hidden while the controller choice shows.
  EXPECT_EQ(texts, (Lines{"MIDI Control Setup", "Learning:   Cutoff", "Min", "Max", "Use NRPN", "Control #0",
                          "UNASSIGNED"}));
}

}  // namespace a_midi_learn_window_test
