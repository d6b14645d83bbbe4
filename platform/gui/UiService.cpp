/*
 * Keeps three process-wide facts: the installed service, the window that asks and the editor that
 * asks. Scoped objects change them, each saving the earlier value and putting it back when it
 * ends, so they must end in the reverse order of their making. A window carries its editor as a
 * property, through which naming the window also names the editor.
 */
#include "platform/gui/UiService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>

#include "platform/gui/JuceUiService.h"

namespace {
std::atomic<UiService*> installed{nullptr};
// GUI thread only, as every question is.
juce::Component* asking = nullptr;
const VSTGUIEditorInterface* askingEditorNow = nullptr;

// The property of a window that records the editor it belongs to.
const juce::Identifier& editorProperty() {
  static const juce::Identifier name("korvanaEditor");
  return name;
}

// Looks on the top-level component, so a child inside a window finds that window's editor; a
// record set on a child itself is not found.
const VSTGUIEditorInterface* editorOf(const juce::Component* window) {
  if (window == nullptr) return nullptr;
  const juce::var* recorded = window->getTopLevelComponent()->getProperties().getVarPointer(editorProperty());
  if (recorded == nullptr) return nullptr;
  return reinterpret_cast<const VSTGUIEditorInterface*>(static_cast<intptr_t>(static_cast<juce::int64>(*recorded)));
}
}  // namespace

void UiService::showMessage(Icon icon, const std::string& title, const std::string& message,
                            const std::string& button) {
  showMessageBox({icon, title, message, {button}});
}

bool UiService::askTwoButtons(Icon icon, const std::string& title, const std::string& message,
                              const std::string& first, const std::string& second) {
  // A box closed without a button gives -1, which counts as false like the second button.
  return showMessageBox({icon, title, message, {first, second}}) == 0;
}

UiService& UiService::current() {
  UiService* service = installed.load(std::memory_order_acquire);
  return service != nullptr ? *service : JuceUiService::shared();
}

UiService::Installed::Installed(UiService& service)
    : previous_(installed.exchange(&service, std::memory_order_acq_rel)) {}

UiService::Installed::~Installed() { installed.store(previous_, std::memory_order_release); }

UiService::AskingEditor::AskingEditor(const VSTGUIEditorInterface* editor) : previous_(askingEditorNow) {
  askingEditorNow = editor;
}

UiService::AskingEditor::~AskingEditor() { askingEditorNow = previous_; }

const VSTGUIEditorInterface* UiService::askingEditor() { return askingEditorNow; }

void UiService::belongsTo(juce::Component& window, const VSTGUIEditorInterface* editor) {
  if (editor == nullptr) {
    window.getProperties().remove(editorProperty());
  } else {
    // The pointer is kept as a plain number and owns nothing, so the record must not be used once
    // the editor is gone.
    window.getProperties().set(editorProperty(), static_cast<juce::int64>(reinterpret_cast<intptr_t>(editor)));
  }
}

UiService::AskingWindow::AskingWindow(juce::Component* window) : previous_(asking), previousEditor_(askingEditorNow) {
  asking = window;
  // A null window, or one with no editor recorded, leaves the editor named before in place.
  if (const VSTGUIEditorInterface* editor = editorOf(window)) askingEditorNow = editor;
}

UiService::AskingWindow::~AskingWindow() {
  asking = previous_;
  askingEditorNow = previousEditor_;
}

juce::Component* UiService::askingWindow() { return asking; }
