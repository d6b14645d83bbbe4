// A plug-in module for the host's tests, built on our VST layer. Its editor is a plain X11 child
// window (Xlib only, on a display connection of its own, as third-party editors have) that:
// - paints a known background with a known square on it;
// - records the input it receives into parameters, in pixels and keysyms (of a drag, the first
//   position after the press);
// - asks the host for a window 100 pixels wider and 50 taller at every button press, and follows
//   with its own window when the host grants it;
// - counts the host's idles.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>

#include "platform/vst/AudioEffectX.h"

namespace {

enum Parameter : VstInt32 { kPressX, kPressY, kDragX, kReleaseX, kKeysym, kIdles, kParameterCount };

constexpr VstInt32 kUniqueId = 0x4B744564;  // "KtEd"
constexpr short kStartWidth = 200;
constexpr short kStartHeight = 100;
constexpr short kGrowWidth = 100;
constexpr short kGrowHeight = 50;
constexpr unsigned long kBackground = 0x2060A0;  // red 0x20, green 0x60, blue 0xA0
constexpr unsigned long kSquare = 0xE0C020;
constexpr int kSquareLeft = 10;
constexpr int kSquareSize = 20;
constexpr long kEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | KeyPressMask;

class TestEditor : public AEffEditor {
 public:
  TestEditor(AudioEffectX* effect, std::array<float, kParameterCount>& parameters)
      : AEffEditor(effect), parameters_(parameters) {}
  ~TestEditor() override { close(); }

  bool getRect(ERect** rect) override {
    *rect = &rect_;
    return true;
  }

  bool open(void* parentWindow) override {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return false;
    AEffEditor::open(parentWindow);
    window_ = XCreateSimpleWindow(display_, reinterpret_cast<Window>(parentWindow), 0, 0, width(), height(), 0,
                                  kBackground, kBackground);
    XSelectInput(display_, window_, kEvents);
    XMapWindow(display_, window_);
    // On the server before open returns, so the host starts its clock without idling first (the
    // idle count would see those idles).
    XSync(display_, False);
    return true;
  }

  void close() override {
    if (display_ == nullptr) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
    display_ = nullptr;
    AEffEditor::close();
  }

  void idle() override {
    ++parameters_[kIdles];
    if (display_ == nullptr) return;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      handle(event);
    }
  }

 private:
  unsigned width() const { return static_cast<unsigned>(rect_.right - rect_.left); }
  unsigned height() const { return static_cast<unsigned>(rect_.bottom - rect_.top); }

  void handle(XEvent& event) {
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) paint();
        break;
      case ButtonPress:
        parameters_[kPressX] = static_cast<float>(event.xbutton.x);
        parameters_[kPressY] = static_cast<float>(event.xbutton.y);
        dragged_ = false;
        // Keys follow the window that was clicked, as toolkits make them.
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
        grow();
        break;
      case MotionNotify:
        if (!dragged_) parameters_[kDragX] = static_cast<float>(event.xmotion.x);
        dragged_ = true;
        break;
      case ButtonRelease:
        parameters_[kReleaseX] = static_cast<float>(event.xbutton.x);
        break;
      case KeyPress: {
        KeySym keysym = NoSymbol;
        char text[8];
        XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
        parameters_[kKeysym] = static_cast<float>(keysym);
        break;
      }
      default:
        break;
    }
  }

  void grow() {
    const short wider = static_cast<short>(rect_.right + kGrowWidth);
    const short taller = static_cast<short>(rect_.bottom + kGrowHeight);
    if (!getEffect()->sizeWindow(wider, taller)) return;
    rect_.right = wider;
    rect_.bottom = taller;
    XResizeWindow(display_, window_, width(), height());
    XFlush(display_);
  }

  void paint() {
    GC gc = XCreateGC(display_, window_, 0, nullptr);
    XSetForeground(display_, gc, kBackground);
    XFillRectangle(display_, window_, gc, 0, 0, width(), height());
    XSetForeground(display_, gc, kSquare);
    XFillRectangle(display_, window_, gc, kSquareLeft, kSquareLeft, kSquareSize, kSquareSize);
    XFreeGC(display_, gc);
    XFlush(display_);
  }

  std::array<float, kParameterCount>& parameters_;
  ERect rect_{0, 0, kStartHeight, kStartWidth};
  Display* display_ = nullptr;
  Window window_ = 0;
  bool dragged_ = false;
};

class TestPlugin : public AudioEffectX {
 public:
  explicit TestPlugin(HostCallback host) : AudioEffectX(host, 1, kParameterCount) {
    setUniqueID(kUniqueId);
    setEditor(new TestEditor(this, parameters_));
  }

  void processReplacing(float**, float** outputs, VstInt32 frames) override {
    for (VstInt32 i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.0f;
  }
  void setParameter(VstInt32 index, float value) override { parameters_.at(static_cast<size_t>(index)) = value; }
  float getParameter(VstInt32 index) override { return parameters_.at(static_cast<size_t>(index)); }

 private:
  std::array<float, kParameterCount> parameters_{};
};

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(HostCallback host) {
  return (new TestPlugin(host))->getAeffect();
}
