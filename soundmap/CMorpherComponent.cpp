/*
 * Builds the compass view from one layout table and connects it to the morphing inherited from
 * CMorpherUtil. A corner's label, button, entry, programme and point all share one index, which
 * updatePreset and the painting of arrows rely on. Mouse events are passed to the shared morphing
 * code, while button clicks leave as action messages for the listener to handle.
 */
#include "soundmap/CMorpherComponent.h"

#include <cmath>

#include "platform/gui/UiService.h"
#include "soundmap/BrowserPictures.h"
#include "soundmap/CMapLookAndFeel.h"

namespace {

// Rectangles and point are in pixels of the 512 x 512 view; the command is the message broadcast
// when the corner's button is clicked.
struct CornerLayout {
  const char* labelName;
  juce::Rectangle<int> labelBounds;
  const char* buttonName;
  juce::Rectangle<int> buttonBounds;
  const char* command;
  juce::Point<float> point;
};

// North, East, South, West.
const std::array<CornerLayout, CMorpherUtil::kCorners> kCornerLayouts = {{
    {"snap2", {272, 72, 104, 16}, "Preset Map btn2", {240, 33, 32, 32}, "FN", {256, 32}},
    {"snap1", {360, 296, 104, 16}, "Preset Map btn4", {447, 240, 32, 32}, "FE", {480, 256}},
    {"snap3", {128, 440, 104, 16}, "Preset Map btn3", {240, 447, 32, 32}, "FS", {256, 480}},
    {"snap1", {40, 224, 104, 16}, "Preset Map btn1", {34, 240, 32, 32}, "FW", {32, 256}},
}};

struct Legend {
  const char* text;
  juce::Rectangle<int> bounds;
};
// The printed numbers do not follow the corner indices: "Snap #1" stands at the west point, index
// 3, and "Snap #2" at the north point, index 0.
const std::array<Legend, 4> kLegends = {{
    {"Snap #1", {59, 204, 57, 14}},
    {"Snap #2", {295, 55, 57, 14}},
    {"Snap #3", {151, 424, 57, 14}},
    {"Snap #4", {403, 276, 57, 14}},
}};

constexpr float kFontHeight = 15.0f;

}  // namespace

CMorpherComponent::CMorpherComponent(ISoundMapSupport* support) {
  for (size_t i = 0; i < labels_.size(); ++i) {
    auto label = std::make_unique<juce::Label>(kCornerLayouts[i].labelName, kNoPreset);
    label->setFont(juce::Font(kFontHeight, juce::Font::plain));
    label->setJustificationType(juce::Justification::centredLeft);
    label->setEditable(false, false, false);
    label->setColour(juce::Label::textColourId, CMapLookAndFeel::kForeColor);
    label->setColour(juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    addAndMakeVisible(*label);
    labels_[i] = std::move(label);
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    auto button = std::make_unique<PresetMapButton>(kCornerLayouts[i].buttonName);
    button->setButtonText("new button");
    button->addListener(this);
    // Added hidden, since an empty corner has no preset to load; updatePreset reveals it.
    addChildComponent(*button);
    buttons_[i] = std::move(button);
  }
  compass_ = BrowserPictures::get(compass3inverted_png);
  for (size_t i = 0; i < kCornerLayouts.size(); ++i) cornerPoints_[i] = kCornerLayouts[i].point;
  // Comes after the labels and buttons are added, so the arrows join as the last child and are
  // drawn above them.
  morphingInit(this, support);
  // Triggers resized, which dereferences every label and button, so both arrays must be full by
  // now.
  setSize(kSize, kSize);
}

CMorpherComponent::~CMorpherComponent() {
  for (auto& button : buttons_) button->removeListener(this);
}

void CMorpherComponent::resized() {
  for (size_t i = 0; i < kCornerLayouts.size(); ++i) {
    labels_[i]->setBounds(kCornerLayouts[i].labelBounds);
    buttons_[i]->setBounds(kCornerLayouts[i].buttonBounds);
  }
}

void CMorpherComponent::updatePreset(const CPresetCacheEntry* entry, int corner) {
  if (entry == nullptr || corner < 0 || corner >= kCorners) return;
  const auto i = static_cast<size_t>(corner);
  corners_[i] = entry;
  labels_[i]->setText(juce::String::fromUTF8(entry->name), juce::dontSendNotification);
  buttons_[i]->setType(entry->instrument);
  buttons_[i]->setVisible(true);
  // Takes whatever the instrument holds at this moment and does not look the programme up by the
  // entry, so the entry's preset must already be the loaded one.
  cornerProgrammes_[i] = support_->getCurrentChunk();
}

void CMorpherComponent::mouseDown(const juce::MouseEvent& event) { morphingMouseDown(event); }

void CMorpherComponent::mouseDrag(const juce::MouseEvent& event) { morphingMouseDrag(event); }

void CMorpherComponent::mouseUp(const juce::MouseEvent& event) { morphingMouseUp(event); }

void CMorpherComponent::buttonClicked(juce::Button* button) {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (button == buttons_[i].get()) sendActionMessage(kCornerLayouts[i].command);
  }
}

// "%g"-like: the stream's default six significant digits, whatever the locale.
std::string CMorpherComponent::debugDumpSnapshots() {
  std::string text = "\n\n\nCouple, Dist. carte\n";
  for (size_t i = 0; i < corners_.size(); ++i) {
    // Starting after i lists each pair once: four filled corners give six lines.
    for (size_t j = i + 1; j < corners_.size(); ++j) {
      if (corners_[i] == nullptr || corners_[j] == nullptr) continue;
      // Measured between the presets' places on the map, not between the compass points;
      // differences of 3 and 4 are printed as 5.
      const double dx = static_cast<double>(corners_[i]->x) - static_cast<double>(corners_[j]->x);
      const double dy = static_cast<double>(corners_[i]->y) - static_cast<double>(corners_[j]->y);
      text += std::string(kCornerNames[i]) + "-" + kCornerNames[j] + ", " +
              stringify(std::sqrt(dx * dx + dy * dy), 0, 0, std::ios::dec, 0) + "\n";
    }
  }
  UiService::current().copyToClipboard(text);
  return text;
}

void CMorpherComponent::paint(juce::Graphics& g) {
  g.fillAll(juce::Colours::white);
  if (compass_.isValid()) g.drawImage(compass_, juce::Rectangle<float>(0, 0, kSize, kSize));
  g.setColour(CMapLookAndFeel::kForeColor);
  g.setFont(kFontHeight);
  for (const Legend& legend : kLegends) {
    g.drawText(legend.text, legend.bounds, juce::Justification::centred, true);
  }
  // Called last so the trail lies over the compass and the captions, but still under the child
  // components, which JUCE paints after their parent.
  drawMorphBackground(g);
}
