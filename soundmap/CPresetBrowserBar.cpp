/*
 * Builds the bar from one table: a row of kButtonRows gives a button its texts, place, pictures
 * and commands, and the row's index is also the button's Member value and its slot in buttons_.
 * The constructor walks the table once to make the buttons. A click is then traced back to its row
 * to find the command to broadcast, while toggleAction and enableAction go the other way, from a
 * command to the buttons whose rows carry it.
 */
#include "soundmap/CPresetBrowserBar.h"

#include "soundmap/BrowserPictures.h"

namespace {

// Commands and looks are held by reference, so a row must name objects that outlive the table,
// such as the bar's static strings, and not temporaries.
struct ButtonRow {
  const char* shortName;
  const char* name;
  const char* tooltip;
  juce::Rectangle<int> bounds;
  const char* normal;
  const char* pressed;
  const juce::String& command;
  const juce::String* shiftCommand;  // null: the same with Shift
  const BrowserPictures::ButtonLook& look;
  bool snapshot;  // button text "new button"
};

using Bar = CPresetBrowserBar;

// The tools button has no pressed picture: pressed, it shows its own under a red veil.
const BrowserPictures::ButtonLook kToolsLook{0.8428f, juce::Colour(0x6c49dbab), juce::Colour(0x8fdf3e25), true};
// The tools look without the red veil: that colour has alpha 0 here, as the list button has a
// pressed picture.
const BrowserPictures::ButtonLook kListLook{0.8428f, juce::Colour(0x6c49dbab), juce::Colour(0x00df3e25), false};

// Keep the rows in the order of Member, since buttons_ and this table are indexed by the same
// number. Load rows repeat the bounds of the save rows and must follow them: children added later
// lie in front, so a visible load button covers its save button and takes the click. Neighbouring
// snapshot buttons overlap by one pixel, as 262 + 38 = 300 while the next starts at 299.
const std::array<ButtonRow, Bar::kMemberCount> kButtonRows = {{
    {"save W", "snap W", "Save current preset to snapshot memory #1", {262, 5, 38, 23}, Bar::snap1_png,
     Bar::snap1down_png, Bar::kCmdSnapWest, &Bar::kCmdSnapWestAlt, BrowserPictures::kBarLook, true},
    {"save N", "snap N", "Save current preset to snapshot memory #2", {299, 5, 38, 23}, Bar::snap2_png,
     Bar::snap2down_png, Bar::kCmdSnapNorth, &Bar::kCmdSnapNorthAlt, BrowserPictures::kBarLook, true},
    {"save S", "snap S", "Save current preset to snapshot memory #3", {336, 5, 38, 23}, Bar::snap3_png,
     Bar::snap3down_png, Bar::kCmdSnapSouth, &Bar::kCmdSnapSouthAlt, BrowserPictures::kBarLook, true},
    {"save E", "snap E", "Save current preset to snapshot memory #4", {373, 5, 38, 23}, Bar::snap4_png,
     Bar::snap4down_png, Bar::kCmdSnapEast, &Bar::kCmdSnapEastAlt, BrowserPictures::kBarLook, true},
    {"load W", "snap W", "Load preset from snapshot memory #1 (press \"Shift\" key to save)", {262, 5, 38, 23},
     Bar::snap1on_png, Bar::snap1down_png, Bar::kCmdSnapWest, &Bar::kCmdSnapWestAlt, BrowserPictures::kBarLook, true},
    {"load N", "snap N", "Load preset from snapshot memory #2 (press \"Shift\" key to save)", {299, 5, 38, 23},
     Bar::snap2on_png, Bar::snap2down_png, Bar::kCmdSnapNorth, &Bar::kCmdSnapNorthAlt, BrowserPictures::kBarLook,
     true},
    {"load S", "snap S", "Load preset from snapshot memory #3 (press \"Shift\" key to save)", {336, 5, 38, 23},
     Bar::snap3on_png, Bar::snap3down_png, Bar::kCmdSnapSouth, &Bar::kCmdSnapSouthAlt, BrowserPictures::kBarLook,
     true},
    {"load E", "snap E", "Load preset from snapshot memory #4 (press \"Shift\" key to save)", {373, 5, 38, 23},
     Bar::snap4on_png, Bar::snap4down_png, Bar::kCmdSnapEast, &Bar::kCmdSnapEastAlt, BrowserPictures::kBarLook, true},
    {"prev", "prev", "Load previous preset from navigation history", {7, 5, 38, 23}, Bar::arrowprevious_png,
     Bar::arrowpreviousdown_png, Bar::kCmdPrev, nullptr, BrowserPictures::kNavigationLook, false},
    {"next", "next", "Load next preset in navigation history", {44, 5, 38, 23}, Bar::arrownext_png,
     Bar::arrownextdown_png, Bar::kCmdNext, nullptr, BrowserPictures::kNavigationLook, false},
    {"map", "show map", "Show presets using a map", {521, 5, 38, 23}, Bar::map_png, Bar::mapdown_png,
     Bar::kCmdShowMap, nullptr, BrowserPictures::kNavigationLook, false},
    {"list", "show list", "Show presets using a traditional list", {558, 5, 38, 23}, Bar::columns_png,
     Bar::columnsdown_png, Bar::kCmdShowList, nullptr, kListLook, false},
    {"tool", "tool", "", {446, 2, 24, 24}, Bar::toola_png, nullptr, Bar::kCmdTools, nullptr, kToolsLook, false},
    {"morph", "show morpher", "Show preset morpher view", {595, 5, 38, 23}, Bar::compassIcon_png,
     Bar::compassIcondown_png, Bar::kCmdShowMorpher, nullptr, BrowserPictures::kNavigationLook, false},
}};

// Fits between the next button, which ends at 44 + 38 = 82, and the first memory at 262.
const juce::Rectangle<int> kPresetNameBounds(87, 7, 137, 19);
const juce::Colour kBarGround(0xff8c8c8c);

}  // namespace

