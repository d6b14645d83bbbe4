#pragma once
// The editor's coordinates and styles as plain data: one row per child of every panel, the root
// panel's children, the keyboard slices, the toolbar's controls and preset menus, the learn
// controls, the curve editor window, the MIDI control set-up window and the five style tables.
// The panels, toolbar and windows are built from these rows, and the artwork generator draws from
// the same rows, so every printed socket, track and legend lies under its control.
//
// Row types
// - Rect: x, y, width, height in pixels, relative to the parent (a panel, the toolbar, a window).
// - Style rows (KnobStyle, SliderStyle, SwitchStyle, ConnectorStyle, ButtonStyle): the
//   constructor arguments of one style record and the fields its table changes afterwards. The
//   row's position in its table is the style index the panels use. Bitmaps are resource ids;
//   kNoBitmap means none.
// - WidgetRow: one child of the root, synthesizer, sequencer or keyboard panel, in creation order.
//   `kind` says what it is; `style` indexes the table of its kind (switch styles for switches,
//   kick buttons and lamps; connector styles for jacks); `id` is the parameter of a control, the
//   parameter of an input jack, the engine output id of an output jack, the LED number of a lamp,
//   the user id of a button, the zone of a hit zone and the door number (0 left, 1 tracking) of a
//   door; `amount` is a modulation input's amount parameter. `bounds` places the child in its
//   panel, its size taken from its style where it has one. `category` and `name` are the jack's
//   connection-manager category and name; for controls `name` is the parameter's display name.
//   `flavour` is an output's cable colour; `lists` the synthesizer panel's lists it belongs to.
//   `module` and `legend` are this editor's own design: the plate the row is printed on and the
//   short text printed at it ("" for none; "~sine", "~saw", "~square" and "~triangle" print the
//   waveform's pictogram).
// - KeyboardSlice: one of the 28 pictures of the on-screen keyboard.
// - ToolbarRow: one platform-kit control of the toolbar strip (rectangles as left, top, right,
//   bottom like the platform kit's), with its bitmaps, image height and count, style bits,
//   tooltip, initial text or menu entries and font colour.
// - WindowRow: one child (or painted text) of the curve editor window or of the set-up window.
//
// Lookups return null (or an empty span) when nothing matches.

#include <cstdint>
#include <span>
#include <string_view>

#include "presets/EditorWindowSizes.h"

namespace EditorLayout {

inline constexpr int kNoBitmap = 0;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  constexpr int right() const { return x + width; }
  constexpr int bottom() const { return y + height; }
  constexpr bool intersects(const Rect& o) const {
    return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
  }
  constexpr bool contains(const Rect& o) const {
    return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
  }
  constexpr Rect translated(int dx, int dy) const { return {x + dx, y + dy, width, height}; }
  constexpr bool operator==(const Rect&) const = default;
};

// A picture's size in pixels.
struct Size {
  int width = 0;
  int height = 0;
  constexpr bool operator==(const Size&) const = default;
};

// ---- Style tables -------------------------------------------------------------------------

struct KnobStyle {
  int filmStrip;
  int overlay;
  int frameWidth;
  int frameHeight;
  int frameCount;
  bool springBack;
  bool circularAllowed;
  bool reverseFrames;
  bool stepOnClick;
};

struct SliderStyle {
  int cursor;
  int overlay;
  int width;
  int height;
  int cursorX1, cursorY1, cursorX2, cursorY2;
  int travel;
  int steps;  // 0 continuous
  bool horizontal;
  bool clickSteps;

  // The cursor picture's size: the rectangle between the two cursor corners (vertical), or
  // cursor x1 by cursor y1 (horizontal).
  constexpr Size cursorSize() const {
    if (horizontal) return {cursorX1, cursorY1};
    return {cursorX1 > cursorX2 ? cursorX1 - cursorX2 : cursorX2 - cursorX1,
            cursorY1 > cursorY2 ? cursorY1 - cursorY2 : cursorY2 - cursorY1};
  }
  // Where the cursor picture lies in the slider at a cursor position (0 = value 1).
  constexpr Rect cursorRect(int position) const {
    const Size s = cursorSize();
    if (horizontal) return {travel - position, 0, s.width, s.height};
    const int left = cursorX1 < cursorX2 ? cursorX1 : cursorX2;
    const int top = cursorY1 < cursorY2 ? cursorY1 : cursorY2;
    return {left, position + top, s.width, s.height};
  }
};

