#include "platform/gui/GuiLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>
// Declares JUCE's access to the sources of its Linux loop.
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/DiagnosticJuceLogger.h"
#include "platform/gui/FrameDisplay.h"
#include "platform/gui/KitFonts.h"
#include "platform/gui/KitThread.h"
#include "platform/gui/WindowManagerAtoms.h"
#include "platform/os/DiagnosticLog.h"

namespace juce {
// JUCE's own loop step, defined in its Linux messaging code but not declared in its headers.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace {

constexpr int kTooltipDelayMs = 300;
constexpr int kPeerDeletionPasses = 3;
constexpr int kPeerDeletionPassMs = 2;
// A host idle runs at most this many waiting messages, so a flood cannot hold the host's thread.
constexpr int kMessagesPerIdle = 1000;

// Who holds JUCE's message thread while editors are open.
struct HandOver {
  std::mutex mutex;
  GuiLayer* running = nullptr;
  std::thread::id layerThread;
  int takers = 0;
};

HandOver& handOver() {
  static HandOver state;
  return state;
}

// How long an open, a key or a close waits for another host thread's editor call to end: a call
// that draws or loads ends well within it, one that holds a modal loop or waits in a host callback
// does not.
constexpr auto kBriefWait = std::chrono::milliseconds(500);
// How often a close that waits asks again for its modal loops to end (one may follow another).
constexpr auto kModalEndPeriod = std::chrono::milliseconds(100);

// One host thread at a time inside the editors of the process, which share JUCE's message thread.
// A recursive lock of its own (a mutex and a condition): a thread inside enters again at once.
class EditorCallGate final : public HostCallGate {
 public:
  bool enter(Wait wait) override {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mutex_);
    const auto open = [this, self] { return isOpenTo(self); };
    if (!open() && (wait != Wait::Briefly || !left_.wait_for(lock, kBriefWait, open))) return false;
    take(self, wait != Wait::Try);
    return true;
  }
  void leave() override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (depth_ == 1 && hostCall_) runHandedOver(lock);
      if (--depth_ > 0) return;
      owner_ = std::thread::id();
    }
    left_.notify_all();
  }

  void runClose(std::function<void()> close, std::function<void()> endModalLoops) override {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mutex_);
    const auto open = [this, self] { return isOpenTo(self); };
    const auto handOverAt = std::chrono::steady_clock::now() + kBriefWait;
    while (!open()) {
      // The thread inside stays: it takes the close with it. Not the plug-in's own short work,
      // which may hold locks the close takes: that ends soon.
      if (hostCall_ && std::chrono::steady_clock::now() >= handOverAt) {
        handedOver_.push_back(std::move(close));
        ++endRequests_;
        return;
      }
      askModalLoopsToEnd(endModalLoops);
      left_.wait_for(lock, kModalEndPeriod, open);
    }
    // What was asked and has not run yet no longer applies.
    ++endRequests_;
    take(self, true);
    lock.unlock();
    struct Leave {
      EditorCallGate& gate;
      ~Leave() { gate.leave(); }
    };
    const Leave leave{*this};
    close();
  }

 private:
  bool isOpenTo(std::thread::id self) const { return owner_ == std::thread::id() || owner_ == self; }
  // Under the lock.
  void take(std::thread::id self, bool hostCall) {
    if (depth_++ > 0) return;
    owner_ = self;
    hostCall_ = hostCall;
  }

  // At the end of the outermost host call, still inside: the closes other threads handed over, in
  // the order they came. One that throws is reported; it must not end the host's call with it.
  void runHandedOver(std::unique_lock<std::mutex>& lock) {
    while (!handedOver_.empty()) {
      const std::function<void()> close = std::move(handedOver_.front());
      handedOver_.pop_front();
      lock.unlock();
      try {
        close();
      } catch (const std::exception& error) {
        DiagnosticLog::write("korvanav2: a close handed to another host thread failed: %s\n", error.what());
      } catch (...) {
        DiagnosticLog::write("korvanav2: a close handed to another host thread failed\n");
      }
      lock.lock();
    }
  }

  // The thread inside runs JUCE's messages in its modal loops: the request ends those the closing
  // editor opened (`endModalLoops`), which answer as if dismissed. Only the latest request acts,
  // and only while its close still waits: one that runs later leaves what is open then alone. It
  // runs inside the gate, so no close can end the editor meanwhile. Under the lock.
  void askModalLoopsToEnd(const std::function<void()>& endModalLoops) {
    const int request = ++endRequests_;
    juce::MessageManager::callAsync([this, request, endModalLoops] {
      const Pass inside(this, Wait::Try);
      if (!inside) return;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (request != endRequests_) return;
      }
      endModalLoops();
    });
  }

  std::mutex mutex_;
  std::condition_variable left_;
  std::thread::id owner_;
  int depth_ = 0;
  // Whether the outermost call of the thread inside is a host call (not the plug-in's own try).
  bool hostCall_ = false;
  std::deque<std::function<void()>> handedOver_;
  int endRequests_ = 0;
};

