// The toolbar strip's platform-kit controls, its preset and save-as menus and the learn controls.
#include <algorithm>

#include "gui/editor/layout/EditorLayout.h"

namespace EditorLayout {
namespace {

constexpr std::uint32_t kNameColour = 0x00FF00FF;   // the name fields' and small menus' text
constexpr std::uint32_t kLearnColour = 0xCBBCA9FF;  // the learn menu's text

constexpr const char* kExportEntries[] = {"Bank", "Subbank", "Preset"};
// "All" takes index 0, so the index of every other entry equals its channel number: index 10 is
// channel 10. An entry put in front would break that match.
constexpr const char* kChannelEntries[] = {"All", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8",
                                           " 9", "10", "11", "12", "13", "14", "15", "16"};
// Here the index does not give the value by a fixed offset: indices 0 to 7 stand for 1 to 8, but
// index 8 is 16 voices and index 9 is 32.
constexpr const char* kVoiceEntries[] = {"1", "2", "3", "4", "5", "6", "7", "8", "16", "32"};
constexpr const char* kSkinEntries[] = {"1", "2", "3"};

// The menus that choose a value mark it as the preset menus mark theirs: the multiple-check style,
// the checks set by the toolbar, so that a value with no entry marks none.
constexpr int kValueMenuStyle = 1025;

using K = ToolbarKind;

// A row starts with the tag that findToolbarRow looks up and the kind, followed by the left, top,
// right and bottom edges and two picture ids. The edges are positions, not sizes: the field with
// tag 5003 runs from 292 to 379 and from 3 to 20, so it is 87 x 17, the size kOpenSizes gives for
// its picture 134. Moving one edge alone therefore resizes the control.
constexpr ToolbarRow kControls[] = {
    {5000, K::KickButton, 3, 1, 34, 23, 129, kNoBitmap, 21, 2, 0, "Save", "", {}, 0},
    {5001, K::TextEdit, 90, 3, 169, 20, 134, kNoBitmap, 0, 1, 0, "Current Bank", "Bank", {}, kNameColour},
    {5002, K::TextEdit, 191, 3, 270, 20, 134, kNoBitmap, 0, 1, 0, "Current Sub-bank", "SubBank", {}, kNameColour},
    {5003, K::TextEdit, 292, 3, 379, 20, 134, kNoBitmap, 0, 1, 0, "Current Preset", "Preset", {}, kNameColour},
    {5006, K::KickButton, 386, 3, 401, 12, 147, kNoBitmap, 9, 2, 0, "", "", {}, 0},
    {5007, K::KickButton, 386, 12, 401, 19, 146, kNoBitmap, 7, 2, 0, "", "", {}, 0},
    {5012, K::MovieBitmap, 537, 7, 547, 17, 148, kNoBitmap, 10, 2, 0, "", "", {}, 0},
    {5013, K::KickButton, 414, 1, 442, 23, 139, kNoBitmap, 21, 2, 0, "Import Bank", "", {}, 0},
    {5014, K::OptionMenu, 445, 1, 473, 23, 140, 141, 0, 1, 2048, "Export Bank/Subbank/Preset...", "",
     kExportEntries, 0},
    {264, K::OptionMenu, 507, 3, 530, 20, 134, 134, 0, 1, kValueMenuStyle, "Midi Channel...", "",
     kChannelEntries, kNameColour},
    {254, K::OptionMenu, 575, 3, 598, 20, 134, 134, 0, 1, kValueMenuStyle, "Polyphony...", "",
     kVoiceEntries, kNameColour},
    {266, K::OptionMenu, 627, 3, 650, 20, 134, 134, 0, 1, kValueMenuStyle, "User Interface Skin...",
     "", kSkinEntries, kNameColour},
    {278, K::OnOffButton, 662, 1, 699, 23, 202, kNoBitmap, 22, 2, 0, "Open/Close Sound Map Window", "",
     {}, 0},
    {272, K::OnOffButton, 706, 1, 730, 23, 149, kNoBitmap, 22, 2, 0,
     "Activate/Deactivate Patch Cable Animation", "", {}, 0},
    {273, K::KickButton, 786, 1, 823, 23, 150, kNoBitmap, 22, 2, 0, "Show Top (Synth Controls)", "", {}, 0},
    {274, K::KickButton, 824, 1, 861, 23, 151, kNoBitmap, 22, 2, 0,
     "Show Bottom (Sequencer and Keyboard)", "", {}, 0},
    {275, K::KickButton, 861, 1, 898, 23, 152, kNoBitmap, 22, 2, 0, "Show All (Scroll with Mouse-Wheel)",
     "", {}, 0},
    {277, K::KickButton, 899, 0, 918, 11, 201, kNoBitmap, 11, 2, 0, "Decrease Window Size", "", {}, 0},
    {276, K::KickButton, 899, 11, 918, 22, 200, kNoBitmap, 11, 2, 0, "Increase Window Size", "", {}, 0},
};

// Tags 257 and 5010 cover the same rectangle, and so do 258 and 5011, so a position does not
// identify a menu here and the tag has to. The rows carry no entries of their own. Those at 80,
// 181 and 282 end exactly where the three name fields begin, at 90, 191 and 292.
constexpr ToolbarRow kMenus[] = {
    {256, K::OptionMenu, 80, 3, 90, 20, 132, 133, 0, 1, 3073, "", "", {}, 0},
    {257, K::OptionMenu, 181, 3, 191, 20, 135, 136, 0, 1, 3073, "", "", {}, 0},
    {258, K::OptionMenu, 282, 3, 292, 20, 137, 138, 0, 1, 3073, "", "", {}, 0},
    {5009, K::OptionMenu, 37, 1, 68, 23, 130, 131, 0, 1, 2048, "Save As...", "", {}, 0},
    {5010, K::OptionMenu, 181, 3, 191, 20, 135, 135, 0, 1, 2048, "", "", {}, 0},
    {5011, K::OptionMenu, 282, 3, 292, 20, 137, 137, 0, 1, 2048, "", "", {}, 0},
};

// The menu ends at 769, where the button starts, so the two touch. Their pictures are gathered by
// learnBitmaps(), not by editorBitmaps().
constexpr ToolbarRow kLearn[] = {
    {99001, K::OptionMenu, 735, 0, 769, 24, 99100, 99101, 0, 1, 3073, "MIDI assignment menu", "", {},
     kLearnColour},
    {99000, K::OnOffButton, 769, 0, 781, 24, 99102, kNoBitmap, 24, 2, 0, "Learn MIDI assignment", "", {},
     0},
};

}  // namespace

std::span<const ToolbarRow> toolbarControls() { return kControls; }
std::span<const ToolbarRow> toolbarMenus() { return kMenus; }
std::span<const ToolbarRow> learnControls() { return kLearn; }

// Searches the three lists in turn and returns the first row with the tag, so a tag must stay
// unique across all of them; a later duplicate could not be reached from here.
const ToolbarRow* findToolbarRow(int tag) {
  for (std::span<const ToolbarRow> list : {toolbarControls(), toolbarMenus(), learnControls()}) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const ToolbarRow& r) { return r.tag == tag; });
    // The span is a local view, but the row it refers to lies in a constexpr table with static
    // storage, so the pointer stays valid after the return.
    if (it != list.end()) return &*it;
  }
  // Callers have to test for null, which stands for a tag that no list holds.
  return nullptr;
}

}  // namespace EditorLayout
