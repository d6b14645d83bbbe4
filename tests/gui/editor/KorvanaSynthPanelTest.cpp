// The synthesizer panel: its children against the layout rows and the instrument's panel, the two
// trap doors, the skin, the tracking buttons and the curve window.
#include "gui/editor/KorvanaSynthPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/editor/ACableInput.h"
#include "gui/editor/ACableOutput.h"
#include "gui/editor/AModulationInput.h"
#include "gui/editor/KORBigCurveEdit.h"
#include "gui/editor/KORSmallCurveView.h"
#include "gui/editor/KorCurveEditWindow.h"
#include "gui/editor/KorvanaConnectionManager.h"
#include "gui/editor/KorvanaGuiInterface.h"
#include "gui/editor/KorvanaJackFactory.h"
#include "gui/editor/KorvanaPanelRows.h"
#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AFrame.h"
#include "gui/toolkit/AHitZone.h"
#include "gui/toolkit/AKickButton.h"
#include "gui/toolkit/AKnob.h"
#include "gui/toolkit/ALamp.h"
#include "gui/toolkit/ASlider.h"
#include "gui/toolkit/ASwitch.h"
#include "gui/toolkit/BitmapManager.h"
#include "gui/toolkit/DrawingHelpers.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/COffscreenContext.h"
#include "platform/gui/Surface.h"
#include "support/KitFixture.h"
#include "tools/support/FakeKorvanaInterface.h"
#include "tools/support/FakeVstInstrument.h"

namespace L = EditorLayout;

namespace korvana_synth_panel_test {

// A dynamic_cast also matches derived classes, so the order decides where a child fits two types:
// the narrower type, such as the modulation input or the kick button, is asked about before the
// wider one.
L::Kind kindOf(const AComponent* child) {
  if (dynamic_cast<const KORSmallCurveView*>(child)) return L::Kind::CurveView;
  if (dynamic_cast<const AHitZone*>(child)) return L::Kind::HitZone;
  if (dynamic_cast<const AModulationInput*>(child)) return L::Kind::ModulationInput;
  if (dynamic_cast<const ACableInput*>(child)) return L::Kind::Input;
  if (dynamic_cast<const ACableOutput*>(child)) return L::Kind::Output;
  if (dynamic_cast<const AKickButton*>(child)) return L::Kind::KickButton;
  if (dynamic_cast<const ASwitch*>(child)) return L::Kind::Switch;
  if (dynamic_cast<const ASlider*>(child)) return L::Kind::Slider;
  if (dynamic_cast<const AKnob*>(child)) return L::Kind::Knob;
  if (dynamic_cast<const ALamp*>(child)) return L::Kind::Lamp;
  if (dynamic_cast<const AButton*>(child)) return L::Kind::Button;
  // Whatever matches nothing counts as a Panel. No such kind is among the expected counts, so an
  // unknown child fails the test of the children.
  return L::Kind::Panel;
}

// The parameter, LED, user id, zone or jack id a child shows.
int idOf(const AComponent* child) {
  // Ids are unique only within a kind: lamp 0, button 0 and zone 0 all exist. Lookups therefore
  // need kindOf as well.
  if (auto* c = dynamic_cast<const ASwitch*>(child)) return c->getParameterId();
  if (auto* c = dynamic_cast<const ASlider*>(child)) return c->getParameterId();
  if (auto* c = dynamic_cast<const AKnob*>(child)) return c->getParameterId();
  if (auto* c = dynamic_cast<const ALamp*>(child)) return c->getLedNumber();
  if (auto* c = dynamic_cast<const AHitZone*>(child)) return c->getZone();
  if (auto* c = dynamic_cast<const ACable*>(child)) return c->getId();
  // The curve view has no id of its own; -1 is what its layout row carries.
  if (dynamic_cast<const KORSmallCurveView*>(child)) return -1;
  return child->getUserId();
}

// Holds a synthesizer panel in a root panel, with real jacks and a connection manager on a fake
// plug-in. Parameters written to the plug-in are echoed to the gui and from there to the panel, so
// a click can be followed all the way round. Time comes from the fixture's clock, which moves only
// when a test advances it.
class SynthPanelTest : public KitFixture {
 protected:
  static constexpr int kLeftDoorControls = 9;
  static constexpr int kTrackingDoorControls = 25;

