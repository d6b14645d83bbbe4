/*
 * Shows and edits the MIDI control binding of one parameter. readState copies the binding from the
 * instrument into the panel's fields and showState passes them on to the widgets; the constructor
 * and each idle pass run the two in that order. User input goes the other way: choiceChanged and
 * buttonPressed change the same fields, tell the instrument and call showState at once. The
 * widgets hold plain pointers to styles that the panel owns, so the styles are made before them
 * and outlive them.
 */
#include "gui/learn/AMidiLearnPanel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/learn/LearnWindowLayout.h"
#include "gui/toolkit/AButton.h"
#include "gui/toolkit/AButtonStyle.h"
#include "gui/toolkit/AChoice.h"
#include "gui/toolkit/AChoiceStyle.h"
#include "gui/toolkit/ADisplay.h"
#include "gui/toolkit/ADisplayStyle.h"
#include "gui/toolkit/ASlider.h"
#include "gui/toolkit/ASliderStyle.h"
#include "gui/toolkit/BitmapManager.h"
#include "gui/toolkit/InstrumentInterface.h"
#include "platform/gui/CDrawContext.h"

namespace {

using LearnWindowLayout::rectOf;
using LearnWindowLayout::row;
using EditorLayout::WindowId;
using EditorLayout::WindowKind;

constexpr int kFontSize = 10;
constexpr int kDisplayStyleWidth = 50;
constexpr int kDisplayStyleHeight = 60;
constexpr const char* kAssignedText = "ASSIGNED";
constexpr const char* kUnassignedText = "UNASSIGNED";
constexpr const char* kLearningRow = "Learning";

const EditorLayout::WindowRow& panelRow(WindowKind kind, const char* name) {
  return row(WindowId::LearnPanel, kind, name);
}

// Labels count from 0, so an entry's index is also the number it shows. The format must hold
// exactly one int conversion, and a label is cut at 31 characters.
std::vector<std::string> numbered(const char* format, int count) {
  std::vector<std::string> labels;
  for (int i = 0; i < count; ++i) {
    char label[32];
    std::snprintf(label, sizeof label, format, i);
    labels.emplace_back(label);
  }
  return labels;
}

// All three choices take their font size and picture from the Controller row, so changing these in
// the MSB or LSB row alone has no effect here.
std::unique_ptr<AChoiceStyle> choiceStyle(const char* format, int count) {
  const auto& place = panelRow(WindowKind::Choice, "Controller");
  return std::make_unique<AChoiceStyle>(numbered(format, count), kNormalFont, place.fontSize, kNormalFace,
                                        kWhiteCColor, kBlackCColor, BitmapManager::getBitmap(place.bitmap));
}

// Returns the widget with its own type, so that a new expression can be placed and stored in one
// statement.
template <class Widget>
Widget* placed(Widget* widget, const EditorLayout::WindowRow& place) {
  const CRect r = rectOf(place.bounds);
  widget->setBounds(r.left, r.top, r.getWidth(), r.getHeight());
  return widget;
}

}  // namespace