CPresetBrowserBar::CPresetBrowserBar() {
  for (size_t i = 0; i < kButtonRows.size(); ++i) {
    const ButtonRow& row = kButtonRows[i];
    auto button = std::make_unique<juce::ImageButton>(row.name);
    button->setTooltip(row.tooltip);
    button->setButtonText(row.snapshot ? "new button" : "");
    BrowserPictures::dress(*button, row.normal, row.pressed, row.look);
    button->addListener(this);
    addAndMakeVisible(*button);
    buttons_[i] = std::move(button);
  }
  presetName_ = std::make_unique<juce::TextEditor>("preset");
  presetName_->setTooltip("Current preset name");
  presetName_->setMultiLine(false, true);
  presetName_->setReturnKeyStartsNewLine(false);
  presetName_->setReadOnly(true);
  presetName_->setScrollbarsShown(false);
  presetName_->setCaretVisible(false);
  presetName_->setPopupMenuEnabled(false);
  presetName_->setColour(juce::TextEditor::textColourId, juce::Colours::lime);
  // Alpha 0 lets the bar's ground show behind the name.
  presetName_->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00ffffff));
  presetName_->setColour(juce::TextEditor::shadowColourId, juce::Colour(0x00000000));
  presetName_->setText("<preset>");
  addAndMakeVisible(*presetName_);
  background_ = BrowserPictures::get(tbbackground_png);

  // These states must follow addAndMakeVisible, which would show the hidden buttons again. Neither
  // toggleAction nor enableAction reveals the tools button later; that takes button(kTools).
  button(kPrevious).setEnabled(false);
  button(kNext).setEnabled(false);
  button(kTools).setVisible(false);
  for (Member load : {kLoadWest, kLoadNorth, kLoadSouth, kLoadEast}) button(load).setVisible(false);
  // Comes last because setSize calls resized() at once, which needs the buttons and the name field
  // to exist.
  setSize(kWidth, kHeight);
}

CPresetBrowserBar::~CPresetBrowserBar() {
  for (auto& button : buttons_) button->removeListener(this);
}

const char* CPresetBrowserBar::memberName(Member member) { return kButtonRows[static_cast<size_t>(member)].shortName; }

// Shift matters only for rows with a shiftCommand: on "save W" it turns "FW" into "fw", on "prev"
// it changes nothing. The message is posted, so the browser acts after this handler has returned.
void CPresetBrowserBar::buttonClicked(juce::Button* clicked) {
  const bool shift = juce::ModifierKeys::getCurrentModifiers().isShiftDown();
  for (size_t i = 0; i < kButtonRows.size(); ++i) {
    if (clicked != buttons_[i].get()) continue;
    const ButtonRow& row = kButtonRows[i];
    sendActionMessage(shift && row.shiftCommand != nullptr ? *row.shiftCommand : row.command);
    return;
  }
}

void CPresetBrowserBar::setPresetName(const juce::String& name) { presetName_->setText(name, true); }

void CPresetBrowserBar::toggleAction(const juce::String& command, bool on) {
  for (Member load : {kLoadWest, kLoadNorth, kLoadSouth, kLoadEast}) {
    // The comparison must stay case-sensitive, since load and save commands differ only in case; a
    // save command such as "fw" matches nothing here.
    if (kButtonRows[static_cast<size_t>(load)].command == command) button(load).setVisible(on);
  }
}

// The load buttons are left out because they share their commands with the save buttons: "FW"
// enables or disables "save W" and leaves "load W" as it was.
void CPresetBrowserBar::enableAction(const juce::String& command, bool enabled) {
  for (Member member : {kSaveWest, kSaveNorth, kSaveSouth, kSaveEast, kPrevious, kNext, kMap, kList, kTools, kMorph}) {
    if (kButtonRows[static_cast<size_t>(member)].command == command) button(member).setEnabled(enabled);
  }
}

// Places are fixed and do not depend on the bar's actual size.
void CPresetBrowserBar::resized() {
  for (size_t i = 0; i < kButtonRows.size(); ++i) buttons_[i]->setBounds(kButtonRows[i].bounds);
  presetName_->setBounds(kPresetNameBounds);
}

void CPresetBrowserBar::paint(juce::Graphics& g) {
  g.fillAll(kBarGround);
  // Stretched over the whole bar; without a valid picture the plain ground remains.
  if (background_.isValid()) g.drawImage(background_, juce::Rectangle<float>(0, 0, kWidth, kHeight));
}
