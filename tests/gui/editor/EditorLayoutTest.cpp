/*
 * Pins the editor's layout tables to fixed counts, ids, rectangles and texts, so a row that is
 * added, moved or dropped shows up as a failed number. The tests read the tables through the list
 * functions and the find functions, and build no widget. Where figures depend on each other they
 * are checked together: rows against panel totals, doors against the controls under them, keyboard
 * slices against their neighbours. The tests share no state, so they can run in any order.
 */
#include "gui/editor/layout/EditorLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace EditorLayout;

namespace editor_layout_test {

// A kind without rows gets no entry at all, so at() throws for it, and comparing whole maps also
// catches a kind nobody expected.
std::map<Kind, int> countKinds(PanelId panel) {
  std::map<Kind, int> counts;
  for (const WidgetRow& r : panelRows(panel)) ++counts[r.kind];
  return counts;
}

// Views, hit zones, doors and nested panels are left out by name, so a newly added kind is counted
// here until it joins the condition. For the synthesizer the sum is 80 + 13 + 10 + 1 + 4 + 4 + 50
// + 8 + 36 = 206.
int widgetsAndJacks(PanelId panel) {
  int n = 0;
  for (const auto& [kind, count] : countKinds(panel))
    if (kind != Kind::CurveView && kind != Kind::HitZone && kind != Kind::Door &&
        kind != Kind::KeyboardView && kind != Kind::Panel)
      n += count;
  return n;
}

TEST(EditorLayout, PanelsHoldTheChildrenOfTheirKinds) {
  EXPECT_EQ(widgetsAndJacks(PanelId::Synthesizer), 206);
  EXPECT_EQ(widgetsAndJacks(PanelId::Sequencer), 97);
  EXPECT_EQ(widgetsAndJacks(PanelId::Keyboard), 13);
  const std::map<Kind, int> synth = countKinds(PanelId::Synthesizer);
  const std::map<Kind, int> expected = {
      {Kind::Slider, 80}, {Kind::Knob, 13},  {Kind::Switch, 10},         {Kind::KickButton, 1},
      {Kind::Lamp, 4},    {Kind::Button, 4}, {Kind::Input, 50},         {Kind::ModulationInput, 8},
      {Kind::Output, 36}, {Kind::CurveView, 1}, {Kind::HitZone, 2},     {Kind::Door, 2}};
  EXPECT_EQ(synth, expected);
  EXPECT_EQ(countKinds(PanelId::Keyboard).at(Kind::KeyboardView), 1);
  EXPECT_EQ(countKinds(PanelId::Keyboard).at(Kind::HitZone), 1);
  // The 13 widgets and jacks, the keyboard view and the hit zone make 15, which leaves no room for
  // a door, curve view or nested panel.
  EXPECT_EQ(panelRows(PanelId::Keyboard).size(), 15u);
}

// The lists field is a set of bits, so one row may count towards several lists.
TEST(EditorLayout, SynthesizerListsHoldTheirMembers) {
  std::map<unsigned, int> members;
  for (const WidgetRow& r : panelRows(PanelId::Synthesizer))
    for (unsigned bit : {kLampsList, kLeftDoorList, kTrackingDoorList, kSkinnedSwitchesList})
      if (r.lists & bit) ++members[bit];
  EXPECT_EQ(members[kLampsList], 4);
  EXPECT_EQ(members[kLeftDoorList], 9);
  EXPECT_EQ(members[kTrackingDoorList], 25);  // 24 widgets and jacks and the small curve view
  EXPECT_EQ(members[kSkinnedSwitchesList], 4);
}

// Counts run over the three panels together, so an id used once on each of two panels is caught as
// a duplicate.
TEST(EditorLayout, EveryCableInputHasOneJackButTheUnpatchableOne) {
  std::map<int, int> inputs;
  std::map<int, int> outputs;
  for (PanelId panel : {PanelId::Synthesizer, PanelId::Sequencer, PanelId::Keyboard})
    for (const WidgetRow& r : panelRows(panel)) {
      if (r.kind == Kind::Input || r.kind == Kind::ModulationInput) ++inputs[r.id];
      if (r.kind == Kind::Output) ++outputs[r.id];
    }
  EXPECT_EQ(inputs.size(), 72u);
  for (int id = 178; id <= 252; ++id) {
    // The range 178 to 252 has 75 ids; without these three it has 72, the size checked above, so
    // no input can have an id outside the range.
    const int expected = id == 182 || id == 207 || id == 208 ? 0 : 1;
    EXPECT_EQ(inputs.count(id) ? inputs.at(id) : 0, expected) << "input " << id;
  }
  // Only outputs that occur are visited, so an unused id between 0 and 62 passes unnoticed.
  for (const auto& [id, count] : outputs) {
    EXPECT_EQ(count, 1) << "output " << id;
    EXPECT_TRUE(id >= 0 && id <= 62) << id;
  }
}

TEST(EditorLayout, RowsTakeTheirSizeFromTheirStyle) {
  struct Case {
    PanelId panel;
    Kind kind;
    int id;
    // Given as x, y, width and height, relative to the panel that holds the row; an id of -1 marks
    // the views, which are looked up by kind alone.
    Rect bounds;
  };
  const Case cases[] = {
      {PanelId::Synthesizer, Kind::Knob, 113, {63, 19, 47, 38}},
      {PanelId::Synthesizer, Kind::Slider, 2, {144, 16, 82, 21}},
      {PanelId::Synthesizer, Kind::Switch, 207, {755, 246, 21, 5}},
      {PanelId::Synthesizer, Kind::Lamp, 0, {40, 27, 11, 11}},
      {PanelId::Synthesizer, Kind::Button, 2, {855, 385, 20, 20}},
      {PanelId::Synthesizer, Kind::ModulationInput, 235, {645, 330, 20, 20}},
      {PanelId::Synthesizer, Kind::Output, 30, {600, 429, 19, 19}},
      {PanelId::Synthesizer, Kind::CurveView, -1, {698, 334, 100, 91}},
      {PanelId::Sequencer, Kind::KickButton, 168, {634, 141, 24, 33}},
      {PanelId::Sequencer, Kind::Slider, 101, {415, 130, 21, 86}},
      {PanelId::Sequencer, Kind::Lamp, 20, {677, 98, 11, 11}},
      {PanelId::Keyboard, Kind::Knob, 174, {126, 103, 16, 24}},
      {PanelId::Keyboard, Kind::KeyboardView, -1, {200, 57, 693, 126}},
      {PanelId::Keyboard, Kind::HitZone, 0, {773, 10, 80, 35}},
      {PanelId::Root, Kind::Panel, static_cast<int>(PanelId::Sequencer), {0, 543, 920, 280}},
  };
  for (const Case& c : cases) {
    const WidgetRow* r = findRow(c.panel, c.kind, c.id);
    // An assertion and not an expectation, because the next line reads through the pointer.
    ASSERT_NE(r, nullptr) << c.id;
    EXPECT_EQ(r->bounds, c.bounds) << c.id;
  }
  EXPECT_EQ(findRow(PanelId::Synthesizer, Kind::Input, 182), nullptr);
}

// The category is optional in the lookup: when given it must match as well as the name, so an
// unknown category yields null, and when omitted the row found tells its own category.
TEST(EditorLayout, JacksAreFoundByNameAndCategory) {
  const WidgetRow* clock = findRowByName(PanelId::Synthesizer, Kind::Output, "Clock", "Sample & Hold");
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->id, 28);
  EXPECT_EQ(clock->flavour, 2);
  const WidgetRow* pwm = findRowByName(PanelId::Sequencer, Kind::ModulationInput, "Clock PWM");
  ASSERT_NE(pwm, nullptr);
  EXPECT_EQ(pwm->amount, 110);
  EXPECT_EQ(findRowByName(PanelId::Synthesizer, Kind::Output, "Out", "Nowhere"), nullptr);
  const WidgetRow* trig = findRowByName(PanelId::Synthesizer, Kind::Output, "Keyboard Trig");
  ASSERT_NE(trig, nullptr);
  EXPECT_STREQ(trig->category, "Keyboard");
}

