/*
 * Exercises cable patching end to end: mouse, menu and key events enter through the editor window,
 * and the checks read back the parameters, highlighted jacks, menu entries and cables that result.
 * An input's parameter holds the connection itself: the id of the output feeding it, -1 for none
 * or -2 for bypassed. Gestures change that value at once, while the cable set catches up only at
 * the next timed rebuild. The tests therefore call pass(600), which outlasts the roughly 510 ms
 * between rebuilds, before looking at cables.
 */
#include "gui/editor/CableConnectionManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/gui/editor/CableEditorFixture.h"

namespace cable_connection_manager_test {

using Lines = std::vector<std::string>;

// Adds eight jacks to the fixture's empty synthesizer panel: four outputs, three plain inputs and
// one modulation input. Tests rely on their ids, since those are the values written to the input
// parameters.
class ConnectionTest : public CableEditorTest {
 protected:
  void SetUp() override {
    out1 = out(1);
    out3 = out(3);
    out16 = out(16);
    out35 = out(35);
    in193 = in(193);
    in194 = in(194);
    in223 = in(223);
    mod231 = mod(231);
    pass(10);
  }
  // A drop point away from the jacks. With the view unscrolled it maps to (600, 547) in the
  // window, below the bottom edge at 527, so a release here also covers letting go outside the
  // window.
  static CPoint nowhere() { return CPoint(600, 520); }
  // The jacks that are highlighted.
  std::vector<const ACable*> highlighted() const {
    std::vector<const ACable*> lit;
    // The order here must match inputs() and outputs(), because the tests compare whole vectors.
    // The casts give the braced list a single element type.
    for (const ACable* jack : {static_cast<ACable*>(out1), static_cast<ACable*>(out3), static_cast<ACable*>(out16),
                               static_cast<ACable*>(out35), static_cast<ACable*>(in193), static_cast<ACable*>(in194),
                               static_cast<ACable*>(in223), static_cast<ACable*>(mod231)}) {
      if (jack->isHighLighted()) lit.push_back(jack);
    }
    return lit;
  }
  std::vector<const ACable*> inputs() const { return {in193, in194, in223, mod231}; }
  std::vector<const ACable*> outputs() const { return {out1, out3, out16, out35}; }
  // The entries of the last menu shown, submenus indented.
  Lines lastMenu() const {
    // Stays empty if no menu has been shown yet.
    Lines lines;
    if (const ScriptedUiService::Record* record = ui_.lastMenu()) addItems(lines, record->menu.items, 0);
    return lines;
  }
  // Walks the menu depth first, so a submenu's entries follow their parent directly. Each level
  // adds two spaces: an output inside a family inside "Connect" is at depth 2 and gets four.
  static void addItems(Lines& lines, const std::vector<UiService::MenuItem>& items, int depth) {
    for (const UiService::MenuItem& item : items) {
      lines.push_back(std::string(static_cast<size_t>(2 * depth), ' ') + item.title);
      addItems(lines, item.submenu, depth + 1);
    }
  }
  // Opens the jack's menu with a right click and picks the entry at `path` (or cancels).
  void menu(const ACable* jack, std::vector<std::string> path) {
    // The answer has to be queued before the click, because the click is what opens the menu and
    // consumes it.
    if (path.empty()) {
      ui_.answerMenuCancel();
    } else {
      ui_.answerMenu(std::move(path));
    }
    click(jack->getCentre(), kRButton);
  }

