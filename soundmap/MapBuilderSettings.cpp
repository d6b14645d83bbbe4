/*
 * Builds the weight panel from one table, kRows, which ties each key to its label, its slider and
 * its place in CPresetCache::sWeights. editWeights() copies the shared weights into the sliders,
 * blocks in the modal dialog, and copies them back if OK ended it. In between, the sliders hold
 * the only edited values, so leaving the dialog any other way changes no weight.
 */
#include "soundmap/MapBuilderSettings.h"

#include <cstring>

#include "platform/gui/UiService.h"
#include "soundmap/CMapLookAndFeel.h"
#include "soundmap/CPresetCache.h"

namespace {

// The key selects a row in setWeight() and getWeight(); the weight is the matching index into
// sWeights.
struct RowText {
  const char* key;
  const char* label;
  const char* sliderName;
  CPresetCache::Weight weight;
};

// Row i here describes rows_[i] of the panel, so both arrays need the same length and order.
constexpr std::array<RowText, 4> kRows = {{
    {MapBuilderSettings::kWeightInst, "Instrument Weight:", "slider inst", CPresetCache::kWeightInstrument},
    {MapBuilderSettings::kWeightAttribs, "Attributes Weight:", "slider attribs", CPresetCache::kWeightAttributes},
    {MapBuilderSettings::kWeightParams, "Parameters Weight:", "slider params", CPresetCache::kWeightParameters},
    {MapBuilderSettings::kWeightMatrix, "Matrix Weight:", "slider matrix", CPresetCache::kWeightMatrix},
}};

constexpr int kRowTop = 8;
constexpr int kRowHeight = 24;
constexpr int kLabelLeft = 8;
constexpr int kLabelWidth = 150;
constexpr float kLabelFontHeight = 15.0f;
constexpr int kSliderLeft = 184;
constexpr int kSliderWidth = 280;
constexpr double kWeightMaximum = 10.0;
constexpr int kTextBoxWidth = 80;
constexpr int kTextBoxHeight = 20;
const juce::Rectangle<int> kOkBounds(209, 144, 150, 24);

}  // namespace

MapBuilderSettings::MapBuilderSettings() {
  for (size_t i = 0; i < kRows.size(); ++i) {
    // Rows are stacked without gaps: the last one starts at 8 + 24 * 3 = 80 and ends at 104, above
    // the OK button at 144.
    const int top = kRowTop + kRowHeight * static_cast<int>(i);
    Row& row = rows_[i];
    row.label = std::make_unique<juce::Label>("new label", kRows[i].label);
    row.label->setFont(juce::Font(kLabelFontHeight, juce::Font::plain));
    row.label->setJustificationType(juce::Justification::centredLeft);
    row.label->setEditable(false, false, false);
    row.label->setColour(juce::Label::textColourId, CMapLookAndFeel::kForeColor);
    row.label->setColour(juce::TextEditor::textColourId, juce::Colours::black);
    row.label->setColour(juce::TextEditor::backgroundColourId, juce::Colour(0x00000000));
    row.label->setBounds(kLabelLeft, top, kLabelWidth, kRowHeight);
    addAndMakeVisible(*row.label);

    row.slider = std::make_unique<juce::Slider>(kRows[i].sliderName);
    // An interval of 0 lets the slider take any value in the range instead of snapping to steps.
    row.slider->setRange(0.0, kWeightMaximum, 0.0);
    row.slider->setSliderStyle(juce::Slider::LinearHorizontal);
    row.slider->setTextBoxStyle(juce::Slider::TextBoxRight, false, kTextBoxWidth, kTextBoxHeight);
    row.slider->addListener(this);
    row.slider->setBounds(kSliderLeft, top, kSliderWidth, kRowHeight);
    addAndMakeVisible(*row.slider);
  }
  okButton_ = std::make_unique<juce::TextButton>("new button");
  okButton_->setButtonText("OK");
  okButton_->addListener(this);
  okButton_->setColour(juce::TextButton::buttonColourId, CMapLookAndFeel::kBackColor);
  okButton_->setColour(juce::TextButton::textColourOffId, CMapLookAndFeel::kForeColor);
  okButton_->setBounds(kOkBounds);
  addAndMakeVisible(*okButton_);
  setSize(kWidth, kHeight);
}

MapBuilderSettings::~MapBuilderSettings() = default;

// The row is const but its slider is reached through a pointer, so setWeight() can still change
// it.
const MapBuilderSettings::Row* MapBuilderSettings::rowOf(const char* key) const {
  for (size_t i = 0; i < kRows.size(); ++i) {
    // Keys are compared by their text, so a caller need not pass the class's own constants. A null
    // key matches no row.
    if (key != nullptr && std::strcmp(key, kRows[i].key) == 0) return &rows_[i];
  }
  return nullptr;
}

void MapBuilderSettings::setWeight(const char* key, float value) {
  // The slider takes the new value at once and only the notification comes later, so getWeight()
  // may follow directly. A value outside 0 to 10 is limited to that range.
  if (const Row* row = rowOf(key)) row->slider->setValue(value, juce::sendNotificationAsync);
}

float MapBuilderSettings::getWeight(const char* key) const {
  const Row* row = rowOf(key);
  return row != nullptr ? static_cast<float>(row->slider->getValue()) : 0.0f;
}

void MapBuilderSettings::paint(juce::Graphics& g) { g.fillAll(CMapLookAndFeel::kBackColor); }

// The weights are read when the dialog ends, not while the sliders move.
void MapBuilderSettings::sliderValueChanged(juce::Slider*) {}

void MapBuilderSettings::buttonClicked(juce::Button* button) {
  if (button != okButton_.get()) return;
  // Ending the modal state with kAccepted is what editWeights() recognises as OK. Without a dialog
  // window around the panel the click does nothing.
  if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>()) dialog->exitModalState(kAccepted);
}

bool MapBuilderSettings::editWeights(MapBuilderSettings& panel, juce::Component* centreAround) {
  for (const RowText& row : kRows) panel.setWeight(row.key, CPresetCache::sWeights[row.weight]);
  UiService::Dialog dialog;
  dialog.title = kDialogTitle;
  // The panel stays the caller's and has to outlive the dialog, because its sliders are read
  // afterwards.
  dialog.content = &panel;
  dialog.centreAround = centreAround;
  dialog.backgroundArgb = CMapLookAndFeel::kBackColor.getARGB();
  if (UiService::current().runDialog(dialog) != kAccepted) return false;
  for (const RowText& row : kRows) CPresetCache::sWeights[row.weight] = panel.getWeight(row.key);
  return true;
}