EditorCallGate& editorCallGate() {
  static EditorCallGate gate;
  return gate;
}

// JUCE's desktop side, started when something is first shown, and the windows placed on it.
class Desktop : public juce::ComponentListener {
 public:
  // A window still here at the process's exit is left to it: JUCE is not shut down then.
  ~Desktop() override { (void)tooltipWindow_.release(); }

  void place(juce::Component& window) {
    if (std::find(placed_.begin(), placed_.end(), &window) == placed_.end()) {
      placed_.push_back(&window);
      window.addComponentListener(this);
    }
    showTooltipsWhileAWindowShows();
  }
  void remove(juce::Component& window) {
    const auto found = std::find(placed_.begin(), placed_.end(), &window);
    if (found == placed_.end()) return;
    placed_.erase(found);
    window.removeComponentListener(this);
    showTooltipsWhileAWindowShows();
  }
  // The windows are forgotten and the tooltip window goes.
  void stop() {
    for (juce::Component* window : placed_) window->removeComponentListener(this);
    placed_.clear();
    hideTooltips();
    started = false;
  }
  bool hasTooltipWindow() const { return tooltipWindow_ != nullptr; }

  bool started = false;
  std::function<void()> setup;

 private:
  void componentVisibilityChanged(juce::Component&) override { showTooltipsWhileAWindowShows(); }
  void componentBeingDeleted(juce::Component& window) override { remove(window); }

  void showTooltipsWhileAWindowShows() {
    const bool showing = std::any_of(placed_.begin(), placed_.end(), [](const juce::Component* window) {
      return window->isVisible() && window->isOnDesktop();
    });
    if (!showing) {
      hideTooltips();
    } else if (tooltipWindow_ == nullptr) {
      tooltipWindow_ = std::make_unique<juce::TooltipWindow>(nullptr, kTooltipDelayMs);
    }
  }
  void hideTooltips() {
    if (tooltipWindow_ != nullptr) tooltipWindow_->removeFromDesktop();
    tooltipWindow_.reset();
  }

  std::vector<juce::Component*> placed_;
  std::unique_ptr<juce::TooltipWindow> tooltipWindow_;
};

Desktop& desktop() {
  static Desktop state;
  return state;
}

// While a host thread holds JUCE's message thread, the parked layer thread watches the sources of
// JUCE's loop (its message queue, the X connections) for data, so that a host's idle with nothing
// to read makes no system call: it runs JUCE's loop only once the watch has seen data there, and
// lets the watch look again after. Without a watch (no layer running: a tool's or a test's own
// loop) every idle runs JUCE's loop.
class SourceWatch final : public juce::LinuxEventLoopInternal::Listener {
 public:
  SourceWatch() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~SourceWatch() override {
    if (wakeFd_ >= 0) close(wakeFd_);
  }
  SourceWatch(const SourceWatch&) = delete;
  SourceWatch& operator=(const SourceWatch&) = delete;

