#include "tools/vsthost/EditorSession.h"

#include <chrono>
#include <thread>

#include "tools/vsthost/StepInjector.h"

namespace {

// The window's size when the plug-in gives none before its editor opens; it usually does after.
constexpr PluginModule::WindowSize kUnknownSize{640, 480};

using Clock = StepInjector::Clock;

// How long a plug-in's window may take to show; a plug-in that draws into the host's window itself
// never makes one, and its timeline starts after this.
constexpr std::chrono::seconds kLongestWaitForWindow{10};

// The editor's size as the plug-in reports it, when it does.
bool editorRect(PluginModule& plugin, PluginModule::WindowSize& size) {
  ERect* rect = nullptr;
  plugin.dispatch(EffectOpcode::EditGetRect, 0, 0, &rect);
  if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return false;
  size = {rect->right - rect->left, rect->bottom - rect->top};
  return true;
}

}  // namespace

EditorSession::EditorSession(PluginModule& plugin, X11Session& x11, std::FILE* out)
    : plugin_(plugin), x11_(x11), out_(out) {
  PluginModule::WindowSize size = kUnknownSize;
  editorRect(plugin_, size);
  window_ = x11_.createWindow(0, 0, size.width, size.height, "vsthost: " + plugin_.text(EffectOpcode::GetEffectName));
  size_ = size;
  announceSize();
  plugin_.setWindowResizable(true);
  open_ = plugin_.dispatch(EffectOpcode::EditOpen, 0, 0, reinterpret_cast<void*>(window_)) != 0;
  if (!open_) {
    plugin_.setWindowResizable(false);
    x11_.destroyWindow(window_);
    throw EditorFailure("the plug-in's editor did not open (effEditOpen answered 0)");
  }
  // Hosts ask again once the editor is open: some plug-ins know their size only then.
  if (editorRect(plugin_, size) && (size.width != size_.width || size.height != size_.height)) resize(size);
  applySizeRequest();
}

EditorSession::~EditorSession() { close(); }

void EditorSession::run(const EditorTimeline& timeline) {
  idleUntilShown(timeline.idleHz);
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + StepInjector::secondsOf(timeline.seconds);
  const Clock::duration period = StepInjector::secondsOf(1.0 / timeline.idleHz);
  StepInjector injector(timeline.steps, start, end, window_);
  Clock::time_point nextIdle = start;
  while (!injector.failed()) {
    const Clock::time_point now = Clock::now();
    // The last idle comes at the end, after every step.
    if (now >= nextIdle || now >= end) {
      idle();
      // A late host skips the idles it missed, as a timer does.
      while (nextIdle <= now) nextIdle += period;
    }
    if (now >= end) break;
    std::this_thread::sleep_until(std::min(nextIdle, end));
  }
  const std::string failure = injector.finish();
  if (!failure.empty()) throw EditorFailure(failure);
}

void EditorSession::idleUntilShown(int idleHz) {
  const Clock::time_point start = Clock::now();
  const Clock::duration period = StepInjector::secondsOf(1.0 / idleHz);
  Clock::time_point nextIdle = start;
  while (!x11_.hasViewableChild(window_) && Clock::now() - start < kLongestWaitForWindow) {
    idle();
    const Clock::time_point now = Clock::now();
    while (nextIdle <= now) nextIdle += period;
    std::this_thread::sleep_until(nextIdle);
  }
}

void EditorSession::idle() {
  plugin_.dispatch(EffectOpcode::EditIdle);
  applySizeRequest();
}

EditorSession::Picture EditorSession::picture() {
  x11_.sync();
  const X11Session::Point at = x11_.screenPosition(window_);
  const X11Session::Size screen = x11_.screenSize();
  if (at.x < 0 || at.y < 0 || at.x + size_.width > screen.width || at.y + size_.height > screen.height) {
    throw EditorFailure("the window (" + std::to_string(size_.width) + "x" + std::to_string(size_.height) +
                        ") does not fit on the screen (" + std::to_string(screen.width) + "x" +
                        std::to_string(screen.height) +
                        "): give the X server a larger one, e.g. xvfb-run -a -s \"-screen 0 1920x1200x24\"");
  }
  Picture picture{size_, x11_.grab(at.x, at.y, size_.width, size_.height)};
  if (picture.rgb.empty()) throw EditorFailure("cannot read the window's pixels from the X server");
  return picture;
}

void EditorSession::close() {
  if (window_ == 0) return;
  if (open_) plugin_.dispatch(EffectOpcode::EditClose);
  open_ = false;
  plugin_.setWindowResizable(false);
  x11_.destroyWindow(window_);
  window_ = 0;
}

void EditorSession::resize(PluginModule::WindowSize size) {
  x11_.resizeWindow(window_, size.width, size.height);
  size_ = size;
  announceSize();
}

void EditorSession::announceSize() {
  std::fprintf(out_, "window %dx%d\n", size_.width, size_.height);
  std::fflush(out_);
}

void EditorSession::applySizeRequest() {
  if (const std::optional<PluginModule::WindowSize> request = plugin_.takeSizeRequest()) resize(*request);
}