AMidiLearnPanel::AMidiLearnPanel(InstrumentInterface* instrument, int parameter, int minParameter, int maxParameter)
    : APanel(instrument, instrument->getGuiInterface()), parameter_(parameter) {
  setBounds(0, 0, EditorLayout::kLearnPanelSize.width, EditorLayout::kLearnPanelSize.height);
  const char* name = instrument->ParamName(parameter);
  // A null name becomes an empty one, since "%s" must not be given null; a name too long for the
  // buffer is cut.
  std::snprintf(name_.data(), name_.size(), "%s", name != nullptr ? name : "");

  assignedStyle_ = std::make_unique<ADisplayStyle>(nullptr, kDisplayStyleWidth, kDisplayStyleHeight, kFontSize,
                                                   kWhiteCColor, kLeftText, kNormalFace);
  // Differs from the assigned style only in its colour; showState switches between the two.
  unassignedStyle_ = std::make_unique<ADisplayStyle>(nullptr, kDisplayStyleWidth, kDisplayStyleHeight, kFontSize,
                                                     kGreyCColor, kLeftText, kNormalFace);
  const auto& clear = panelRow(WindowKind::Button, "Clear");
  clearStyle_ = std::make_unique<AButtonStyle>(BitmapManager::getBitmap(clear.bitmap), clear.bounds.width,
                                               clear.bounds.height, nullptr, nullptr);
  const auto& nrpn = panelRow(WindowKind::Button, "NRPN");
  nrpnStyle_ = std::make_unique<AButtonStyle>(BitmapManager::getBitmap(nrpn.bitmap), nrpn.bounds.width,
                                              nrpn.bounds.height, nullptr, nullptr);
  // Both sliders share this style, made from the Min row; the Max row supplies only the second
  // slider's bounds.
  const auto& range = panelRow(WindowKind::Slider, "Min");
  const auto& geometry = EditorLayout::kLearnRangeSlider;
  rangeStyle_ = std::make_unique<ASliderStyle>(
      BitmapManager::getBitmap(range.bitmap), BitmapManager::getBitmap(range.cursor), geometry.width, geometry.height,
      geometry.cursorX1, geometry.cursorY1, geometry.cursorX2, geometry.cursorY2, geometry.travel, geometry.steps,
      nullptr);
  controllerStyle_ = choiceStyle("Control #%d", kControllerCount);
  msbStyle_ = choiceStyle("MSB #%d", kNrpnPartCount);
  lsbStyle_ = choiceStyle("LSB #%d", kNrpnPartCount);

  // The choices are given this panel and report to choiceChanged. The sliders get the instrument
  // and the range parameters instead, and the panel has no handler for them.
  controllerChoice_ = placed(new AChoice(controllerStyle_.get(), this), panelRow(WindowKind::Choice, "Controller"));
  stateDisplay_ = placed(new ADisplay(unassignedStyle_.get(), "", false), panelRow(WindowKind::Display, "State"));
  clearButton_ = placed(new AButton(clearStyle_.get(), instrument), clear);
  minSlider_ = placed(new ASlider(rangeStyle_.get(), instrument, minParameter, false), range);
  maxSlider_ = placed(new ASlider(rangeStyle_.get(), instrument, maxParameter, false),
                      panelRow(WindowKind::Slider, "Max"));
  nrpnButton_ = placed(new AButton(nrpnStyle_.get(), instrument), nrpn);
  msbChoice_ = placed(new AChoice(msbStyle_.get(), this), panelRow(WindowKind::Choice, "MSB"));
  lsbChoice_ = placed(new AChoice(lsbStyle_.get(), this), panelRow(WindowKind::Choice, "LSB"));
  // The element type is written out because the widgets have different classes and a common one
  // could not be deduced.
  for (AComponent* child : std::initializer_list<AComponent*>{controllerChoice_, stateDisplay_, clearButton_, minSlider_,
                                                               maxSlider_, nrpnButton_, msbChoice_, lsbChoice_}) {
    addComponent(child);
  }
  clearButton_->setListener(this);
  nrpnButton_->setListener(this);

  readState();
  showState();
}

// This cannot be left to the base class, whose destructor runs after the style members are already
// gone.
AMidiLearnPanel::~AMidiLearnPanel() {
  // The controls go before the styles they point to.
  removeDeleteAllComponents();
}

// A negative id means that nothing is bound. kind_ then keeps its earlier value, so the same set
// of choices stays on view.
void AMidiLearnPanel::readState() {
  const int id = instrument_->getControlId(parameter_);
  if (id >= 0) {
    kind_ = instrument_->getControlType(parameter_);
    state_ = kAssigned;
  } else {
    state_ = kUnassigned;
  }
  // Only the upper end is limited, so a negative id passes through and still marks "none". The
  // range queries below use kind_ and controlId_, which is why both are settled first.
  controlId_ = std::min(id, ControlKey::kMaxNrpnId);
  min_ = instrument_->getControlMin(kind_, controlId_, parameter_);
  max_ = instrument_->getControlMax(kind_, controlId_, parameter_);
}

// Brings the widgets in line with the fields without asking the instrument. Any kind other than cc
// and nrpn leaves the choices, the button and the sliders as they were.
void AMidiLearnPanel::showState() {
  if (kind_ == Type::cc || kind_ == Type::nrpn) {
    const bool nrpn = kind_ == Type::nrpn;
    controllerChoice_->setVisible(!nrpn);
    msbChoice_->setVisible(nrpn);
    lsbChoice_->setVisible(nrpn);
  }
  const bool assigned = state_ == kAssigned;
  ADisplayStyle* style = assigned ? assignedStyle_.get() : unassignedStyle_.get();
  const char* text = assigned ? kAssignedText : kUnassignedText;
  // This runs on every idle pass, so the style and text are set only when they differ.
  if (stateDisplay_->getStyle() != style) stateDisplay_->setStyle(style);
  if (std::strcmp(stateDisplay_->getText(), text) != 0) stateDisplay_->setText(text);

  if (kind_ == Type::cc) {
    // With no binding the id is negative, and the clamp shows entry 0.
    controllerChoice_->setValue(std::clamp(controlId_, 0, kControllerCount - 1));
    nrpnButton_->setStatus(0);
  } else if (kind_ == Type::nrpn) {
    // An NRPN id is the offset plus MSB * kNrpnPartCount + LSB, and the remainder and quotient
    // take it apart again. With a part count of 128, number 300 would give MSB 2 and LSB 44.
    const int number = controlId_ >= ControlKey::kNrpnIdOffset ? controlId_ - ControlKey::kNrpnIdOffset : 0;
    lsbChoice_->setValue(number % kNrpnPartCount);
    msbChoice_->setValue(number / kNrpnPartCount);
    nrpnButton_->setStatus(1);
  }
  if (kind_ == Type::cc || kind_ == Type::nrpn) {
    minSlider_->setValue(min_);
    maxSlider_->setValue(max_);
  }
}