struct SwitchStyle {
  int filmStrip;
  int overlay;
  int width;
  int height;
  int positions;
  bool reverse;
};

struct ConnectorStyle {
  int bitmap;  // film strip of a modulation input, or none: the socket is printed
  int width;
  int height;
  int frames;  // 0 when not given
  int plugBitmap;
};

struct ButtonStyle {
  int bitmap;
  int width;   // -1: the bitmap's width
  int height;  // -1: half the bitmap's height
  int disabledBitmap;
};

std::span<const KnobStyle> knobStyles();
std::span<const SliderStyle> sliderStyles();
std::span<const SwitchStyle> switchStyles();
std::span<const ConnectorStyle> connectorStyles();
std::span<const ButtonStyle> buttonStyles();

// A button's size on screen: its style's, or the bitmap's width and half its height.
Size buttonSize(int style);

// Sizes of the pictures whose size no table fixes (a button drawn at its bitmap's size, the curve
// window's background, the toolbar's text-field background, the set-up window's close button).
// Empty for every other id.
Size openBitmapSize(int id);

// ---- Panels -------------------------------------------------------------------------------

enum class PanelId : std::uint8_t { Root, Synthesizer, Sequencer, Keyboard };

enum class Kind : std::uint8_t {
  Panel,            // a child panel of the root panel
  Knob,
  Slider,
  Switch,
  KickButton,
  Lamp,
  Button,
  Input,            // cable input jack
  ModulationInput,  // input jack with an amount ring
  Output,           // output jack
  CurveView,        // the small curve view
  HitZone,
  Door,             // a trap door's rectangle (drawn over the panel's children)
  KeyboardView,     // the on-screen keyboard component
};

// The synthesizer panel's lists (bits of WidgetRow::lists).
enum ListBit : unsigned {
  kLampsList = 1u << 0,
  kLeftDoorList = 1u << 1,
  kTrackingDoorList = 1u << 2,
  kSkinnedSwitchesList = 1u << 3,
};

struct WidgetRow {
  PanelId panel;
  Kind kind;
  int style;
  int id;
  int amount;
  Rect bounds;
  const char* category;
  const char* name;
  int flavour;
  unsigned lists;
  const char* module;
  const char* legend;
};

// Children of a panel in creation order. The root panel's children are its three panels.
std::span<const WidgetRow> panelRows(PanelId panel);
// The first row of that kind and id, or null.
const WidgetRow* findRow(PanelId panel, Kind kind, int id);
// The first row of that kind and name (and category when given), or null.
const WidgetRow* findRowByName(PanelId panel, Kind kind, std::string_view name,
                               std::string_view category = {});

// Whole-window geometry.
inline constexpr Size kRootPanelSize{EditorWindowSizes::kWidth, EditorWindowSizes::kPanelHeight};
inline constexpr int kToolbarHeight = EditorWindowSizes::kToolbarHeight;
// Root panel row r shows background row r + kToolbarHeight.
inline constexpr Size kBackgroundSize{EditorWindowSizes::kWidth, EditorWindowSizes::kHighestHeight};
// The scroll offsets of the top and bottom pages: the first root panel row each shows.
inline constexpr int kTopPageScroll = 35;
inline constexpr int kBottomPageScroll = 551;
// Where a panel lies in the root panel.
Rect panelBounds(PanelId panel);

// Background picture of a skin (0, 1, 2).
constexpr int backgroundBitmap(int skin) { return 1000 + 100 * skin; }
inline constexpr int kSkinCount = 3;

// Trap doors. The synthesizer panel draws them over its children, clipped to these rectangles
// (left, top, right, bottom) of the drawing context, which is the root panel's coordinate system;
// their Door rows hold the same rectangles in the synthesizer panel's own coordinates.
struct Edges {
  int left, top, right, bottom;
};
inline constexpr Edges kLeftDoorClip{42, 371, 217, 496};
inline constexpr Edges kTrackingDoorClip{632, 370, 879, 497};
inline constexpr int kDoorFrames = 8;  // pictures 0 (closed) to 7; frame 8 draws nothing
constexpr int leftDoorBitmap(int frame, int skin) { return 1001 + frame + 100 * skin; }
constexpr int trackingDoorBitmap(int frame, int skin) { return 1011 + frame + 100 * skin; }