  SynthPanelTest() {
    BitmapManager::regist();
    // Without this echo a click would change the stored value but never come back to the panel,
    // and neither the doors nor the curve window would react.
    plugin.setEchoTarget([this](int id, float value) { gui.setParameter(id, value); });
    instrument.setGuiInterface(&gui);
    gui.setInstrumentInterface(&instrument);
    instrument.setConnectionManager(&manager);
  }
  ~SynthPanelTest() override {
    // The panels are destroyed here, while the bitmaps, the gui and the instrument they use still
    // exist. After a test has released root this does nothing.
    root.reset();
    BitmapManager::unregist();
  }

  // The panel at its place in a root panel, built on the plug-in's values of the moment.
  KorvanaSynthPanel& build() {
    // Parameters set before this call decide the state the panel starts in. The root owns the
    // panel; synth is a plain pointer that is valid as long as the root keeps it.
    root = std::make_unique<APanel>(&instrument, &gui);
    root->setBounds(0, 0, L::kRootPanelSize.width, L::kRootPanelSize.height);
    gui.setRootPanel(root.get());
    synth = new KorvanaSynthPanel(&instrument, &gui, &jacks);
    const L::Rect b = L::panelBounds(L::PanelId::Synthesizer);
    synth->setBounds(b.x, b.y, b.width, b.height);
    root->addComponent(synth);
    return *synth;
  }

  // One idle pass after `millis` of time.
  void after(int millis) {
    // The clock moves first, so the idle pass sees the new time.
    clock_.advance(millis);
    synth->idle();
  }
  // A measuring pass, then one after `millis`: a door set moving gets that much time.
  void animate(int millis) {
    // The first pass gives the door a starting time without moving it. Without it, the time spent
    // before the door was set moving could count as animation.
    synth->idle();
    after(millis);
  }

  AComponent* child(L::Kind kind, int id) {
    for (AComponent* c : synth->getComponents()) {
      if (kindOf(c) == kind && idOf(c) == id) return c;
    }
    // Null when no child fits. click does not test for it, so callers must ask for a child that
    // exists.
    return nullptr;
  }
  // Presses and releases the middle of a child.
  bool click(const AComponent* target) {
    // Coordinates are relative to the synthesizer panel, like the children's own positions.
    const int x = target->getX() + target->getWidth() / 2;
    const int y = target->getY() + target->getHeight() / 2;
    const bool taken = synth->mousePressed(x, y, kLButton);
    synth->mouseReleased(x, y);
    // Reports whether the press was taken. The release is sent in either case, so no press stays
    // pending for the next click.
    return taken;
  }
  void clickZone(int zone) { click(child(L::Kind::HitZone, zone)); }

  // The children of the rows that carry `list`.
  std::vector<AComponent*> membersOf(unsigned list) {
    std::vector<AComponent*> members;
    const auto rows = L::panelRows(L::PanelId::Synthesizer);
    const auto& children = synth->getComponents();
    for (size_t i = 0; i < children.size(); ++i) {
      // The lists are bit flags, so a row may belong to several. Child i belongs to row i, and the
      // loop runs over the children because the table has two more rows, the doors, at its end.
      if ((rows[i].lists & list) != 0) members.push_back(children[i]);
    }
    return members;
  }
  int enabledCount(const std::vector<AComponent*>& components) {
    int enabled = 0;
    for (const AComponent* c : components) enabled += c->isEnabled() ? 1 : 0;
    return enabled;
  }