TEST(EditorLayout, TrapDoorsLieWhereTheirClipRectanglesReachThePanel) {
  const Rect panel = panelBounds(PanelId::Synthesizer);
  for (const auto& [door, clip] : {std::pair{0, kLeftDoorClip}, std::pair{1, kTrackingDoorClip}}) {
    const WidgetRow* r = findRow(PanelId::Synthesizer, Kind::Door, door);
    ASSERT_NE(r, nullptr);
    // The clip rectangles hold four edges and the rows hold a corner and a size. The panel's y is
    // taken off the top to get the row's position, while the height needs no shift, being a
    // difference of two edges.
    EXPECT_EQ(r->bounds, (Rect{clip.left, clip.top - panel.y, clip.right - clip.left, clip.bottom - clip.top}));
  }
  // Every control on a door's list lies under that door.
  for (const WidgetRow& r : panelRows(PanelId::Synthesizer)) {
    // The left door is tried first, so a row on both lists would be checked against door 0 only;
    // -1 means the row lies under no door.
    const int door = r.lists & kLeftDoorList ? 0 : r.lists & kTrackingDoorList ? 1 : -1;
    if (door >= 0) {
      // The door lookup can be read without a check because the loop above has already ended the
      // test if either door was missing.
      EXPECT_TRUE(findRow(PanelId::Synthesizer, Kind::Door, door)->bounds.contains(r.bounds)) << r.id;
    }
  }
}

