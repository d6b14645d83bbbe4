// The curve editor window and the MIDI control set-up window, and the list of every picture the
// editor's rows name.
#include <algorithm>
#include <vector>

#include "gui/editor/layout/EditorLayout.h"

namespace EditorLayout {
namespace {

using W = WindowKind;
constexpr WindowId kCurve = WindowId::CurveEditor;
constexpr WindowId kLearnWin = WindowId::LearnWindow;
constexpr WindowId kLearnPan = WindowId::LearnPanel;

// Fills in what the curve window's buttons share: the window, the kind and a 20 x 20 area. The row
// names no picture, because style is an index into the button styles and the picture comes from
// there: style 12, used for Undo, leads to 4513 and its disabled picture 4514.
constexpr WindowRow button(int style, int userId, int group, bool momentary, bool disabled, int x,
                           int y, const char* name) {
  return {kCurve, W::Button, style, userId, group, momentary, disabled, {x, y, 20, 20}, kNoBitmap,
          kNoBitmap, name, "", 0};
}

// A user id has a meaning only together with its group: id 1 is Undo in group -1, Curve 2 in group
// 0 and Eraser in group 1. The two momentary buttons, Undo and Redo, belong to no numbered group.
constexpr WindowRow kCurveRows[] = {
    {kCurve, W::Background, -1, -1, -1, false, false, {0, 0, 450, 300}, 4517, kNoBitmap, "", "", 0},
    {kCurve, W::CurveEditor, -1, -1, -1, false, false, {39, 49, 401, 241}, kNoBitmap, kNoBitmap, "",
     "", 0},
    {kCurve, W::CloseArea, -1, -1, -1, false, false, {430, 6, 11, 11}, kNoBitmap, kNoBitmap, "Close",
     "", 0},
    button(12, 1, -1, true, true, 40, 20, "Undo"),
    button(13, 2, -1, true, true, 65, 20, "Redo"),
    button(1, 0, 0, false, false, 10, 50, "Curve 1"),
    button(2, 1, 0, false, false, 10, 75, "Curve 2"),
    button(3, 2, 0, false, false, 10, 100, "Curve 3"),
    button(4, 3, 0, false, false, 10, 125, "Curve 4"),
    button(5, 0, 1, false, false, 100, 20, "Free Drawing"),
    button(6, 1, 1, false, false, 125, 20, "Eraser"),
    button(7, 2, 1, false, false, 150, 20, "Line"),
    button(8, 3, 1, false, false, 175, 20, "Parable"),
    button(9, 4, 1, false, false, 200, 20, "Noise"),
    button(10, 5, 1, false, false, 225, 20, "Sine"),
    button(11, 6, 1, false, false, 250, 20, "Square"),
};

constexpr WindowRow kLearnWindowRows[] = {
    {kLearnWin, W::Background, -1, -1, -1, false, false, {0, 0, 280, 114}, 99005, kNoBitmap, "", "", 0},
    {kLearnWin, W::Text, -1, -1, -1, false, false, {0, 0, 132, 16}, kNoBitmap, kNoBitmap, "Title",
     "MIDI Control Setup", 12},
    {kLearnWin, W::Panel, -1, -1, -1, false, false, kLearnPanelBounds, kNoBitmap, kNoBitmap, "", "", 0},
    {kLearnWin, W::Button, -1, -1, -1, false, false, {264, 2, 12, 12}, 99004, kNoBitmap, "Close", "", 0},
};

// Rows are found by kind and name together, since "Min" and "Max" each name both a slider and a
// text. The Controller and MSB choices share one rectangle, which works because the panel shows
// just one of them at a time.
constexpr WindowRow kLearnPanelRows[] = {
    {kLearnPan, W::Choice, -1, -1, -1, false, false, {8, 68, 91, 21}, 99006, kNoBitmap, "Controller", "",
     10},
    {kLearnPan, W::Display, -1, -1, -1, false, false, {8, 28, 100, 20}, kNoBitmap, kNoBitmap, "State", "",
     10},
    {kLearnPan, W::Button, -1, -1, -1, false, false, {133, 28, 64, 20}, 99002, kNoBitmap, "Clear", "", 0},
    {kLearnPan, W::Slider, -1, -1, -1, false, false, {208, 28, 22, 61}, 99001, 99000, "Min", "", 0},
    {kLearnPan, W::Slider, -1, -1, -1, false, false, {238, 28, 22, 61}, 99001, 99000, "Max", "", 0},
    {kLearnPan, W::Button, -1, -1, -1, false, false, {8, 50, 13, 13}, 99003, kNoBitmap, "NRPN", "", 0},
    {kLearnPan, W::Choice, -1, -1, -1, false, false, {8, 68, 91, 21}, 99006, kNoBitmap, "MSB", "", 10},
    {kLearnPan, W::Choice, -1, -1, -1, false, false, {108, 68, 91, 21}, 99006, kNoBitmap, "LSB", "", 10},
    {kLearnPan, W::Text, -1, -1, -1, false, false, {8, 8, 200, 20}, kNoBitmap, kNoBitmap, "Learning",
     "Learning:   ", 10},
    {kLearnPan, W::Text, -1, -1, -1, false, false, {208, 8, 30, 20}, kNoBitmap, kNoBitmap, "Min", "Min", 10},
    {kLearnPan, W::Text, -1, -1, -1, false, false, {233, 8, 30, 20}, kNoBitmap, kNoBitmap, "Max", "Max", 10},
    {kLearnPan, W::Text, -1, -1, -1, false, false, {26, 44, 164, 26}, kNoBitmap, kNoBitmap, "Use NRPN",
     "Use NRPN", 10},
};

// Drops the kNoBitmap marker, so the collectors can pass every picture field without testing it
// first.
void addBitmap(std::vector<int>& ids, int id) {
  if (id != kNoBitmap) ids.push_back(id);
}

// The sort has to come first, as std::unique removes only neighbouring duplicates. Repeats are
// normal: four slider styles name cursor 2104, and one copy remains.
std::vector<int> sortedUnique(std::vector<int> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// Gathers the pictures named by the styles, the keyboard, the main toolbar lists and the curve
// window. The order of the loops does not matter because the result is sorted at the end.
std::vector<int> collectEditorBitmaps() {
  std::vector<int> ids;
  for (int skin = 0; skin < kSkinCount; ++skin) {
    addBitmap(ids, backgroundBitmap(skin));
    // Both doors have a picture for each frame in each skin, so one skin adds up to 1 + 2 *
    // kDoorFrames ids.
    for (int frame = 0; frame < kDoorFrames; ++frame) {
      addBitmap(ids, leftDoorBitmap(frame, skin));
      addBitmap(ids, trackingDoorBitmap(frame, skin));
    }
  }
  for (const KnobStyle& s : knobStyles()) addBitmap(ids, s.filmStrip), addBitmap(ids, s.overlay);
  for (const SliderStyle& s : sliderStyles()) addBitmap(ids, s.cursor), addBitmap(ids, s.overlay);
  for (const SwitchStyle& s : switchStyles()) addBitmap(ids, s.filmStrip), addBitmap(ids, s.overlay);
  for (const ConnectorStyle& s : connectorStyles())
    addBitmap(ids, s.bitmap), addBitmap(ids, s.plugBitmap);
  // This is how the curve window's buttons get their pictures into the list, as their rows hold
  // kNoBitmap.
  for (const ButtonStyle& s : buttonStyles()) addBitmap(ids, s.bitmap), addBitmap(ids, s.disabledBitmap);
  for (const KeyboardSlice& s : keyboardSlices()) addBitmap(ids, s.bitmap);
  for (std::span<const ToolbarRow> list : {toolbarControls(), toolbarMenus()})
    for (const ToolbarRow& r : list) addBitmap(ids, r.bitmap), addBitmap(ids, r.pressedBitmap);
  // The cursor field is left out because no curve row sets it; a row that did would need it added
  // here.
  for (const WindowRow& r : kCurveRows) addBitmap(ids, r.bitmap);
  return sortedUnique(std::move(ids));
}

std::vector<int> collectLearnBitmaps() {
  std::vector<int> ids;
  for (const ToolbarRow& r : learnControls()) addBitmap(ids, r.bitmap), addBitmap(ids, r.pressedBitmap);
  // The spans are spelled out because bare arrays in a braced list would decay to pointers and
  // lose their lengths.
  for (std::span<const WindowRow> list : {std::span<const WindowRow>(kLearnWindowRows),
                                          std::span<const WindowRow>(kLearnPanelRows)})
    for (const WindowRow& r : list) addBitmap(ids, r.bitmap), addBitmap(ids, r.cursor);
  return sortedUnique(std::move(ids));
}

}  // namespace

std::span<const WindowRow> windowRows(WindowId window) {
  switch (window) {
    case WindowId::CurveEditor: return kCurveRows;
    case WindowId::LearnWindow: return kLearnWindowRows;
    case WindowId::LearnPanel: return kLearnPanelRows;
  }
  // Reached only for a value outside the three enumerators; the empty span makes a caller's loop
  // do nothing.
  return {};
}

// The list is built on the first call and kept until the program ends, so the returned span stays
// valid and later calls cost nothing more.
std::span<const int> editorBitmaps() {
  static const std::vector<int> ids = collectEditorBitmaps();
  return ids;
}

// Built once in the same way, but kept apart from the editor's list, so a caller that needs both
// sets has to ask for both.
std::span<const int> learnBitmaps() {
  static const std::vector<int> ids = collectLearnBitmaps();
  return ids;
}

}  // namespace EditorLayout