  FakeVstInstrument plugin;
  FakeKorvanaInterface instrument{&plugin};
  KorvanaGuiInterface gui;
  KorvanaConnectionManager manager{&instrument, &gui};
  KorvanaJackFactory jacks;
  std::unique_ptr<APanel> root;
  KorvanaSynthPanel* synth = nullptr;
};

TEST_F(SynthPanelTest, EveryChildIsItsRowInRowOrder) {
  build();
  const auto rows = L::panelRows(L::PanelId::Synthesizer);
  const auto& children = synth->getComponents();
  // The two door rows make no child; they come last.
  ASSERT_EQ(children.size() + 2, rows.size());
  std::map<L::Kind, int> perKind;
  for (size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE(i);
    const AComponent* c = children[i];
    const L::WidgetRow& row = rows[i];
    ++perKind[kindOf(c)];
    EXPECT_EQ(static_cast<int>(kindOf(c)), static_cast<int>(row.kind));
    EXPECT_EQ(idOf(c), row.id);
    EXPECT_EQ(c->getRect(), CRect(row.bounds.x, row.bounds.y, row.bounds.right(), row.bounds.bottom()));
    if (auto* s = dynamic_cast<const ASwitch*>(c)) {
      // Styles are compared by address: the gui hands out one shared object per style number.
      EXPECT_EQ(s->getStyle(), gui.GetSwitchStyle(row.style));
    }
    if (auto* lamp = dynamic_cast<const ALamp*>(c)) {
      EXPECT_EQ(lamp->getStyle(), gui.GetSwitchStyle(row.style));
    }
    if (auto* jack = dynamic_cast<const ACable*>(c)) {
      EXPECT_EQ(jack->getStyle(), gui.GetConnectorStyle(row.style));
      EXPECT_EQ(jack->getName(), row.name);
      EXPECT_EQ(jack->getCatName(), row.category);
    }
    if (auto* out = dynamic_cast<const ACableOutput*>(c)) {
      EXPECT_EQ(out->getFlavor(), row.flavour);
    }
    if (auto* mod = dynamic_cast<const AModulationInput*>(c)) {
      EXPECT_EQ(mod->getAmountId(), row.amount);
    }
    if (auto* button = dynamic_cast<const AButton*>(c)) {
      // The panel itself must listen to its buttons, or a press would not lead to the curve
      // window.
      EXPECT_EQ(button->getListener(), synth);
    }
  }
  const std::map<L::Kind, int> expected = {
      {L::Kind::Slider, 80},         {L::Kind::Knob, 13},   {L::Kind::Switch, 10}, {L::Kind::KickButton, 1},
      {L::Kind::Lamp, 4},            {L::Kind::Button, 4},  {L::Kind::Input, 50},  {L::Kind::ModulationInput, 8},
      {L::Kind::Output, 36},         {L::Kind::CurveView, 1}, {L::Kind::HitZone, 2}};
  // The whole map is compared, so a kind that should not occur fails as well as a wrong count. The
  // counts add up to 209 children, and the two doors make 211 rows.
  EXPECT_EQ(perKind, expected);
  // The lists, and the kinds each may hold.
  const struct {
    unsigned list;
    size_t size;
  } lists[] = {{L::kLampsList, 4}, {L::kLeftDoorList, 9}, {L::kTrackingDoorList, 25}, {L::kSkinnedSwitchesList, 4}};
  // The sizes 9 and 25 are the fixture's constants for the door controls, on which the tests of
  // the doors rely.
  for (const auto& l : lists) EXPECT_EQ(membersOf(l.list).size(), l.size) << l.list;
  for (AComponent* lamp : membersOf(L::kLampsList)) EXPECT_EQ(kindOf(lamp), L::Kind::Lamp);
  for (AComponent* s : membersOf(L::kSkinnedSwitchesList)) EXPECT_EQ(kindOf(s), L::Kind::Switch);
  for (AComponent* s : membersOf(L::kLeftDoorList)) EXPECT_EQ(kindOf(s), L::Kind::Slider);
}

// Samples of the instrument's panel, in its construction order.
TEST_F(SynthPanelTest, ChildrenHoldTheInstrumentsPanel) {
  build();
  const struct {
    size_t index;
    L::Kind kind;
    int style, id, x, y;
  } samples[] = {
      {0, L::Kind::Lamp, 1, 0, 40, 27},           {1, L::Kind::Knob, 0, 113, 63, 19},
      {2, L::Kind::Output, 0, 24, 111, 82},       {11, L::Kind::Slider, 19, 118, 137, 74},
      {89, L::Kind::KickButton, 9, 125, 647, 170}, {93, L::Kind::Input, 1, 202, 644, 252},
      {102, L::Kind::Switch, 8, 207, 755, 246},   {125, L::Kind::Slider, 0, 86, 56, 350},
      {133, L::Kind::Slider, 15, 138, 109, 325},  {156, L::Kind::ModulationInput, 2, 231, 299, 333},
      {164, L::Kind::Switch, 10, 132, 439, 334},  {170, L::Kind::Lamp, 1, 3, 391, 417},
      {192, L::Kind::Button, 0, 2, 855, 385},     {197, L::Kind::Knob, 3, 77, 806, 410},
      {205, L::Kind::Output, 0, 38, 831, 408},    {206, L::Kind::CurveView, -1, -1, 698, 334},
      {207, L::Kind::HitZone, -1, 0, 76, 440},    {208, L::Kind::HitZone, -1, 1, 830, 440},
  };
  const auto rows = L::panelRows(L::PanelId::Synthesizer);
  const auto& children = synth->getComponents();
  for (const auto& s : samples) {
    SCOPED_TRACE(s.index);
    ASSERT_LT(s.index, children.size());
    const AComponent* c = children[s.index];
    EXPECT_EQ(kindOf(c), s.kind);
    if (s.style >= 0) {
      EXPECT_EQ(rows[s.index].style, s.style);
    }
    EXPECT_EQ(idOf(c), s.id);
    EXPECT_EQ(c->getX(), s.x);
    EXPECT_EQ(c->getY(), s.y);
  }
  EXPECT_EQ(children[206]->getRect(), CRect(698, 334, 798, 425));
  EXPECT_EQ(children[207]->getRect(), CRect(76, 440, 96, 460));
  // The last column is the flavour for an output and the amount id for a modulation input. A plain
  // input has neither, so its -1 is not looked at.
  const struct {
    size_t index;
    const char* name;
    const char* category;
    int flavourOrAmount;
  } jackSamples[] = {{2, "Out", "External", 1},        {93, "Trig all", "AR", -1},
                     {95, "Keyboard Trig", "Keyboard", 2}, {156, "In AM 1-2", "Processor", 66},
                     {198, "In 1", "Tracking", 70},   {205, "Out 4", "Tracking", 3}};
  for (const auto& j : jackSamples) {
    SCOPED_TRACE(j.index);
    const auto* jack = dynamic_cast<const ACable*>(children[j.index]);
    ASSERT_NE(jack, nullptr);
    EXPECT_EQ(jack->getName(), j.name);
    EXPECT_EQ(jack->getCatName(), j.category);
    if (auto* out = dynamic_cast<const ACableOutput*>(jack)) {
      EXPECT_EQ(out->getFlavor(), j.flavourOrAmount);
    }
    if (auto* mod = dynamic_cast<const AModulationInput*>(jack)) {
      EXPECT_EQ(mod->getAmountId(), j.flavourOrAmount);
    }
  }
}

TEST_F(SynthPanelTest, AStoredOpenLeftDoorOpensInEightStepsOf100Ms) {
  plugin.setParameter(KorvanaSynthPanel::kLeftDoorId, 1.0f);
  build();
  // The sliders are enabled as soon as the panel is built, although the door has not moved yet.
  EXPECT_EQ(enabledCount(membersOf(L::kLeftDoorList)), kLeftDoorControls);
  // Sets the time from which the first 100 ms are counted.
  synth->idle();
  for (int frame = 1; frame <= 8; ++frame) {
    after(100);
    EXPECT_EQ(synth->getLeftDoorFrame(), frame);
  }
  after(100);
  // A ninth step changes nothing, since 8 is the last frame.
  EXPECT_EQ(synth->getLeftDoorFrame(), 8);
}

TEST_F(SynthPanelTest, AClosedLeftDoorStaysClosedAndItsSlidersIgnoreTheMouse) {
  // A value that a click on the slider would be likely to change, so that an unwanted write shows
  // up below.
  plugin.setParameter(86, 0.25f);
  build();
  animate(2000);
  EXPECT_EQ(synth->getLeftDoorFrame(), 0);
  EXPECT_EQ(enabledCount(membersOf(L::kLeftDoorList)), 0);
  // Drops the calls made so far, so that only those of the click are looked at.
  plugin.takeCalls();
  EXPECT_FALSE(click(child(L::Kind::Slider, 86)));
  EXPECT_TRUE(plugin.takeCalls().empty());
  EXPECT_EQ(plugin.storedValue(86), 0.25f);
  // Zone 0 opens it through the parameter, and the slider takes the mouse at once.
  clickZone(0);
  EXPECT_EQ(plugin.storedValue(KorvanaSynthPanel::kLeftDoorId), 1.0f);
  EXPECT_EQ(enabledCount(membersOf(L::kLeftDoorList)), kLeftDoorControls);
  // No idle pass has run since the zone was clicked: the controls follow the door's target and not
  // its picture.
  EXPECT_TRUE(click(child(L::Kind::Slider, 86)));
  animate(1000);
  EXPECT_EQ(synth->getLeftDoorFrame(), 8);
  clickZone(0);
  EXPECT_EQ(plugin.storedValue(KorvanaSynthPanel::kLeftDoorId), 0.0f);
  animate(1000);
  EXPECT_EQ(synth->getLeftDoorFrame(), 0);
}

TEST_F(SynthPanelTest, DoorsStepByTheRoundedHundredsOfMillisecondsSinceTheLastStep) {
  build();
  gui.setParameter(KorvanaSynthPanel::kLeftDoorId, 1.0f);
  synth->idle();
  // 240 ms round to two steps, and the remaining 40 ms are dropped.
  after(240);
  EXPECT_EQ(synth->getLeftDoorFrame(), 2);
  // 40 ms round to no step, and the time of the last step stays as it was. Had the 40 ms left over
  // from before been kept, the door would move here.
  after(40);
  EXPECT_EQ(synth->getLeftDoorFrame(), 2);
  after(40);  // 80 ms since the last step
  EXPECT_EQ(synth->getLeftDoorFrame(), 3);
  // A door turns back at any frame.
  gui.setParameter(KorvanaSynthPanel::kLeftDoorId, 0.0f);
  // Two steps back from frame 3. The direction is taken anew at each pass, so the door need not
  // reach its end first.
  after(200);
  EXPECT_EQ(synth->getLeftDoorFrame(), 1);
  // A long pause ends exactly at the ends.
  after(5000);
  // 5000 ms would be 50 steps; the frame is held at 0, and at 8 in the other direction.
  EXPECT_EQ(synth->getLeftDoorFrame(), 0);
  gui.setParameter(KorvanaSynthPanel::kLeftDoorId, 1.0f);
  after(5000);
  EXPECT_EQ(synth->getLeftDoorFrame(), 8);
  after(5000);
  EXPECT_EQ(synth->getLeftDoorFrame(), 8);
}

TEST_F(SynthPanelTest, TheTrackingDoorStartsClosedAndZoneOneOpensAndClosesIt) {
  build();
  // Fetched once: the members are the same objects for the whole test, and only their enabled
  // state changes.
  const std::vector<AComponent*> tracking = membersOf(L::kTrackingDoorList);
  EXPECT_EQ(enabledCount(tracking), 0);
  EXPECT_TRUE(child(L::Kind::Slider, 54)->isEnabled());  // noise, beside the door
  animate(1000);
  EXPECT_EQ(synth->getTrackingDoorFrame(), 0);
  EXPECT_FALSE(synth->isTrackingDoorOpen());

  clickZone(1);
  EXPECT_EQ(enabledCount(tracking), kTrackingDoorControls);
  animate(700);
  EXPECT_EQ(synth->getTrackingDoorFrame(), 7);
  // The open flag changes only at the ends. At frame 7 the door still counts as closed, although
  // its controls already work.
  EXPECT_FALSE(synth->isTrackingDoorOpen());
  after(100);
  EXPECT_TRUE(synth->isTrackingDoorOpen());

  clickZone(1);
  EXPECT_EQ(enabledCount(tracking), 0);
  animate(300);
  // Three steps down from 8, with the flag still saying open.
  EXPECT_EQ(synth->getTrackingDoorFrame(), 5);
  // Still open until it reaches 0: a click while closing closes again, it does not reverse.
  EXPECT_TRUE(synth->isTrackingDoorOpen());
  clickZone(1);
  animate(1000);
  // Ten steps were due and five were enough. Had the second click reversed the door, it would
  // stand at 8.
  EXPECT_EQ(synth->getTrackingDoorFrame(), 0);
  EXPECT_FALSE(synth->isTrackingDoorOpen());
}

TEST_F(SynthPanelTest, AUsedTrackingJackOpensTheDoorWhichStaysOpenUntilEveryTrackingJackIsFree) {
  build();
  animate(1000);
  // The echo carries this value to the gui, so the jack is in use without any mouse action.
  plugin.setParameter(235, 5.0f);  // a cable from output 5, as a preset load brings it
  after(10);
  // The 10 ms round to no step, so this pass alone notices the used jack and enables the controls
  // before the door moves.
  EXPECT_EQ(enabledCount(membersOf(L::kTrackingDoorList)), kTrackingDoorControls);
  after(1000);
  EXPECT_EQ(synth->getTrackingDoorFrame(), 8);

  // The click asks for closing, but the cable at 235 holds the door open.
  clickZone(1);
  animate(1000);
  EXPECT_EQ(synth->getTrackingDoorFrame(), 8);
  plugin.setParameter(235, ACableInput::kDisconnected);
  // The panel's own tracking input is free now, but an input elsewhere takes a tracking output,
  // which holds the door just as well.
  plugin.setParameter(178, 35.0f);  // tracking output 35 feeds an oscillator
  clickZone(1);
  animate(1000);
  EXPECT_EQ(synth->getTrackingDoorFrame(), 8);
  plugin.setParameter(178, ACableInput::kDisconnected);
  clickZone(1);
  animate(1000);
  EXPECT_EQ(synth->getTrackingDoorFrame(), 0);
}

TEST_F(SynthPanelTest, TrackingJacksInUseKeepTheDoorFromClosing) {
  build();
  // For inputs 235 to 238 any connected output counts, output 0 included; bypassed and
  // disconnected do not. For other inputs the value decides: 35 and 38 are tracking outputs, 34 is
  // not.
  const struct {
    int input;
    float value;
    bool closable;
  } cases[] = {
      {235, 5.0f, false},  {236, 0.0f, false}, {237, ACableInput::kBypassed, true},
      {238, ACableInput::kDisconnected, true}, {178, 35.0f, false}, {193, 38.0f, false}, {178, 34.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.input) + "=" + std::to_string(c.value));
    plugin.setParameter(c.input, c.value);
    EXPECT_EQ(synth->canCloseTracking(), c.closable);
    // Frees the input again, or a case that holds the door would spoil the closable ones after it.
    plugin.setParameter(c.input, ACableInput::kDisconnected);
  }
}