  // Whether a host's idle must run JUCE's loop: something came, or nobody watches.
  bool hasInput() const {
    return !watching_.load(std::memory_order_acquire) || seen_.load(std::memory_order_acquire);
  }
  // The loop has run: the watch looks again.
  void rearm() {
    if (!seen_.load(std::memory_order_acquire)) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      seen_ = false;
    }
    changed_.notify_all();
  }

  // The parked layer thread: watches until `stillParked` turns false (told through wake()).
  template <typename StillParked>
  void watchWhile(StillParked stillParked) {
    seen_ = true;  // the first idle runs the loop
    watching_.store(wakeFd_ >= 0, std::memory_order_release);
    if (wakeFd_ < 0) return;
    while (stillParked()) {
      if (seen_.load(std::memory_order_acquire)) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !seen_ || woken_; });
        woken_ = false;
        continue;
      }
      std::vector<pollfd> sources;
      for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds()) sources.push_back({fd, POLLIN, 0});
      sources.push_back({wakeFd_, POLLIN, 0});
      if (poll(sources.data(), sources.size(), -1) <= 0) continue;
      if (sources.back().revents != 0) {
        eventfd_t count = 0;
        (void)eventfd_read(wakeFd_, &count);
      }
      sources.pop_back();
      if (std::any_of(sources.begin(), sources.end(), [](const pollfd& source) { return source.revents != 0; })) {
        seen_.store(true, std::memory_order_release);
      }
    }
    watching_.store(false, std::memory_order_release);
  }
  // Wakes the watching thread to look at what it watches for again.
  void wake() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      woken_ = true;
    }
    changed_.notify_all();
    if (wakeFd_ >= 0) (void)eventfd_write(wakeFd_, 1);
  }

  // A source came or went (on the message thread; the layer thread listens while it runs JUCE):
  // the watch takes the new set.
  void fdCallbacksChanged() override { wake(); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> watching_{false};
  std::atomic<bool> seen_{true};
  bool woken_ = false;
  const int wakeFd_;
};

SourceWatch& sourceWatch() {
  static SourceWatch watch;
  return watch;
}

void deleteTopLevelWindows() {
  const int windowCount = juce::TopLevelWindow::getNumTopLevelWindows();
  for (int i = 0; i < windowCount; ++i) {
    juce::TopLevelWindow* window = juce::TopLevelWindow::getTopLevelWindow(0);
    if (window == nullptr) break;
    window->removeFromDesktop();
    delete window;
    GuiLayer::jucePostDeletePeerHandling();
  }
}
}  // namespace

GuiLayer::GuiLayer() {
  // Made first, the state a layer's end uses outlives a layer that lives as long as the process.
  handOver();
  editorCallGate();
  desktop();
  sourceWatch();
}

GuiLayer::~GuiLayer() { finish(false); }

void GuiLayer::start() {
  if (isRunning()) return;
  DiagnosticJuceLogger::install();
  stopRequested_ = false;
  stopPosted_ = false;
  started_ = false;
  thread_ = std::thread([this] { run(); });
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return started_; });
  }
  if (startFailure_) {
    thread_.join();
    std::rethrow_exception(std::exchange(startFailure_, nullptr));
  }
  std::lock_guard<std::mutex> lock(handOver().mutex);
  handOver().running = this;
  handOver().layerThread = thread_.get_id();
  handOver().takers = 0;
}

void GuiLayer::stop() { finish(true); }

void GuiLayer::finish(bool shutDownJuce) {
  if (!isRunning()) return;
  {
    std::lock_guard<std::mutex> lock(handOver().mutex);
    handOver().running = nullptr;
    handOver().takers = 0;
  }
  // No editor can take the role any more. A loop that still lends it (an editor never closed)
  // gets it back and ends; a running loop ends once the request, sent as a message, has run.
  bool parked = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    parked = parked_;
    if (parked) {
      stopRequested_ = true;
      parkRequested_ = false;
    }
  }
  if (!parked) juce::MessageManager::callAsync([this] { stopRequested_ = true; });
  {
    // JUCE's queue still takes its lock after the message is out: the loop may run the request
    // before the posting call returns, and must not delete the queue under it.
    std::lock_guard<std::mutex> lock(mutex_);
    stopPosted_ = true;
    shutDownJuce_ = shutDownJuce;
  }
  changed_.notify_all();
  sourceWatch().wake();
  thread_.join();
}

void GuiLayer::run() {
  try {
    juce::initialiseJuce_GUI();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    // Listened to while this thread runs JUCE, as no other thread does then.
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(sourceWatch());
  } catch (...) {
    // No memory for JUCE: what it made goes, and start() throws it in the caller's thread.
    juce::shutdownJuce_GUI();
    std::lock_guard<std::mutex> lock(mutex_);
    startFailure_ = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
  }
  changed_.notify_all();
  if (startFailure_) return;

  while (!stopRequested_) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (parkRequested_) parkWhileHandedOver(lock);
    }
    if (stopRequested_) break;
    juce::dispatchNextMessageOnSystemQueue(false);
  }

  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return stopPosted_; });
    if (!shutDownJuce_) return;
  }
  juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(sourceWatch());
  stopDesktop();
  deleteTopLevelWindows();
  juce::shutdownJuce_GUI();
}