TEST(EditorLayout, KeyboardSlicesCoverTheKeyboardFromLeftToRight) {
  int x = 0;
  // Starting at 36 makes the first slice obey the same rule as the others, with no special case in
  // the loop.
  int lastNote = 36;
  for (const KeyboardSlice& s : keyboardSlices()) {
    EXPECT_EQ(s.xOffset, x) << s.bitmap;
    EXPECT_TRUE(s.firstNote <= s.middleNote && s.middleNote <= s.lastNote) << s.bitmap;
    EXPECT_EQ(s.firstNote, lastNote) << s.bitmap;  // each slice starts on the previous one's last key
    x += s.width;
    lastNote = s.lastNote;
  }
  EXPECT_EQ(keyboardSlices().size(), 28u);
  // The slice widths add up to the width of the keyboard view's row, so the pictures fill it
  // without a gap.
  EXPECT_EQ(x, 693);
  EXPECT_EQ(lastNote, 84);
  EXPECT_EQ(keyboardSlices().front().bitmap, 5001);
  EXPECT_EQ(keyboardSlices().back().bitmap, 5028);
}

TEST(EditorLayout, ToolbarControlsKeepTheirTagsRectanglesAndEntries) {
  std::vector<int> tags;
  for (const ToolbarRow& r : toolbarControls()) tags.push_back(r.tag);
  // The comparison includes the order, so moving a row within the toolbar list fails even if its
  // tag stays the same.
  EXPECT_EQ(tags, (std::vector<int>{5000, 5001, 5002, 5003, 5006, 5007, 5012, 5013, 5014, 264, 254, 266,
                                    278, 272, 273, 274, 275, 277, 276}));
  const ToolbarRow* preset = findToolbarRow(5003);
  ASSERT_NE(preset, nullptr);
  EXPECT_EQ(preset->rect(), (Rect{292, 3, 87, 17}));
  EXPECT_STREQ(preset->text, "Preset");
  EXPECT_EQ(preset->fontColour, 0x00FF00FFu);
  EXPECT_EQ(findToolbarRow(264)->entries.size(), 17u);
  EXPECT_STREQ(findToolbarRow(264)->entries[1], " 1");
  EXPECT_EQ(findToolbarRow(254)->entries.size(), 10u);
  EXPECT_STREQ(findToolbarRow(254)->entries[9], "32");
  // The lookups from here on use tags that are not in the list above, so findToolbarRow must
  // search beyond toolbarControls.
  EXPECT_EQ(findToolbarRow(5009)->styleBits, 2048);
  EXPECT_EQ(findToolbarRow(5011)->rect(), findToolbarRow(258)->rect());
  EXPECT_EQ(findToolbarRow(99001)->rect(), (Rect{735, 0, 34, 24}));
  EXPECT_EQ(findToolbarRow(99000)->bitmap, 99102);
  EXPECT_EQ(findToolbarRow(1234), nullptr);
  // No two toolbar controls overlap.
  std::vector<const ToolbarRow*> all;
  // Tag 5011 has the same rectangle as 258, as checked above, so it stays out of the overlap
  // check, and 5010 with it.
  for (std::span<const ToolbarRow> list : {toolbarControls(), toolbarMenus(), learnControls()})
    for (const ToolbarRow& r : list)
      if (r.tag != 5010 && r.tag != 5011) all.push_back(&r);
  // Starting j after i compares each pair once and no row with itself, which would always overlap.
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      EXPECT_FALSE(all[i]->rect().intersects(all[j]->rect())) << all[i]->tag << " " << all[j]->tag;
}

TEST(EditorLayout, CurveWindowGroupsItsButtons) {
  // Buttons with a negative group belong to no group and are skipped; user ids start again from 0
  // in each group, so they identify a button only together with its group.
  std::map<int, std::set<int>> groups;  // group -> user ids
  for (const WindowRow& r : windowRows(WindowId::CurveEditor))
    if (r.kind == WindowKind::Button && r.group >= 0) groups[r.group].insert(r.userId);
  EXPECT_EQ(groups[0], (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(groups[1], (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
  int disabled = 0;
  // The flag adds 0 or 1 for each row, whatever its kind.
  for (const WindowRow& r : windowRows(WindowId::CurveEditor)) disabled += r.disabled;
  EXPECT_EQ(disabled, 2);  // undo and redo
}

TEST(EditorLayout, PicturesNamedByTheRowsAreListedOnce) {
  EXPECT_EQ(editorBitmaps().size(), 176u);
  EXPECT_EQ(learnBitmaps().size(), 10u);
  // The binary searches below give meaningful answers only on a sorted list, so the order is
  // checked first.
  EXPECT_TRUE(std::is_sorted(editorBitmaps().begin(), editorBitmaps().end()));
  for (int id : {1000, 1108, 1218, 2002, 3013, 4014, 4500, 4517, 5028, 9000, 9002, 129, 202})
    EXPECT_TRUE(std::binary_search(editorBitmaps().begin(), editorBitmaps().end(), id)) << id;
  // Copied into a vector so that the whole list can be compared in one step, order included.
  EXPECT_EQ(std::vector<int>(learnBitmaps().begin(), learnBitmaps().end()),
            (std::vector<int>{99000, 99001, 99002, 99003, 99004, 99005, 99006, 99100, 99101, 99102}));
}

}  // namespace editor_layout_test