TEST_F(SynthPanelTest, TheSkinRestylesTheLampsAndTheProcessorSwitches) {
  build();
  // Switches use style 10 plus the skin, so skin 2 gives 12. Lamps look at the value before its
  // fraction is cut: 0.5 is above 0 and gives lamp style 2, while the skin is still 0. Values out
  // of range, such as 3.5 and -1, count as 0 for both.
  const struct {
    float value;
    int lampStyle, switchStyle, skin;
  } cases[] = {{2.0f, 2, 12, 2}, {3.5f, 1, 10, 0}, {1.0f, 2, 11, 1}, {0.0f, 1, 10, 0}, {-1.0f, 1, 10, 0},
               {0.5f, 2, 10, 0}};
  const auto rows = L::panelRows(L::PanelId::Synthesizer);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    gui.setParameter(KorvanaSynthPanel::kSkinId, c.value);
    EXPECT_EQ(synth->getSkin(), c.skin);
    const auto& children = synth->getComponents();
    for (size_t i = 0; i < children.size(); ++i) {
      if (auto* lamp = dynamic_cast<const ALamp*>(children[i])) {
        EXPECT_EQ(lamp->getStyle(), gui.GetSwitchStyle(c.lampStyle));
      } else if (auto* s = dynamic_cast<const ASwitch*>(children[i])) {
        // Switches outside the list must keep the style of their row whatever the skin.
        const bool skinned = (rows[i].lists & L::kSkinnedSwitchesList) != 0;
        EXPECT_EQ(s->getStyle(), gui.GetSwitchStyle(skinned ? c.switchStyle : rows[i].style)) << s->getParameterId();
      }
    }
  }
}

