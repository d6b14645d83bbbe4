/*
 * Gives JUCE's widgets the map's dark colours and draws check buttons and table headers itself.
 * The constructor fills the colour table that JUCE's own drawing and the methods here look up,
 * while makeDefault() installs one shared object for every component without a look of its own.
 * Default sans-serif text is redirected to the kit's typefaces, so the fonts set while drawing
 * pass through getTypefaceForFont() as well.
 */
#include "soundmap/CMapLookAndFeel.h"

#include <algorithm>

#include "platform/gui/KitFonts.h"

const juce::Colour CMapLookAndFeel::kBackColor(41, 43, 42);
const juce::Colour CMapLookAndFeel::kForeColor(220, 224, 223);

namespace {

// JUCE divides each channel's distance from 255 by 1 plus this amount: the background's red 41
// becomes 255 - 214 / 1.4, about 102.
constexpr float kBrighter = 0.4f;
const juce::Colour kTooltipBackground = juce::Colour::fromFloatRGBA(119 / 255.0f, 119 / 255.0f, 121 / 255.0f, 1.0f);
const juce::Colour kSliderTrack(128, 128, 128);
// The first byte is alpha: 0x33 is 51 of 255, white at 20 percent. The arrow's 0x99 is black at 60
// percent.
const juce::Colour kHeaderLines(0x33ffffff);
const juce::Colour kSortArrow(0x99000000);

constexpr int kToggleBoxMaximum = 15;
constexpr int kToggleBoxMargin = 12;
constexpr int kToggleBoxLeft = 4;
constexpr int kToggleTextGap = 9;
constexpr int kToggleTextTop = 4;
constexpr int kToggleTextRightMargin = 2;
constexpr float kToggleFontMaximum = 15.0f;
constexpr float kToggleFontScale = 0.6f;
constexpr int kToggleMaximumLines = 10;
constexpr float kTickInset = 3.0f;
constexpr float kMinimumSqueeze = 0.7f;
constexpr float kDisabledOpacity = 0.5f;

constexpr int kHeaderTextLeft = 4;
constexpr int kHeaderTextRightMargin = 4;
constexpr float kHeaderFontScale = 0.5f;
constexpr float kArrowTopForwards = 0.35f;
constexpr float kArrowTopBackwards = 0.65f;
constexpr float kArrowSize = 0.5f;
constexpr float kArrowOffset = 1.25f;

}  // namespace

// These are defaults: a colour set on a component itself wins, as the instrument filter does for
// its check buttons' text.
CMapLookAndFeel::CMapLookAndFeel() {
  const juce::Colour brightBack = kBackColor.brighter(kBrighter);
  // A button that is off shows what lies behind it; only the on state has a fill.
  setColour(juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
  setColour(juce::TextButton::buttonOnColourId, brightBack);
  setColour(juce::TextButton::textColourOnId, kForeColor.brighter(kBrighter));
  setColour(juce::TextButton::textColourOffId, kForeColor);
  setColour(juce::TextEditor::highlightColourId, brightBack);
  setColour(juce::TooltipWindow::backgroundColourId, kTooltipBackground);
  setColour(juce::TooltipWindow::textColourId, kForeColor);
  setColour(juce::ScrollBar::thumbColourId, kForeColor);
  setColour(juce::ScrollBar::backgroundColourId, kBackColor);
  setColour(juce::ComboBox::backgroundColourId, kBackColor);
  setColour(juce::ComboBox::outlineColourId, kForeColor);
  setColour(juce::ComboBox::buttonColourId, kForeColor);
  setColour(juce::ComboBox::textColourId, kForeColor);
  setColour(juce::ListBox::backgroundColourId, kBackColor);
  setColour(juce::ListBox::outlineColourId, kForeColor);
  setColour(juce::ListBox::textColourId, kForeColor);
  setColour(juce::PopupMenu::textColourId, kForeColor);
  setColour(juce::PopupMenu::backgroundColourId, kBackColor);
  setColour(juce::PopupMenu::highlightedTextColourId, kForeColor);
  setColour(juce::PopupMenu::highlightedBackgroundColourId, brightBack);
  setColour(juce::AlertWindow::backgroundColourId, kBackColor);
  setColour(juce::AlertWindow::textColourId, kForeColor);
  setColour(juce::AlertWindow::outlineColourId, kForeColor);
  setColour(juce::Slider::trackColourId, kSliderTrack);
}

CMapLookAndFeel::~CMapLookAndFeel() = default;

void CMapLookAndFeel::makeDefault() {
  // Windows of every instance draw with it while the module stays loaded. An object rather than a
  // pointer never deleted, so that unloading the module frees it and the typeface it holds.
  static CMapLookAndFeel instance;
  // JUCE does not take ownership of the object, so it has to outlive its use as the default;
  // repeated calls install the same one.
  juce::LookAndFeel::setDefaultLookAndFeel(&instance);
}

int CMapLookAndFeel::getDefaultScrollbarWidth() { return kScrollbarWidth; }

// Draws an outline, and a filled square 3 pixels inside it when ticked: a 12 pixel box holds a 6
// pixel square. The enabled, mouse-over and pressed states do not change it.
void CMapLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                  bool ticked, bool, bool, bool) {
  g.setColour(component.findColour(juce::ToggleButton::textColourId));
  g.drawRect(juce::Rectangle<float>(x, y, w, h), 1.0f);
  if (ticked) g.fillRect(juce::Rectangle<float>(x + kTickInset, y + kTickInset, w - 2 * kTickInset, h - 2 * kTickInset));
}

void CMapLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool mouseOver, bool pressed) {
  const int width = button.getWidth();
  const int height = button.getHeight();
  if (button.hasKeyboardFocus(true)) {
    g.setColour(button.findColour(juce::TextEditor::focusedOutlineColourId));
    g.drawRect(0, 0, width, height);
  }
  // A 24 pixel high button gets a box of min(15, 24 - 12) = 12 pixels with its top at 6. The box
  // spans 4 to 16 across, and the text starts at 12 + 9 = 21. The height must exceed 12 pixels for
  // the box to have any size.
  const int box = std::min(kToggleBoxMaximum, height - kToggleBoxMargin);
  drawTickBox(g, button, static_cast<float>(kToggleBoxLeft), static_cast<float>((height - box) / 2),
              static_cast<float>(box), static_cast<float>(box), button.getToggleState(), button.isEnabled(), mouseOver,
              pressed);

  g.setColour(button.findColour(juce::ToggleButton::textColourId));
  // At a height of 24 the font is 14.4 pixels high; from 25 on it stays at 15.
  g.setFont(std::min(kToggleFontMaximum, static_cast<float>(height) * kToggleFontScale));
  // setOpacity() alters the current colour, so it must follow setColour(). The box is already
  // drawn and is not dimmed by it.
  if (!button.isEnabled()) g.setOpacity(kDisabledOpacity);
  const int textLeft = box + kToggleTextGap;
  // Long text is wrapped and squeezed to no less than 70 percent of its width before JUCE shortens
  // it.
  g.drawFittedText(button.getButtonText(), textLeft, kToggleTextTop, width - textLeft - kToggleTextRightMargin,
                   height - 2 * kToggleTextTop, juce::Justification::centredLeft, kToggleMaximumLines, kMinimumSqueeze);
}

void CMapLookAndFeel::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) {
  g.fillAll(kBackColor);
  const int width = header.getWidth();
  const int height = header.getHeight();
  g.setColour(kHeaderLines);
  g.fillRect(0, height - 1, width, 1);
  // Counts visible columns only, matching the visible index getColumnPosition() takes. Each line
  // stops one pixel above the bottom line, so the translucent colours do not add up where they
  // meet.
  for (int i = header.getNumColumns(true); --i >= 0;) {
    g.fillRect(header.getColumnPosition(i).getRight() - 1, 0, 1, height - 1);
  }
}

void CMapLookAndFeel::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& name,
                                            int, int width, int height, bool mouseOver, bool mouseDown, int flags) {
  // The pressed state is tested first, as the mouse is normally over the column then too. In
  // neither state the background already drawn stays.
  if (mouseDown) {
    g.fillAll(kBackColor);
  } else if (mouseOver) {
    g.fillAll(kBackColor.brighter(kBrighter));
  }
  int right = width - kHeaderTextRightMargin;
  const bool forwards = (flags & juce::TableHeaderComponent::sortedForwards) != 0;
  const bool backwards = (flags & juce::TableHeaderComponent::sortedBackwards) != 0;
  if (forwards || backwards) {
    // At a height of 20 a forwards arrow has its tip at 7 and its base at 13, so it points up;
    // backwards swaps the two and it points down.
    const float top = static_cast<float>(height) * (forwards ? kArrowTopForwards : kArrowTopBackwards);
    const float bottom = static_cast<float>(height) - top;
    const float size = static_cast<float>(height) * kArrowSize;
    const float x = static_cast<float>(right) - kArrowOffset * size;
    // The name must end where the arrow begins. In a column 100 wide and 20 high the arrow is 10
    // wide and starts at 96 - 12.5 = 83.5, so the text runs from 4 to 83.
    right = static_cast<int>(x);
    juce::Path arrow;
    arrow.addTriangle(x, bottom, x + size / 2, top, x + size, bottom);
    g.setColour(kSortArrow);
    g.fillPath(arrow);
  }
  g.setColour(kForeColor);
  // No typeface is named, so the bold face comes from getTypefaceForFont() when this object is the
  // default look.
  g.setFont(juce::Font(static_cast<float>(height) * kHeaderFontScale, juce::Font::bold));
  g.drawFittedText(name, kHeaderTextLeft, 0, right - kHeaderTextLeft, height, juce::Justification::centredLeft, 1,
                   kMinimumSqueeze);
}

// JUCE asks the default look and feel for typefaces, so this takes effect through makeDefault().
// Only the default sans-serif name is replaced, and only boldness picks the face; other names, or
// a kit face that is null, go to JUCE's own lookup.
juce::Typeface::Ptr CMapLookAndFeel::getTypefaceForFont(const juce::Font& font) {
  if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName()) {
    const juce::Typeface::Ptr face = font.isBold() ? korvana::kit::boldTypeface() : korvana::kit::regularTypeface();
    if (face != nullptr) return face;
  }
  return juce::LookAndFeel_V1::getTypefaceForFont(font);
}
