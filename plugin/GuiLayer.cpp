#include "plugin/GuiLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce {
// JUCE's own loop step, defined in its Linux messaging code but not declared in its headers.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace {
constexpr int kTooltipDelayMs = 300;
constexpr const char* kFallbackFontName = "Verdana";
constexpr int kPeerDeletionPasses = 3;
constexpr int kPeerDeletionPassMs = 2;

// Lets the windowing system finish with a deleted window's peer before the next one goes.
void postDeletePeerHandling() {
  for (int pass = 0; pass < kPeerDeletionPasses; ++pass) {
    juce::MessageManager::getInstance()->runDispatchLoopUntil(kPeerDeletionPassMs);
  }
}

void deleteTopLevelWindows() {
  const int windowCount = juce::TopLevelWindow::getNumTopLevelWindows();
  for (int i = 0; i < windowCount; ++i) {
    juce::TopLevelWindow* window = juce::TopLevelWindow::getTopLevelWindow(0);
    if (window == nullptr) break;
    window->removeFromDesktop();
    delete window;
    postDeletePeerHandling();
  }
}
}  // namespace

GuiLayer::~GuiLayer() { stop(); }

void GuiLayer::start() {
  if (isRunning()) return;
  stopRequested_ = false;
  started_ = false;
  thread_ = std::thread([this] { run(); });
  std::unique_lock<std::mutex> lock(startMutex_);
  startedSignal_.wait(lock, [this] { return started_; });
}

void GuiLayer::stop() {
  if (!isRunning()) return;
  // The request travels as a message, so the loop ends (and JUCE goes) only after this call has
  // finished posting it.
  juce::MessageManager::callAsync([this] { stopRequested_ = true; });
  thread_.join();
}

void GuiLayer::run() {
  juce::initialiseJuce_GUI();
  juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
  auto tooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr, kTooltipDelayMs);
  juce::Font::setFallbackFontName(kFallbackFontName);
  {
    std::lock_guard<std::mutex> lock(startMutex_);
    started_ = true;
  }
  startedSignal_.notify_all();

  while (!stopRequested_) juce::dispatchNextMessageOnSystemQueue(false);

  tooltipWindow->removeFromDesktop();
  tooltipWindow.reset();
  deleteTopLevelWindows();
  juce::shutdownJuce_GUI();
}
