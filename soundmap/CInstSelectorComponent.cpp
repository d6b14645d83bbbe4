/*
 * Builds the filter's buttons, lays them out and turns clicks into a mask of shown types. Each
 * click ends in buttonClicked(), which handles all and none itself and passes a type to
 * updateInst(). The mask and the buttons are brought into step before the change message goes out,
 * because listeners run inside that call.
 */
#include "soundmap/CInstSelectorComponent.h"

#include "soundmap/BrowserPictures.h"
#include "soundmap/CMapLookAndFeel.h"
#include "soundmap/InstrumentTypeTexts.h"

namespace {
// Both buttons share this place. The none button is added last and covers the all button; hiding
// it uncovers the all button.
const juce::Rectangle<int> kAllNoneBounds(42, 307, 38, 23);
constexpr int kSelectorRowTop = 8;
constexpr int kSelectorRowHeight = 24;
constexpr int kButtonLeft = 8;
constexpr int kButtonWidth = 112;
constexpr int kSelectorIconLeft = 107;
// 14 is the row top 8 plus (24 - 12) / 2, which centres the icon in its row.
constexpr int kSelectorIconTop = 14;
constexpr int kSelectorIconSize = 12;
}  // namespace

CInstSelectorComponent::CInstSelectorComponent() : mask_(kAllInstrumentTypes) {
  all_ = std::make_unique<juce::ImageButton>("all");
  all_->setTooltip("Select all instrument types");
  none_ = std::make_unique<juce::ImageButton>("none");
  none_->setTooltip("Unselect all instrument types");
  for (auto* button : {all_.get(), none_.get()}) {
    button->setButtonText("new button");
    button->addListener(this);
  }
  BrowserPictures::dress(*all_, all_png, alldown_png, BrowserPictures::kPlainLook);
  BrowserPictures::dress(*none_, none_png, nonedown_png, BrowserPictures::kPlainLook);
  addAndMakeVisible(*all_);
  addAndMakeVisible(*none_);

  for (int t = 0; t < kInstrumentTypeCount; ++t) {
    const InstrumentTypeTexts& texts = instrumentTypeTexts(t);
    auto button = std::make_unique<juce::ToggleButton>(texts.filterText);
    button->setName(texts.buttonName);
    button->setTooltip(texts.filterTooltip);
    // Matches the starting mask, which shows all types; the listener is added later, so nothing is
    // reported.
    button->setToggleState(true, juce::dontSendNotification);
    button->setColour(juce::ToggleButton::textColourId, CMapLookAndFeel::kForeColor);
    // JUCE reads an order of 0 as none set, so the first type is left without one.
    if (t > 0) button->setExplicitFocusOrder(t);
    button->addListener(this);
    addAndMakeVisible(*button);
    types_[static_cast<size_t>(t)] = std::move(button);
  }
  for (int t = 0; t < kInstrumentTypeCount; ++t) {
    auto icon = std::make_unique<PresetMapButton>(nullptr, t);
    icon->setName(instrumentTypeTexts(t).iconName);
    // The icon lies over the right end of its check button (107 to 119 within 8 to 120), so the
    // mouse must pass through to the button.
    icon->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*icon);
    icons_[static_cast<size_t>(t)] = std::move(icon);
  }
  // Calls resized() at once, which uses all the buttons and icons, so they must exist by now.
  setSize(kBuiltWidth, kBuiltHeight);
}

CInstSelectorComponent::~CInstSelectorComponent() {
  all_->removeListener(this);
  none_->removeListener(this);
  for (auto& button : types_) button->removeListener(this);
}

void CInstSelectorComponent::buttonClicked(juce::Button* button) {
  if (button == all_.get()) {
    mask_ = kAllInstrumentTypes;
    updateInstButtons(mask_);
    none_->setVisible(true);
    sendSynchronousChangeMessage();
    return;
  }
  if (button == none_.get()) {
    mask_ = 0;
    updateInstButtons(mask_);
    none_->setVisible(false);
    sendSynchronousChangeMessage();
    return;
  }
  for (int t = 0; t < kInstrumentTypeCount; ++t) {
    // JUCE has already flipped the check button when it reports the click, so this is the new
    // state.
    if (button == types_[static_cast<size_t>(t)].get()) updateInst(t, button->getToggleState());
  }
}

// Each type owns one bit: clearing bit 3, worth 8, in a mask of 15 leaves 7.
void CInstSelectorComponent::updateInst(int type, bool shown) {
  const int bit = 1 << checkedInstrumentType(type);
  // Shift is read from the current keyboard state, not from the click. The wanted state is ignored
  // here: the click may just have unchecked this button, and updateInstButtons() checks it again.
  if (juce::ModifierKeys::getCurrentModifiers().isShiftDown()) {
    mask_ = bit;
    updateInstButtons(mask_);
  } else if (shown) {
    mask_ |= bit;
  } else {
    mask_ &= ~bit;
  }
  sendSynchronousChangeMessage();
}

void CInstSelectorComponent::updateInstButtons(int mask) {
  for (int t = 0; t < kInstrumentTypeCount; ++t) {
    // With a notification, each changed button would come back through buttonClicked() and alter
    // the mask during the loop.
    types_[static_cast<size_t>(t)]->setToggleState(maskShows(mask, t), juce::dontSendNotification);
  }
}

void CInstSelectorComponent::paint(juce::Graphics& g) { g.fillAll(CMapLookAndFeel::kBackColor); }

void CInstSelectorComponent::resized() {
  all_->setBounds(kAllNoneBounds);
  none_->setBounds(kAllNoneBounds);
  for (int t = 0; t < kInstrumentTypeCount; ++t) {
    types_[static_cast<size_t>(t)]->setBounds(kButtonLeft, kSelectorRowTop + kSelectorRowHeight * t, kButtonWidth, kSelectorRowHeight);
    icons_[static_cast<size_t>(t)]->setBounds(kSelectorIconLeft, kSelectorIconTop + kSelectorRowHeight * t, kSelectorIconSize, kSelectorIconSize);
  }
}