  ACableOutput* out1 = nullptr;
  ACableOutput* out3 = nullptr;
  ACableOutput* out16 = nullptr;
  ACableOutput* out35 = nullptr;
  ACableInput* in193 = nullptr;
  ACableInput* in194 = nullptr;
  ACableInput* in223 = nullptr;
  AModulationInput* mod231 = nullptr;
};

TEST_F(ConnectionTest, ADragFromAnOutputToAnInputConnectsThemWithACableBetweenTheirCentres) {
  press(out1->getCentre());
  // Pressing an output lights up the jacks that could complete the connection, which are the
  // inputs, including the modulation input.
  EXPECT_EQ(highlighted(), inputs());
  drag(CPoint(400, 250));
  release(in193->getCentre());
  // The input's parameter receives the id of the output, here 1.
  EXPECT_EQ(param(193), 1.0f);
  EXPECT_TRUE(highlighted().empty());
  EXPECT_EQ(cableOf(in193), nullptr);  // cables come with the next rebuild

  pass(600);
  ASSERT_EQ(cables().getCount(), 1);
  const Cable* cable = cableOf(in193);
  ASSERT_NE(cable, nullptr);
  EXPECT_EQ(cable->getFlavor(), 1);
  // On a plugged cable node 0 sits at the input and the last node at the output, even though this
  // drag began at the output.
  EXPECT_EQ(rounded(cable->getNode(0)), in193->getCentre());
  EXPECT_EQ(rounded(cable->getNode(Cable::kNodeCount - 1)), out1->getCentre());
  EXPECT_EQ(manager.getDragCable(), nullptr);
  // Fixed coordinates tie the centres to the layout, so the comparisons above cannot pass with
  // both jacks misplaced together.
  EXPECT_EQ(in193->getCentre(), CPoint(459, 314));
  EXPECT_EQ(out1->getCentre(), CPoint(210, 162));
}

TEST_F(ConnectionTest, TheCableFollowsThePointerFromTheRebuildAfterThePress) {
  press(out16->getCentre());
  drag(CPoint(500, 400));
  pass(600);
  Cable* following = manager.getDragCable();
  ASSERT_NE(following, nullptr);
  EXPECT_EQ(following->getFlavor(), 2);  // the output's
  EXPECT_TRUE(following->isFingerImmune());
  EXPECT_TRUE(following->isSelected());
  // While dragged from an output, the cable has node 0 at that output and its last node at the
  // pointer.
  EXPECT_EQ(rounded(following->getNode(0)), out16->getCentre());
  // The pointer moved before the cable existed, so the rebuild must place the free end at the last
  // known position. The next drag moves the existing cable with no time passing.
  EXPECT_EQ(rounded(following->getNode(Cable::kNodeCount - 1)), CPoint(500, 400));
  drag(CPoint(520, 380));
  EXPECT_EQ(rounded(following->getNode(Cable::kNodeCount - 1)), CPoint(520, 380));
  pass(600);
  EXPECT_EQ(manager.getDragCable(), following);  // found again at every rebuild

  release(nowhere());
  // The cable object is still readable here because a release only ends the drag; the next rebuild
  // removes it from the set.
  EXPECT_FALSE(following->isFingerImmune());
  EXPECT_EQ(manager.getDragCable(), nullptr);
  EXPECT_TRUE(highlighted().empty());
  for (int id : {193, 194, 223, 231}) EXPECT_EQ(param(id), -1.0f) << id;
  pass(600);
  EXPECT_EQ(cables().getCount(), 0);
}

TEST_F(ConnectionTest, PressingAnInputWithACablePullsItOutAndTheOtherEndCanBePluggedElsewhere) {
  set(193, 1.0f);
  pass(600);
  Cable* plugged = cableOf(in193);
  ASSERT_NE(plugged, nullptr);
  press(in193->getCentre());
  EXPECT_EQ(param(193), -1.0f);  // at once
  // The inputs light up although an input was pressed: the cable is still held by its output end,
  // so it is an input that is wanted next.
  EXPECT_EQ(highlighted(), inputs());
  pass(600);
  // The cable pulled out is the one that follows the pointer, its input end in hand.
  ASSERT_EQ(manager.getDragCable(), plugged);
  EXPECT_EQ(plugged->getFlavor(), 1);
  drag(CPoint(480, 420));
  EXPECT_EQ(rounded(plugged->getNode(0)), CPoint(480, 420));
  EXPECT_EQ(rounded(plugged->getNode(Cable::kNodeCount - 1)), out1->getCentre());
  pass(600);
  ASSERT_NE(manager.getDragCable(), nullptr);
  drag(CPoint(470, 400));
  const Cable* following = manager.getDragCable();
  // After another rebuild either end may be the one in hand, so the check finds the end at the
  // pointer and expects the opposite one at the output.
  const bool firstFollows = rounded(following->getNode(0)) == CPoint(470, 400);
  EXPECT_EQ(rounded(following->getNode(firstFollows ? Cable::kNodeCount - 1 : 0)), out1->getCentre());
  release(in194->getCentre());
  EXPECT_EQ(param(194), 1.0f);
  EXPECT_EQ(param(193), -1.0f);
  EXPECT_TRUE(highlighted().empty());
  pass(600);
  EXPECT_EQ(cableOf(in193), nullptr);
  EXPECT_NE(cableOf(in194), nullptr);
  EXPECT_EQ(cables().getCount(), 1);

  // Released over nothing, the picked-up cable is gone.
  press(in194->getCentre());
  release(nowhere());
  EXPECT_EQ(param(194), -1.0f);
  pass(600);
  EXPECT_EQ(cables().getCount(), 0);
}

TEST_F(ConnectionTest, AnInputWithoutACableStartsANewOneAndAReleaseOverAnotherInputChangesNothing) {
  struct Case {
    std::string name;
    float before;
  };
  // Both -1 and -2 mean that no cable is plugged in, so the press has nothing to pull out and
  // starts a new one.
  for (const Case& c : {Case{"unplugged", -1.0f}, Case{"bypassed", -2.0f}}) {
    SCOPED_TRACE(c.name);
    set(194, c.before);
    press(in194->getCentre());
    EXPECT_EQ(highlighted(), outputs());
    pass(600);
    ASSERT_NE(manager.getDragCable(), nullptr);
    // No output is attached yet to lend its flavour, so the loose one is used.
    EXPECT_EQ(manager.getDragCable()->getFlavor(), CableConnectionManager::kLooseFlavour);
    EXPECT_EQ(manager.getDragCable()->getData(), in194);
    release(in223->getCentre());  // a jack of the same kind
    // The failed drop must keep the exact earlier value: a bypassed input stays at -2 rather than
    // falling back to -1.
    EXPECT_EQ(param(194), c.before);
    EXPECT_EQ(param(223), -1.0f);
    pass(600);
    press(in194->getCentre());
    release(out3->getCentre());
    // Dragging from input to output writes the same value as the opposite direction: the output's
    // id into the input.
    EXPECT_EQ(param(194), 3.0f);
    EXPECT_TRUE(highlighted().empty());
    set(194, -1.0f);
    pass(600);
  }
}

// Outputs 0, 2, 4, 9, 14 and 42 have no jack. An input that names one keeps its value, gets no
// cable and a warning line at every rebuild; a press starts a new cable from the input.
TEST_F(ConnectionTest, AnInputFedByAnOutputWithoutAJackKeepsItsValue) {
  set(193, 2.0f);
  testing::internal::CaptureStdout();
  pass(1100);  // rebuilds at 510 and 1020
  const std::string warnings = testing::internal::GetCapturedStdout();
  EXPECT_EQ(warnings, "WARNING : connection 193 -> 2 output not found\n"
                      "WARNING : connection 193 -> 2 output not found\n");
  EXPECT_EQ(cables().getCount(), 0);

  // The rebuilds during the next steps warn again. This capture keeps those lines out of the test
  // log, and its text is discarded below.
  testing::internal::CaptureStdout();
  press(in193->getCentre());
  EXPECT_EQ(param(193), 2.0f);
  EXPECT_EQ(highlighted(), outputs());
  drag(CPoint(600, 400));
  release(CPoint(600, 400));
  // Dropping over nothing leaves 2, unlike a cable that was really pulled out, whose input has
  // already gone to -1 at the press.
  EXPECT_EQ(param(193), 2.0f);
  pass(600);
  EXPECT_EQ(cables().getCount(), 0);
  press(in193->getCentre());
  release(out3->getCentre());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(param(193), 3.0f);
}

TEST_F(ConnectionTest, ValuesThatAreNoOutputIdHoldNoCable) {
  struct Case {
    float value;
    int connection;
  };
  // Fractions are cut toward zero, so 5.7 gives 5, -0.5 gives 0 and -2.5 gives -2. NaN, infinity
  // and values beyond the int range, such as 3.0e9 against a maximum of about 2.147e9, have no
  // defined conversion to int and must yield -1.
  const Case cases[] = {
      {1.0f, 1},
      {5.7f, 5},
      {-0.5f, 0},
      {-1.0f, -1},
      {-2.0f, -2},
      {-2.5f, -2},
      {std::numeric_limits<float>::quiet_NaN(), -1},
      {std::numeric_limits<float>::infinity(), -1},
      {3.0e9f, -1},
      {-3.0e9f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CableConnectionManager::connectionOf(c.value), c.connection);
    set(223, c.value);
    EXPECT_EQ(manager.isInputConnected(223), c.connection);
  }
  set(223, std::numeric_limits<float>::quiet_NaN());
  pass(600);  // no cable, no warning, nothing undefined
  EXPECT_EQ(cables().getCount(), 0);
}

TEST_F(ConnectionTest, AnOutputIsConnectedToTheFirstInputItFeeds) {
  EXPECT_EQ(manager.isOutputConnected(1), -1);
  set(223, 1.0f);
  EXPECT_EQ(manager.isOutputConnected(1), 223);
  set(194, 1.0f);
  // "First" does not mean connected first: 223 was fed earlier, yet 194 is reported.
  EXPECT_EQ(manager.isOutputConnected(1), 194);
  EXPECT_EQ(manager.isOutputConnected(3), -1);
}

TEST_F(ConnectionTest, JacksAreFoundUnderThePointerByKind) {
  EXPECT_EQ(manager.getOutputConnectorAt(out1->getCentre().x, out1->getCentre().y), out1);
  EXPECT_EQ(manager.getInputConnectorAt(out1->getCentre().x, out1->getCentre().y), nullptr);
  // Modulation inputs are found by the same lookup as plain inputs.
  EXPECT_EQ(manager.getInputConnectorAt(mod231->getCentre().x, mod231->getCentre().y), mod231);
  EXPECT_EQ(manager.getOutputConnectorAt(nowhere().x, nowhere().y), nullptr);
}

TEST_F(ConnectionTest, JacksRegisterInTheFamiliesTheyHave) {
  ACableConnectorStyle* style = gui.GetConnectorStyle(0);
  // The kinds are bit flags, so one jack can belong to several. This output is audio and trigger,
  // while the input below is trigger only and must stay out of the audio inputs.
  auto* both = new ACableOutput(style, &instrument, 40, "Both", ACable::kAudio | ACable::kTrigger);
  auto* trigger = new ACableInput(style, &instrument, 240, "Trigger", ACable::kTrigger);
  synth->addComponent(both);
  synth->addComponent(trigger);
  manager.registerOutputConnector(both, "LFO");
  manager.registerInputConnector(trigger, "LFO");
  EXPECT_EQ(both->getCatName(), "LFO");
  EXPECT_EQ(manager.findAudioOutput(40), both);
  EXPECT_EQ(manager.getAudioInputs().count(240), 0u);
  // The trigger input's menu lists the trigger outputs.
  menu(trigger, {});
  // The fixture's own outputs are missing from this list because only outputs sharing the trigger
  // kind are offered.
  EXPECT_EQ(lastMenu(), (Lines{"Connect", "  LFO", "    Both", "-", "Remove connection", "-", "[ Not Connected ]"}));
  menu(trigger, {"Connect", "LFO", "Both"});
  EXPECT_EQ(param(240), 40.0f);
  menu(trigger, {"Remove connection"});
  EXPECT_EQ(param(240), -1.0f);
}

TEST_F(ConnectionTest, AFullCableSetLeavesConnectionsAndTheDragWithoutCables) {
  CableSetView full;
  // Fills every slot so that the rebuild has no room for either the connection's cable or the
  // dragged one.
  for (int i = 0; i < CableSetView::kCapacity; ++i) full.addCable(i, 0, i, 10, nullptr);
  set(193, 1.0f);
  press(out3->getCentre());
  manager.buildCables(&full);
  EXPECT_EQ(manager.getDragCable(), nullptr);
  EXPECT_EQ(full.getCount(), 0);  // the fillers were not claimed
  drag(CPoint(500, 300));
  release(in194->getCentre());
  // The drag keeps its own state, so the connection is made even though no cable was there to show
  // it.
  EXPECT_EQ(param(194), 3.0f);
}

TEST_F(ConnectionTest, AnInputMenuOffersConnectionsRemovalBypassAndShowsTheSource) {
  set(193, 1.0f);
  menu(in193, {});
  // Families appear alphabetically, not in the order their jacks were created: ADSR comes before
  // OSC1 although outputs 1 and 3 were made first.
  EXPECT_EQ(lastMenu(), (Lines{"Connect", "  ADSR", "    Out", "  OSC1", "    Saw", "    Square", "  Tracking",
                               "    Out 1", "-", "Remove connection", "Bypass default connection", "-",
                               "Connected to [ OSC1 - Saw ]"}));
  // At the jack's bottom left in the window.
  ASSERT_NE(ui_.lastMenu(), nullptr);
  EXPECT_EQ(ui_.lastMenu()->menu.target.getTopLeft(), window(CPoint(450, 305 + 19)));

  menu(in193, {"Connect", "OSC1", "Square"});
  EXPECT_EQ(param(193), 3.0f);
  menu(in193, {"Remove connection"});
  EXPECT_EQ(param(193), -1.0f);
  menu(in193, {});
  EXPECT_EQ(lastMenu().back(), "[ Not Connected ]");
  menu(in193, {"Bypass default connection"});
  EXPECT_EQ(param(193), -2.0f);
  EXPECT_TRUE(in193->isBypassed());

  // An input without a plug picture has no bypass; one fed by an output without a jack names it.
  set(231, 99.0f);
  menu(mod231, {});
  EXPECT_EQ(lastMenu(), (Lines{"Connect", "  ADSR", "    Out", "  OSC1", "    Saw", "    Square", "  Tracking",
                               "    Out 1", "-", "Remove connection", "-", "Connected to [ 99 ]"}));
  menu(in193, {"Connect", "ADSR", "Out"});
  // Connecting overwrites the bypass value -2 left by the earlier step.
  EXPECT_EQ(param(193), 16.0f);
}

TEST_F(ConnectionTest, AnOutputMenuListsEveryInputItFeedsAndRemovesThemAll) {
  menu(out1, {});
  EXPECT_EQ(lastMenu(), (Lines{"Connect", "  Processor", "    In 1", "    In AM 1-2", "  VCF", "    Audio1",
                               "    Audio2", "-", "Remove connection", "-", "[ Not Connected ]"}));
  set(223, 1.0f);
  set(193, 1.0f);
  set(194, 3.0f);
  menu(out1, {});
  const Lines shown = lastMenu();
  // Ten entries up to the second separator plus one line for each input fed, here two. Input 194
  // is fed by output 3 and adds none.
  ASSERT_EQ(shown.size(), 12u);
  // The inputs fed are listed with 193 before 223, neither by family name nor in the order they
  // were connected.
  EXPECT_EQ(Lines(shown.end() - 2, shown.end()),
            (Lines{"Connected to [ VCF - Audio1 ]", "Connected to [ Processor - In 1 ]"}));
  menu(out1, {"Remove connection"});
  EXPECT_EQ(param(193), -1.0f);
  EXPECT_EQ(param(223), -1.0f);
  // Removal clears only the inputs this output feeds.
  EXPECT_EQ(param(194), 3.0f);
  menu(out1, {"Connect", "Processor", "In AM 1-2"});
  EXPECT_EQ(param(231), 1.0f);
}

// The menus are built afresh at every opening, from the jacks enabled then.
TEST_F(ConnectionTest, MenusListOnlyTheJacksEnabledWhenTheyOpen) {
  out35->setEnabled(false);
  menu(in193, {});
  Lines shown = lastMenu();
  // Guards the iterator arithmetic below, which would run past the end of a shorter menu.
  ASSERT_GE(shown.size(), 7u);
  // Output 35 is the only jack in Tracking, so the whole family disappears instead of leaving an
  // empty submenu.
  EXPECT_EQ(Lines(shown.begin(), shown.begin() + 7),
            (Lines{"Connect", "  ADSR", "    Out", "  OSC1", "    Saw", "    Square", "-"}));
  out35->setEnabled(true);
  menu(in193, {});
  shown = lastMenu();
  ASSERT_GE(shown.size(), 9u);
  EXPECT_EQ(Lines(shown.begin() + 6, shown.begin() + 9), (Lines{"  Tracking", "    Out 1", "-"}));
  in194->setEnabled(false);
  menu(out1, {});
  shown = lastMenu();
  ASSERT_GE(shown.size(), 7u);
  // VCF still has an enabled input, so it stays and loses only Audio2.
  EXPECT_EQ(Lines(shown.begin() + 4, shown.begin() + 7), (Lines{"  VCF", "    Audio1", "-"}));
}

TEST_F(ConnectionTest, BackspaceOrDeletePullsOutTheSelectedCable) {
  for (unsigned char virtualKey : {kVirtBackspace, kVirtDelete}) {
    SCOPED_TRACE(int{virtualKey});
    set(193, 1.0f);
    // Lets the cable come to rest, so that its middle node is still under the pointer when the
    // click selects it.
    settle();
    const Cable* cable = cableOf(in193);
    ASSERT_NE(cable, nullptr);
    click(middleOf(*cable));
    EXPECT_TRUE(cable->isSelected());
    EXPECT_TRUE(key(virtualKey));
    EXPECT_EQ(param(193), -1.0f);
    EXPECT_EQ(cables().getCount(), 1);  // until the next rebuild
    pass(600);
    EXPECT_EQ(cables().getCount(), 0);
  }
  // Without a selected cable the keys change nothing.
  set(194, 3.0f);
  pass(600);
  // The key counts as handled even with nothing selected; only keys other than these two, like the
  // 'a' below, are reported as unhandled.
  EXPECT_TRUE(key(kVirtDelete));
  EXPECT_EQ(param(194), 3.0f);
  VstKeyCode other{'a', 0, 0};
  EXPECT_FALSE(frame->keyDown(other));
}

}  // namespace cable_connection_manager_test