// ---- Keyboard slices ----------------------------------------------------------------------

struct KeyboardSlice {
  int bitmap;
  int firstNote;
  int middleNote;
  int lastNote;
  int xOffset;
  int width;
};
inline constexpr int kSliceHeight = 126;
inline constexpr int kSliceFrames = 8;
std::span<const KeyboardSlice> keyboardSlices();

// ---- Toolbar ------------------------------------------------------------------------------

enum class ToolbarKind : std::uint8_t {
  KickButton,   // two images of `imageHeight` stacked: released, pressed
  TextEdit,     // name field over `bitmap`
  OptionMenu,   // menu button showing `bitmap`, `pressedBitmap` while pressed
  MovieBitmap,  // `imageCount` images of `imageHeight` stacked
  OnOffButton,  // two images stacked: off, on
};

struct ToolbarRow {
  int tag;
  ToolbarKind kind;
  int left, top, right, bottom;
  int bitmap;
  int pressedBitmap;
  int imageHeight;  // stacked images: height of one; 0 for single pictures
  int imageCount;
  int styleBits;    // option-menu style word
  const char* tooltip;  // "" none
  const char* text;     // a text field's initial text; "" none
  std::span<const char* const> entries;  // option-menu entries in order
  std::uint32_t fontColour;  // 0xRRGGBBAA; 0 the platform kit's default

  constexpr Rect rect() const { return {left, top, right - left, bottom - top}; }
};

// The toolbar's controls in creation order (the preset menus and learn controls are apart).
std::span<const ToolbarRow> toolbarControls();
// The preset and save-as menus: one row per kind of menu (256, 257, 258, 5009, 5010, 5011).
std::span<const ToolbarRow> toolbarMenus();
// The learn menu's two controls: the configuration menu (99001) and the learn button (99000).
std::span<const ToolbarRow> learnControls();
// A control of any of the three lists by tag, or null.
const ToolbarRow* findToolbarRow(int tag);

// ---- Windows ------------------------------------------------------------------------------

enum class WindowId : std::uint8_t { CurveEditor, LearnWindow, LearnPanel };

enum class WindowKind : std::uint8_t {
  Background,   // the window's picture
  CurveEditor,  // the big curve pane
  CloseArea,    // invisible click area over the picture's close box
  Button,       // a toolkit button of `style` (or of its own bitmap when style is -1)
  Panel,        // the set-up panel inside the set-up window
  Choice,
  Display,
  Slider,       // a range slider: background `bitmap`, cursor `cursor`
  Text,         // a text the window paints itself over its picture
};

struct WindowRow {
  WindowId window;
  WindowKind kind;
  int style;      // button style, -1 none
  int userId;     // -1 none
  int group;      // curve window button groups: 0 curves, 1 tools; -1 none
  bool momentary;
  bool disabled;  // disabled when created
  Rect bounds;
  int bitmap;
  int cursor;     // sliders: cursor bitmap
  const char* name;  // what the row stands for ("Free Drawing", "Undo", "Min", ...)
  const char* text;  // a painted text; "" none
  int fontSize;      // painted texts: font size in points
};

// Window sizes.
inline constexpr Size kCurveWindowSize{450, 300};
inline constexpr Size kLearnWindowSize{280, 114};
inline constexpr Size kLearnPanelSize{272, 94};
inline constexpr Rect kLearnPanelBounds{4, 16, 272, 94};
// The set-up window's range-slider geometry (cursor corners, travel).
inline constexpr SliderStyle kLearnRangeSlider{99000, kNoBitmap, 22, 61, 16, 8, 5, 1, 52, 0, false, false};

std::span<const WindowRow> windowRows(WindowId window);

// ---- Resources ----------------------------------------------------------------------------

// Every editor picture id the rows and styles name (backgrounds, doors, film strips, cursors,
// overlays, buttons, keyboard slices, toolbar, curve window), ascending, without duplicates.
std::span<const int> editorBitmaps();
// The learn menu's and the set-up window's picture ids, ascending.
std::span<const int> learnBitmaps();

}  // namespace EditorLayout
