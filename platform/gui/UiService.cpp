#include "platform/gui/UiService.h"

#include <atomic>

#include "platform/gui/JuceUiService.h"

namespace {
std::atomic<UiService*> installed{nullptr};
// GUI thread only, as every question is.
juce::Component* asking = nullptr;
}  // namespace

void UiService::showMessage(Icon icon, const std::string& title, const std::string& message,
                            const std::string& button) {
  showMessageBox({icon, title, message, {button}});
}

bool UiService::askTwoButtons(Icon icon, const std::string& title, const std::string& message,
                              const std::string& first, const std::string& second) {
  return showMessageBox({icon, title, message, {first, second}}) == 0;
}

UiService& UiService::current() {
  UiService* service = installed.load(std::memory_order_acquire);
  return service != nullptr ? *service : JuceUiService::shared();
}

UiService::Installed::Installed(UiService& service)
    : previous_(installed.exchange(&service, std::memory_order_acq_rel)) {}

UiService::Installed::~Installed() { installed.store(previous_, std::memory_order_release); }

UiService::AskingWindow::AskingWindow(juce::Component* window) : previous_(asking) { asking = window; }

UiService::AskingWindow::~AskingWindow() { asking = previous_; }

juce::Component* UiService::askingWindow() { return asking; }