TEST_F(SynthPanelTest, ATrackingButtonOpensTheCurveWindowOnItsCurveThroughItsParameter) {
  build();
  clickZone(1);
  ASSERT_TRUE(click(child(L::Kind::Button, 2)));
  // The button only writes its parameter; the window opens when that value comes back through the
  // echo.
  EXPECT_EQ(plugin.storedValue(270), 1.0f);
  KorCurveEditWindow* window = synth->getCurveWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(root->getWindow(), window);
  EXPECT_EQ(window->getCurveEditor()->editedCurve(), 2);
  // At (150, 150) of the panel.
  EXPECT_EQ(window->getX(), 150);
  // The window lies in the root panel, so the synthesizer panel's own offset is added: 150 + 53
  // gives 203.
  EXPECT_EQ(window->getY(), 150 + synth->getY());
  EXPECT_EQ(dynamic_cast<AButton*>(child(L::Kind::Button, 2))->getStatus(), 0);  // momentary

  ASSERT_TRUE(click(child(L::Kind::Button, 0)));
  // The window is made once and reused; a second button only changes the curve in its editor.
  EXPECT_EQ(synth->getCurveWindow(), window);
  EXPECT_EQ(window->getCurveEditor()->editedCurve(), 0);
  EXPECT_EQ(window->getY(), 150 + synth->getY());
  // 267 shows it as it was.
  root->hideWindow(window);
  // Shows the window through the parameter instead of a button, so no curve is chosen and the last
  // one, 0, stays.
  gui.setParameter(KorvanaSynthPanel::kCurveWindowId, 1.0f);
  EXPECT_EQ(root->getWindow(), window);
  EXPECT_EQ(window->getCurveEditor()->editedCurve(), 0);
}