void GuiLayer::parkWhileHandedOver(std::unique_lock<std::mutex>& lock) {
  parked_ = true;
  changed_.notify_all();
  lock.unlock();
  sourceWatch().watchWhile([this] {
    const std::lock_guard<std::mutex> guard(mutex_);
    return parkRequested_ && !stopRequested_;
  });
  lock.lock();
  juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
  parked_ = false;
  changed_.notify_all();
}

void GuiLayer::takeMessageThread() {
  HandOver& state = handOver();
  std::lock_guard<std::mutex> guard(state.mutex);
  GuiLayer* layer = state.running;
  if (layer == nullptr || std::this_thread::get_id() == state.layerThread) return;
  if (state.takers++ == 0) {
    std::unique_lock<std::mutex> lock(layer->mutex_);
    layer->parkRequested_ = true;
    // Wakes the loop, which parks before it runs anything else.
    juce::MessageManager::callAsync([] {});
    layer->changed_.wait(lock, [layer] { return layer->parked_; });
  }
  juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void GuiLayer::giveBackMessageThread() {
  HandOver& state = handOver();
  std::lock_guard<std::mutex> guard(state.mutex);
  GuiLayer* layer = state.running;
  if (layer == nullptr || std::this_thread::get_id() == state.layerThread || state.takers == 0) return;
  if (--state.takers > 0) return;
  std::unique_lock<std::mutex> lock(layer->mutex_);
  layer->parkRequested_ = false;
  layer->changed_.notify_all();
  sourceWatch().wake();
  layer->changed_.wait(lock, [layer] { return !layer->parked_; });
}

void GuiLayer::followHostThread() {
  // Most calls come from the thread that is the message thread already.
  if (juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
      manager != nullptr && manager->isThisTheMessageThread()) {
    return;
  }
  HandOver& state = handOver();
  std::lock_guard<std::mutex> guard(state.mutex);
  if (state.running == nullptr || state.takers == 0 || std::this_thread::get_id() == state.layerThread) return;
  juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void GuiLayer::runWaitingMessages() {
  if (!korvana::kit::onMessageThread("GuiLayer::runWaitingMessages")) return;
  for (int i = 0; i < kMessagesPerIdle && juce::dispatchNextMessageOnSystemQueue(true); ++i) {
  }
  sourceWatch().rearm();
  // A request that waited for the server's answer (a repaint, a window's position) read the input
  // that came meanwhile into Xlib's queue, where it would wait for the next input: a pointer that
  // left the window would leave the popup under it on the screen.
  korvana::kit::FrameDisplay::runInputAlreadyRead();
}

void GuiLayer::runMessagesThatCame() {
  if (!korvana::kit::onMessageThread("GuiLayer::runMessagesThatCame")) return;
  if (sourceWatch().hasInput()) {
    runWaitingMessages();
  } else {
    korvana::kit::FrameDisplay::runInputAlreadyRead();
  }
}

HostCallGate& GuiLayer::hostCallGate() { return editorCallGate(); }

void GuiLayer::startDesktop() {
  if (!korvana::kit::onMessageThread("GuiLayer::startDesktop")) return;
  Desktop& state = desktop();
  if (state.started) return;
  state.started = true;
  {
    // JUCE's window system starts with the desktop and reads these atoms once.
    const WindowManagerAtoms atoms;
    juce::Desktop::getInstance();
  }
  if (state.setup) state.setup();
  juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface(korvana::kit::regularTypeface());
}

void GuiLayer::jucePostDeletePeerHandling() {
  for (int pass = 0; pass < kPeerDeletionPasses; ++pass) {
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kPeerDeletionPassMs);
    // Deleting a window waits for the X server to take it away, and meanwhile reads into Xlib's
    // queue the events that its going causes, among them the requests of the windows it covered to
    // be drawn again, which JUCE's loop would leave there until the next mouse move.
    korvana::kit::FrameDisplay::runInputAlreadyRead();
  }
}

void GuiLayer::onDesktopStart(std::function<void()> setup) { desktop().setup = std::move(setup); }

void GuiLayer::stopDesktop() {
  Desktop& state = desktop();
  if (state.started) state.stop();
}

void GuiLayer::windowPlaced(juce::Component& window) {
  if (desktop().started && korvana::kit::onMessageThread("GuiLayer::windowPlaced")) desktop().place(window);
}

void GuiLayer::windowRemoved(juce::Component& window) {
  if (korvana::kit::onMessageThread("GuiLayer::windowRemoved")) desktop().remove(window);
}

bool GuiLayer::hasTooltipWindow() { return desktop().hasTooltipWindow(); }
