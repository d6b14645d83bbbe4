// JUCE's switch for code that talks to the X server; the X headers' macros stay in this file,
// compiled alone.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "platform/gui/FrameWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>

#include "platform/gui/CFrame.h"
#include "platform/gui/FrameDisplay.h"
#include "platform/gui/KitInput.h"
#include "platform/gui/Surface.h"
#include "platform/gui/VSTGUIEditorInterface.h"

namespace korvana::kit {

namespace {

juce::X11Symbols& x11() { return *juce::X11Symbols::getInstance(); }

constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | KeyPressMask | StructureNotifyMask;
constexpr unsigned int kButtonMasks = Button1Mask | Button2Mask | Button3Mask;
// X's code of a key press event, whose name JUCE's headers give back to juce::KeyPress.
constexpr int kKeyPressEvent = 2;
constexpr int kWheelUp = Button4;
constexpr int kWheelDown = Button5;

// The mask of the left, middle or right button; 0 for any other.
unsigned int maskOf(unsigned int button) {
  switch (button) {
    case Button1: return Button1Mask;
    case Button2: return Button2Mask;
    case Button3: return Button3Mask;
    default: return 0;
  }
}

// The kit's mouse button word for an event's state (the buttons and modifier keys held before it).
long buttonsOf(unsigned int state) {
  long buttons = 0;
  if ((state & Button1Mask) != 0) buttons |= kLButton;
  if ((state & Button2Mask) != 0) buttons |= kMButton;
  if ((state & Button3Mask) != 0) buttons |= kRButton;
  if ((state & ShiftMask) != 0) buttons |= kShift;
  if ((state & ControlMask) != 0) buttons |= kControl;
  if ((state & Mod1Mask) != 0) buttons |= kAlt;
  return buttons;
}

juce::ModifierKeys modifiersOf(unsigned int state) {
  int flags = 0;
  if ((state & ShiftMask) != 0) flags |= juce::ModifierKeys::shiftModifier;
  if ((state & ControlMask) != 0) flags |= juce::ModifierKeys::ctrlModifier;
  if ((state & Mod1Mask) != 0) flags |= juce::ModifierKeys::altModifier;
  return juce::ModifierKeys(flags);
}

// The main keyboard's key for a key of the keypad, as JUCE reads one; 0 for any other key.
KeySym mainKeyOf(KeySym sym) {
  switch (sym) {
    case XK_KP_Add: return XK_plus;
    case XK_KP_Subtract: return XK_hyphen;
    case XK_KP_Divide: return XK_slash;
    case XK_KP_Multiply: return XK_asterisk;
    case XK_KP_Enter: return XK_Return;
    case XK_KP_Insert: return XK_Insert;
    case XK_Delete:
    case XK_KP_Delete: return XK_Delete;
    case XK_KP_Left: return XK_Left;
    case XK_KP_Right: return XK_Right;
    case XK_KP_Up: return XK_Up;
    case XK_KP_Down: return XK_Down;
    case XK_KP_Home: return XK_Home;
    case XK_KP_End: return XK_End;
    case XK_KP_Page_Down: return XK_Page_Down;
    case XK_KP_Page_Up: return XK_Page_Up;
    default: break;
  }
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return XK_0 + (sym - XK_KP_0);
  return 0;
}

// JUCE's code of a key that types no character; 0 for a key that does.
int specialKeyCode(KeySym key) {
  switch (key) {
    case XK_Left: return juce::KeyPress::leftKey;
    case XK_Right: return juce::KeyPress::rightKey;
    case XK_Up: return juce::KeyPress::upKey;
    case XK_Down: return juce::KeyPress::downKey;
    case XK_Page_Up: return juce::KeyPress::pageUpKey;
    case XK_Page_Down: return juce::KeyPress::pageDownKey;
    case XK_End: return juce::KeyPress::endKey;
    case XK_Home: return juce::KeyPress::homeKey;
    case XK_Delete: return juce::KeyPress::deleteKey;
    case XK_Insert: return juce::KeyPress::insertKey;
    case XK_Tab:
    case XK_ISO_Left_Tab: return juce::KeyPress::tabKey;
    case XK_Return: return juce::KeyPress::returnKey;
    case XK_Escape: return juce::KeyPress::escapeKey;
    case XK_BackSpace: return juce::KeyPress::backspaceKey;
    default: break;
  }
  if (key >= XK_F1 && key <= XK_F35) return juce::KeyPress::F1Key + static_cast<int>(key - XK_F1);
  return 0;
}

// The key press an X key event makes, read as JUCE reads one for its own windows; false for a key
// that is no press of its own (a modifier key alone).
bool keyPressOf(XKeyEvent& event, juce::KeyPress& key) {
  char text[8] = {};
  KeySym sym = NoSymbol;
  x11().xLookupString(&event, text, sizeof text - 1, &sym, nullptr);
  // One Latin-1 character at most.
  const auto character = static_cast<juce::juce_wchar>(static_cast<unsigned char>(text[0]));
  KeySym code = character;
  if (code < 0x20) {
    code = x11().xkbKeycodeToKeysym(event.display, static_cast<KeyCode>(event.keycode), 0,
                                    (event.state & ShiftMask) != 0 ? 1 : 0);
  }
  int keyCode = static_cast<int>(code);
  bool pressed = text[0] != 0 || ((sym & 0xff00) == 0 && sym >= 8);
  if ((sym & 0xff00) == 0xff00 || code == XK_ISO_Left_Tab) {
    if (const KeySym main = mainKeyOf(sym); main != 0) code = main;
    if (const int special = specialKeyCode(code); special != 0) {
      keyCode = special;
      pressed = true;
    } else {
      keyCode = static_cast<int>(code);
    }
  }
  if (!pressed) return false;
  key = juce::KeyPress(keyCode, modifiersOf(event.state), character);
  return true;
}

// The window as JUCE's windows see it: a component, never shown, with the window's place on the
// screen.
class WindowAnchor : public juce::Component {
 public:
  explicit WindowAnchor(FrameWindow& owner) : window(owner) {}
  FrameWindow& window;
};

// A window of JUCE's, one pixel of the frame's window that shows the frame's pixel there, which
// holds the keyboard for it.
class KeyboardStandIn : public juce::Component {
 public:
  KeyboardStandIn(const CFrame& frame, unsigned long window) : frame_(frame) {
    setOpaque(true);
    setWantsKeyboardFocus(true);
    setBounds(0, 0, 1, 1);
    addToDesktop(0, reinterpret_cast<void*>(window));
    setVisible(true);
    grabKeyboardFocus();
  }
  ~KeyboardStandIn() override { removeFromDesktop(); }
  void paint(juce::Graphics& g) override { g.drawImageAt(frame_.getSurface().image(), 0, 0); }