TEST_F(SynthPanelTest, ParametersTheDoorsDoNotFollowChangeNothing) {
  build();
  animate(1000);
  for (int id : {264, 265}) {
    // Calls the panel directly and not through the gui, so that its own handling of the id is
    // tested even if it never registered for it.
    synth->setParameter(id, 1.0f);
    animate(1000);
    EXPECT_EQ(synth->getLeftDoorFrame(), 0) << id;
    EXPECT_EQ(synth->getTrackingDoorFrame(), 0) << id;
    EXPECT_EQ(synth->getSkin(), 0) << id;
    EXPECT_EQ(synth->getCurveWindow(), nullptr) << id;
    EXPECT_EQ(enabledCount(membersOf(L::kLeftDoorList)), 0) << id;
  }
}

// The door pictures: the opaque pixels of the expected picture are on screen in the door's
// rectangle of the root panel.
TEST_F(SynthPanelTest, TheDoorsPictureOfItsFrameAndSkinCoversTheDoorsRectangle) {
  build();
  // One surface is kept for the whole test, because partial updates only make sense on top of what
  // was drawn before.
  COffscreenContext painted(L::kRootPanelSize.width, L::kRootPanelSize.height);
  // The share of the picture's opaque pixels found at (left, top) of the root panel's painting.
  auto shareShown = [&painted](int bitmap, int left, int top) {
    CBitmap* picture = BitmapManager::getTransparentBitmap(bitmap);
    // Green fills what the picture leaves transparent. Pixels that still have this colour
    // afterwards are taken as see-through and skipped.
    const CColor key = MakeCColor(0, 255, 0);
    COffscreenContext alone(picture->getWidth(), picture->getHeight(), key);
    picture->draw(&alone, CRect(0, 0, picture->getWidth(), picture->getHeight()));
    int opaque = 0;
    int shown = 0;
    for (int y = 0; y < picture->getHeight(); ++y) {
      for (int x = 0; x < picture->getWidth(); ++x) {
        const CColor expected = alone.getSurface().pixel(x, y);
        if (expected == key) continue;
        ++opaque;
        shown += painted.getSurface().pixel(left + x, top + y) == expected ? 1 : 0;
      }
    }
    // Guards the share below: an almost empty picture would prove nothing, and one without opaque
    // pixels would divide by zero.
    EXPECT_GT(opaque, 1000) << bitmap;
    return static_cast<double>(shown) / opaque;
  };
  // Updates as the frame does, until nothing is left to draw; the rectangle drawn last.
  auto update = [&] {
    CRect drawn;
    // The limit of 50 passes ends the loop if the panel never settles, and the check after it then
    // reports that.
    for (int pass = 0; pass < 50 && !root->isUpToDate(); ++pass) {
      // Emptied before each pass, so the result is the area of the last pass and not a union of
      // all.
      drawn = kEmptyRect;
      root->update(&painted, 0, 0, drawn);
    }
    EXPECT_TRUE(root->isUpToDate());
    return drawn;
  };
  update();
  EXPECT_EQ(shareShown(1001, 42, 371), 1.0);
  EXPECT_EQ(shareShown(1011, 632, 370), 1.0);
  // A child under a closed door that draws itself again stays under it.
  child(L::Kind::CurveView, -1)->repaint();
  const CRect drawn = update();
  // Only the curve view's own rectangle is redrawn, 53 rows lower in root coordinates. The door
  // overlaps it and has to be drawn over it again in the same pass.
  EXPECT_EQ(drawn, CRect(698, 334 + synth->getY(), 798, 425 + synth->getY()));
  EXPECT_EQ(shareShown(1011, 632, 370), 1.0);

  gui.setParameter(KorvanaSynthPanel::kSkinId, 1.0f);
  gui.setParameter(KorvanaSynthPanel::kLeftDoorId, 1.0f);
  animate(300);
  ASSERT_EQ(synth->getLeftDoorFrame(), 3);
  root->paint(&painted, 0, 0);
  // The picture number is 1000 + 100 for skin 1 + 1 for the left door + frame 3. The tracking
  // door, still at frame 0, has 1100 + 11.
  EXPECT_EQ(shareShown(1104, 42, 371), 1.0);
  EXPECT_EQ(shareShown(1111, 632, 370), 1.0);

  after(500);
  ASSERT_EQ(synth->getLeftDoorFrame(), 8);
  root->paint(&painted, 0, 0);
  // Picture 1101 is the closed door of this skin. The limit is not 0, since single pixels of what
  // lies behind may happen to match.
  EXPECT_LT(shareShown(1101, 42, 371), 0.5);  // the door is gone
}

