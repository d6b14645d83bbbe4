#include "platform/gui/FrameWindow.h"

#include <cctype>

#include "platform/gui/CFrame.h"
#include "platform/gui/KitInput.h"
#include "platform/gui/KitPaint.h"
#include "platform/gui/Surface.h"
#include "platform/gui/VSTGUIEditorInterface.h"

namespace korvana::kit {

namespace {
// JUCE reports one notch of an X11 wheel as 50/256; the kit counts notches.
constexpr float kWheelNotch = 50.0f / 256.0f;

CPoint pointOf(const juce::MouseEvent& event) { return {event.x, event.y}; }
}  // namespace

FrameWindow::FrameWindow(CFrame& frame, void* parentWindow, const CRect& place) : frame_(frame) {
  setOpaque(true);
  setWantsKeyboardFocus(true);
  setBounds(place.left, place.top, place.getWidth(), place.getHeight());
  addToDesktop(0, parentWindow);
  setVisible(true);
}

FrameWindow::~FrameWindow() { removeFromDesktop(); }

bool FrameWindow::screenPosition(long& x, long& y) const {
  const juce::Point<int> position = getScreenPosition();
  x = position.x;
  y = position.y;
  return true;
}

void FrameWindow::showAreas(const std::vector<CRect>& areas) {
  for (const CRect& area : areas) repaint(area.left, area.top, area.getWidth(), area.getHeight());
  paintNow(*this);
}

void FrameWindow::paint(juce::Graphics& g) { g.drawImageAt(frame_.getSurface().image(), 0, 0); }

long FrameWindow::buttonsOf(const juce::ModifierKeys& modifiers) {
  long buttons = 0;
  if (modifiers.isLeftButtonDown()) buttons |= kLButton;
  if (modifiers.isMiddleButtonDown()) buttons |= kMButton;
  if (modifiers.isRightButtonDown()) buttons |= kRButton;
  if (modifiers.isShiftDown()) buttons |= kShift;
  if (modifiers.isCtrlDown()) buttons |= kControl;
  if (modifiers.isAltDown()) buttons |= kAlt;
  return buttons;
}

void FrameWindow::mouseDown(const juce::MouseEvent& event) {
  grabKeyboardFocus();
  CPoint where = pointOf(event);
  frame_.onMouseDown(where, buttonsOf(event.mods));
}

void FrameWindow::mouseUp(const juce::MouseEvent& event) {
  CPoint where = pointOf(event);
  frame_.onMouseUp(where, buttonsOf(event.mods));
}

void FrameWindow::mouseDrag(const juce::MouseEvent& event) {
  CPoint where = pointOf(event);
  frame_.onMouseMoved(where, buttonsOf(event.mods));
}

void FrameWindow::mouseMove(const juce::MouseEvent& event) {
  CPoint where = pointOf(event);
  frame_.onMouseMoved(where, buttonsOf(event.mods));
}

void FrameWindow::mouseExit(const juce::MouseEvent&) { frame_.onMouseLeft(); }

void FrameWindow::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) {
  frame_.onWheel(pointOf(event), wheel.deltaY / kWheelNotch, buttonsOf(event.mods));
}

VstKeyCode FrameWindow::keyCodeOf(const juce::KeyPress& key) {
  VstKeyCode code{0, 0, 0};
  const juce::ModifierKeys modifiers = key.getModifiers();
  if (modifiers.isShiftDown()) code.modifier |= kModifierShift;
  if (modifiers.isAltDown()) code.modifier |= kModifierAlternate;
  if (modifiers.isCtrlDown()) code.modifier |= kModifierControl;
  const int keyCode = key.getKeyCode();
  if (keyCode == juce::KeyPress::backspaceKey) {
    code.virt = kVirtBackspace;
  } else if (keyCode == juce::KeyPress::deleteKey) {
    code.virt = kVirtDelete;
  } else if (keyCode == juce::KeyPress::returnKey) {
    code.virt = kVirtReturn;
  } else if (keyCode == juce::KeyPress::escapeKey) {
    code.virt = kVirtEscape;
  } else if (modifiers.isCtrlDown() && keyCode > 0 && keyCode < 128 && std::isalpha(keyCode)) {
    code.character = std::tolower(keyCode);
  } else {
    code.character = static_cast<VstInt32>(key.getTextCharacter());
  }
  return code;
}

bool FrameWindow::keyPressed(const juce::KeyPress& key) {
  VstKeyCode code = keyCodeOf(key);
  if (code.virt == 0 && code.character == 0) return false;
  VSTGUIEditorInterface* editor = frame_.getEditor();
  return editor != nullptr ? editor->onKeyDown(code) : frame_.onKeyDown(code);
}

}  // namespace korvana::kit