 private:
  const CFrame& frame_;
};

}  // namespace

FrameWindow::KeyboardLoan::KeyboardLoan(juce::Component* askingWindow) {
  auto* anchor = dynamic_cast<WindowAnchor*>(askingWindow);
  if (anchor == nullptr || anchor->window.destroyed_) return;
  standIn_ = std::make_unique<KeyboardStandIn>(anchor->window.frame_, anchor->window.id_);
}

// The keyboard goes back to the frame's window, the parent of the window that held it.
FrameWindow::KeyboardLoan::~KeyboardLoan() = default;

std::unique_ptr<FrameWindow> FrameWindow::open(CFrame& frame, void* parentWindow, const CRect& place) {
  FrameDisplay* display = FrameDisplay::open();
  if (display == nullptr) return nullptr;
  return std::unique_ptr<FrameWindow>(new FrameWindow(frame, *display, parentWindow, place));
}

FrameWindow::FrameWindow(CFrame& frame, FrameDisplay& display, void* parentWindow, const CRect& place)
    : frame_(frame),
      display_(display),
      anchor_(std::make_unique<WindowAnchor>(*this)),
      width_(std::max(1, place.getWidth())),
      height_(std::max(1, place.getHeight())),
      inParent_(place.left, place.top) {
  ::Display* connection = display.display();
  XSetWindowAttributes attributes{};
  // Nothing is cleared under the picture before it is put there again.
  attributes.background_pixmap = None;
  attributes.border_pixel = 0;
  attributes.colormap = display.colormap();
  attributes.event_mask = kEventMask;
  id_ = x11().xCreateWindow(connection, static_cast<Window>(reinterpret_cast<uintptr_t>(parentWindow)), place.left,
                            place.top, static_cast<unsigned>(width_), static_cast<unsigned>(height_), 0, 24, InputOutput,
                            static_cast<Visual*>(display.visual()),
                            CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
  gc_ = x11().xCreateGC(connection, id_, 0, nullptr);
  display.serve(id_, *this);
  x11().xMapWindow(connection, id_);
  x11().xFlush(connection);
}

FrameWindow::~FrameWindow() {
  ::Display* connection = display_.display();
  // A host may have taken its window away, and ours with it, before it closed the editor.
  x11().xSync(connection, False);
  XEvent event;
  if (x11().xCheckTypedWindowEvent(connection, id_, DestroyNotify, &event)) destroyed_ = true;
  x11().xFreeGC(connection, static_cast<GC>(gc_));
  if (!destroyed_) x11().xDestroyWindow(connection, id_);
  x11().xFlush(connection);
  display_.forget(id_);
}

void FrameWindow::showAreas(const std::vector<CRect>& areas) {
  for (const CRect& area : areas) put(area);
  x11().xFlush(display_.display());
}

void FrameWindow::put(CRect area) {
  if (destroyed_) return;
  const juce::Image& picture = frame_.getSurface().image();
  area.bound(CRect(0, 0, std::min(width_, picture.getWidth()), std::min(height_, picture.getHeight())));
  if (area.isEmpty()) return;
  const int width = area.getWidth();
  const int height = area.getHeight();
  pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  const juce::Image::BitmapData source(picture, area.left, area.top, width, height);
  uint32_t* row = pixels_.data();
  for (int y = 0; y < height; ++y, row += width) {
    const uint8_t* pixel = source.getLinePointer(y);
    for (int x = 0; x < width; ++x, pixel += source.pixelStride) {
      const auto* rgb = reinterpret_cast<const juce::PixelRGB*>(pixel);
      row[x] = static_cast<uint32_t>(rgb->getRed()) << 16 | static_cast<uint32_t>(rgb->getGreen()) << 8 |
               rgb->getBlue();
    }
  }
  XImage image{};
  image.width = width;
  image.height = height;
  image.format = ZPixmap;
  image.data = reinterpret_cast<char*>(pixels_.data());
  image.byte_order = juce::ByteOrder::isBigEndian() ? MSBFirst : LSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = 24;
  image.bytes_per_line = width * 4;
  image.bits_per_pixel = 32;
  image.red_mask = 0xff0000;
  image.green_mask = 0x00ff00;
  image.blue_mask = 0x0000ff;
  x11().xInitImage(&image);
  x11().xPutImage(display_.display(), id_, static_cast<GC>(gc_), &image, 0, 0, area.left, area.top,
                  static_cast<unsigned>(width), static_cast<unsigned>(height));
}

bool FrameWindow::screenPosition(long& x, long& y) {
  if (!located_) locate();
  x = origin_.x;
  y = origin_.y;
  return true;
}

juce::Component& FrameWindow::anchor() {
  if (!located_) locate();
  return *anchor_;
}

void FrameWindow::locate() {
  Window child = None;
  int x = 0;
  int y = 0;
  if (!destroyed_ &&
      x11().xTranslateCoordinates(display_.display(), id_, display_.rootWindow(), 0, 0, &x, &y, &child)) {
    origin_ = CPoint(x, y);
  }
  located_ = true;
  anchor_->setBounds(origin_.x, origin_.y, width_, height_);
}

void FrameWindow::noteOrigin(CPoint where, CPoint onScreen) {
  const CPoint origin(onScreen.x - where.x, onScreen.y - where.y);
  if (located_ && origin == origin_) return;
  origin_ = origin;
  located_ = true;
  anchor_->setBounds(origin_.x, origin_.y, width_, height_);
}

void FrameWindow::setSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  if (!destroyed_) {
    x11().xResizeWindow(display_.display(), id_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    x11().xFlush(display_.display());
  }
  anchor_->setSize(width_, height_);
}

void FrameWindow::handle(XEvent& event) {
  switch (event.type) {
    case Expose:
      put(CRect(CPoint(event.xexpose.x, event.xexpose.y), event.xexpose.width, event.xexpose.height));
      break;
    case ButtonPress: {
      const XButtonEvent& press = event.xbutton;
      noteOrigin(CPoint(press.x, press.y), CPoint(press.x_root, press.y_root));
      pressed(static_cast<int>(press.button), press.state, CPoint(press.x, press.y), press.time);
      break;
    }
    case ButtonRelease: {
      const XButtonEvent& release = event.xbutton;
      noteOrigin(CPoint(release.x, release.y), CPoint(release.x_root, release.y_root));
      released(static_cast<int>(release.button), release.state, CPoint(release.x, release.y));
      break;
    }
    case MotionNotify: {
      const XMotionEvent& motion = event.xmotion;
      noteOrigin(CPoint(motion.x, motion.y), CPoint(motion.x_root, motion.y_root));
      moved(motion.state, CPoint(motion.x, motion.y));
      break;
    }
    case EnterNotify: {
      const XCrossingEvent& entry = event.xcrossing;
      noteOrigin(CPoint(entry.x, entry.y), CPoint(entry.x_root, entry.y_root));
      // As JUCE: a pointer that comes in with a button held belongs to the window it was pressed in.
      if ((entry.state & kButtonMasks) == 0) moved(entry.state, CPoint(entry.x, entry.y));
      break;
    }
    case LeaveNotify: {
      const XCrossingEvent& exit = event.xcrossing;
      // Not while a press holds the pointer: a drag goes on beside the window, and the release
      // there ends the grab with a leave of its own.
      if ((exit.mode == NotifyNormal && (exit.state & kButtonMasks) == 0) || exit.mode == NotifyUngrab) left();
      break;
    }
    case kKeyPressEvent: {
      juce::KeyPress key;
      if (keyPressOf(event.xkey, key)) keyPressed(key);
      break;
    }
    case ConfigureNotify: {
      const XConfigureEvent& change = event.xconfigure;
      if (change.width != width_ || change.height != height_) {
        width_ = change.width;
        height_ = change.height;
        anchor_->setSize(width_, height_);
      }
      if (CPoint(change.x, change.y) != inParent_) {
        inParent_ = CPoint(change.x, change.y);
        located_ = false;
      }
      break;
    }
    case ReparentNotify:
      inParent_ = CPoint(event.xreparent.x, event.xreparent.y);
      located_ = false;
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == id_) destroyed_ = true;
      break;
    default: break;
  }
}

void FrameWindow::pressed(int button, unsigned int state, CPoint where, unsigned long time) {
  if (button == kWheelUp || button == kWheelDown) {
    if (juce::Component::getCurrentlyModalComponent() != nullptr) return;
    frame_.onWheel(where, button == kWheelUp ? 1.0f : -1.0f, buttonsOf(state));
    return;
  }
  const unsigned int mask = maskOf(static_cast<unsigned>(button));
  // A second button while one is held: the frame keeps the press it has.
  if (mask == 0 || (state & kButtonMasks) != 0) return;
  pressBlocked_ = false;
  if (juce::Component* modal = juce::Component::getCurrentlyModalComponent()) {
    modal->inputAttemptWhenModal();
    // A menu that closed at the press lets it through.
    pressBlocked_ = juce::Component::getCurrentlyModalComponent() != nullptr;
    if (pressBlocked_) return;
  }
  moved(state, where);
  takeFocus(time);
  frame_.onMouseDown(where, buttonsOf(state | mask));
}

void FrameWindow::released(int button, unsigned int state, CPoint where) {
  const unsigned int mask = maskOf(static_cast<unsigned>(button));
  // The frame's release comes with the last button let go.
  if (mask == 0 || (state & kButtonMasks & ~mask) != 0) return;
  pointer_ = where;
  pointerKnown_ = true;
  if (pressBlocked_ && juce::Component::getCurrentlyModalComponent() != nullptr) return;
  frame_.onMouseUp(where, buttonsOf(state));
}

void FrameWindow::moved(unsigned int state, CPoint where) {
  if (pointerKnown_ && where == pointer_) return;
  pointer_ = where;
  pointerKnown_ = true;
  if (juce::Component::getCurrentlyModalComponent() != nullptr) return;
  frame_.onMouseMoved(where, buttonsOf(state));
}

void FrameWindow::left() {
  pointerKnown_ = false;
  if (juce::Component::getCurrentlyModalComponent() != nullptr) return;
  frame_.onMouseLeft();
}

void FrameWindow::keyPressed(const juce::KeyPress& key) {
  // Behind a modal window, as behind JUCE's own: the key goes where JUCE sends the keys of that
  // window (its focused component, else the window itself).
  if (juce::Component* modal = juce::Component::getCurrentlyModalComponent()) {
    if (juce::ComponentPeer* peer = modal->getTopLevelComponent()->getPeer()) peer->handleKeyPress(key);
    return;
  }
  VstKeyCode code = keyCodeOf(key);
  if (code.virt == 0 && code.character == 0) return;
  VSTGUIEditorInterface* editor = frame_.getEditor();
  if (editor != nullptr) {
    editor->onKeyDown(code);
  } else {
    frame_.onKeyDown(code);
  }
}

// As JUCE takes the keyboard for a window that is clicked: only a window the server shows, and
// only when it does not have it already.
void FrameWindow::takeFocus(unsigned long time) {
  ::Display* connection = display_.display();
  XWindowAttributes attributes{};
  if (destroyed_ || !x11().xGetWindowAttributes(connection, id_, &attributes) || attributes.map_state != IsViewable) {
    return;
  }
  Window focused = None;
  int revertTo = 0;
  x11().xGetInputFocus(connection, &focused, &revertTo);
  if (focused != id_) x11().xSetInputFocus(connection, id_, RevertToParent, time);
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

}  // namespace korvana::kit