TEST_F(SynthPanelTest, ADeletedPanelLeavesTheRegistryAndTakesItsCurveWindow) {
  build();
  synth->editCurve(1);
  ASSERT_EQ(root->getWindow(), synth->getCurveWindow());
  // Takes the panel out of the root first, so that the root does not delete it a second time.
  root->removeComponent(synth);
  delete synth;
  EXPECT_EQ(root->getWindow(), nullptr);
  // The panel followed parameters such as these. If it were still registered, the gui would call a
  // deleted object here; getting through the loop is the check.
  for (int id : {263, 266, 267, 270}) gui.setParameter(id, 1.0f);
}

TEST_F(SynthPanelTest, ClosingTheFrameWithTheCurveWindowOpenLeavesNothingBehind) {
  build();
  auto* frame = new AFrame(CRect(0, 27, 920, 527), nullptr, 0, nullptr, CPoint(0, 0), nullptr, &instrument, &gui);
  // Ownership passes from the fixture to the frame. Without the release, both would delete the
  // root panel.
  APanel* owned = root.release();
  frame->setContentPanel(owned);
  synth->editCurve(3);
  // The window has to be open at this point, since the test is about deleting it along with its
  // panels.
  ASSERT_EQ(owned->getWindow(), synth->getCurveWindow());
  frame->forget();  // deletes the root panel, the synthesizer panel and its window
  // The gui's plain pointer to the root panel is cleared before any parameter is sent, as the
  // panel no longer exists.
  gui.setRootPanel(nullptr);
  for (int id : {259, 263, 266, 270}) gui.setParameter(id, 1.0f);
}

}  // namespace korvana_synth_panel_test