// Polling picks up bindings changed outside the panel, and it replaces the handlers' local values
// with what the instrument really holds.
void AMidiLearnPanel::idle() {
  readState();
  showState();
  APanel::idle();
}

void AMidiLearnPanel::choiceChanged(AChoice* choice, int index) {
  // The NRPN number of the present id; an id below 128 (none, or a controller's number) counts as
  // MSB 0 and LSB 0.
  const int number = controlId_ >= ControlKey::kNrpnIdOffset ? controlId_ - ControlKey::kNrpnIdOffset : 0;
  if (choice == controllerChoice_) {
    controlId_ = std::clamp(index, 0, kControllerCount - 1);
    kind_ = Type::cc;
  } else if (choice == msbChoice_) {
    // Replaces the MSB and keeps the LSB of the present number.
    controlId_ = ControlKey::kNrpnIdOffset + (index % kNrpnPartCount) * kNrpnPartCount + number % kNrpnPartCount;
    kind_ = Type::nrpn;
  } else if (choice == lsbChoice_) {
    // Dividing and multiplying back strips the old LSB: with a part count of 128, number 300 and
    // index 5 would give 256 + 5 = 261.
    controlId_ = ControlKey::kNrpnIdOffset + number / kNrpnPartCount * kNrpnPartCount + index % kNrpnPartCount;
    kind_ = Type::nrpn;
  } else {
    // An unknown choice leaves before anything is assigned.
    return;
  }
  state_ = kAssigned;
  instrument_->assignControl(kind_, controlId_, parameter_);
  showState();
}

void AMidiLearnPanel::buttonPressed(AButton* button, int buttons) {
  if (button == nrpnButton_) {
    // showState sets status 0 for cc and 1 for nrpn, so this switches to the other kind; the
    // showState call below then updates the button.
    kind_ = nrpnButton_->getStatus() == 0 ? Type::nrpn : Type::cc;
    state_ = kAssigned;
    // Turns the "none" marker into a usable number before it is assigned.
    if (controlId_ < 0) controlId_ = 0;
    instrument_->assignControl(kind_, controlId_, parameter_);
    showState();
  } else if (button == clearButton_) {
    try {
      instrument_->clearControl(parameter_);
    } catch (...) {
      // A binding that cannot be cleared stays; the next idle pass shows it.
    }
    state_ = kUnassigned;
    showState();
    // The status stays at 1 until buttonReleased resets it.
    clearButton_->setStatus(1);
  }
}

// The NRPN button is not reset here, because its status shows the current kind.
void AMidiLearnPanel::buttonReleased(AButton* button) {
  if (button == clearButton_) clearButton_->setStatus(0);
}

// Does nothing unless the instrument is learning, in which case the panel also lets go of its
// parameter.
void AMidiLearnPanel::close() {
  if (!instrument_->isLearningControl()) return;
  parameter_ = -1;
  instrument_->startLearningControl(-1);
}

// Texts are drawn before the base class paints the child widgets, so a widget that overlaps a text
// covers it. Row bounds are relative to the panel, hence the offset by x and y.
void AMidiLearnPanel::paint(CDrawContext* context, int x, int y) {
  context->setFontColor(kWhiteCColor);
  for (const auto& text : EditorLayout::windowRows(WindowId::LearnPanel)) {
    if (text.kind != WindowKind::Text) continue;
    context->setFont(kNormalFontSmall, text.fontSize, kNormalFace);
    // Only the "Learning" row gets the parameter's name appended. The string_view makes this a
    // comparison of characters, not of addresses.
    const std::string shown = std::string(text.text) + (text.name == std::string_view(kLearningRow) ? name_.data() : "");
    context->drawString(shown.c_str(), rectOf(text.bounds).offset(x, y), false, kLeftText);
  }
  APanel::paint(context, x, y);
}
