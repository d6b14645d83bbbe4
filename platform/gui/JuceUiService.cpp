#include "platform/gui/JuceUiService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <map>

#include "platform/gui/FrameWindow.h"
#include "platform/gui/GuiLayer.h"
#include "platform/gui/JuceFileDialogs.h"
#include "platform/gui/KitPaint.h"
#include "platform/gui/KitThread.h"

namespace {

juce::MessageBoxIconType iconOf(UiService::Icon icon) {
  switch (icon) {
    case UiService::Icon::Info:
      return juce::MessageBoxIconType::InfoIcon;
    case UiService::Icon::Warning:
      return juce::MessageBoxIconType::WarningIcon;
    case UiService::Icon::Question:
      return juce::MessageBoxIconType::QuestionIcon;
    case UiService::Icon::None:
      break;
  }
  return juce::MessageBoxIconType::NoIcon;
}

juce::String text(const std::string& s) { return juce::String::fromUTF8(s.c_str()); }

juce::KeyPress keyOf(UiService::Key key) {
  switch (key) {
    case UiService::Key::Return:
      return juce::KeyPress(juce::KeyPress::returnKey);
    case UiService::Key::Escape:
      return juce::KeyPress(juce::KeyPress::escapeKey);
    case UiService::Key::None:
      break;
  }
  return {};
}

// JUCE's menu for the items; every pickable item gets an id standing for its path.
juce::PopupMenu popupOf(const std::vector<UiService::MenuItem>& items, int itemsPerColumn, std::vector<int>& prefix,
                        std::map<int, std::vector<int>>& paths) {
  juce::PopupMenu menu;
  int inColumn = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const UiService::MenuItem& item = items[i];
    if (itemsPerColumn > 0 && inColumn == itemsPerColumn) {
      menu.addColumnBreak();
      inColumn = 0;
    }
    ++inColumn;
    prefix.push_back(static_cast<int>(i));
    if (item.separator) {
      menu.addSeparator();
    } else if (item.isSubmenu) {
      menu.addSubMenu(text(item.title), popupOf(item.submenu, itemsPerColumn, prefix, paths), item.enabled, nullptr,
                      item.checked);
    } else {
      const int id = static_cast<int>(paths.size()) + 1;
      paths[id] = prefix;
      menu.addItem(id, text(item.title), item.enabled, item.checked);
    }
    prefix.pop_back();
  }
  return menu;
}

constexpr int kWaitForWorker = -1;

// The worker of a progress window, reporting through JUCE's window.
class ProgressWindow : public juce::ThreadWithProgressWindow, public UiService::Progress {
 public:
  explicit ProgressWindow(const UiService::ProgressTask& task)
      // No time-out when cancelling (-1): JUCE would otherwise kill a worker still busy with a long
      // step, leaving what it holds (a raised process lock, a half-written file) for good.
      : juce::ThreadWithProgressWindow(text(task.title), true, !task.cancelButton.empty(), kWaitForWorker,
                                       text(task.cancelButton), UiService::askingWindow()),
        task_(task) {}

  void run() override { task_.work(*this); }
  void setProgress(double fraction) override { juce::ThreadWithProgressWindow::setProgress(fraction); }
  void setStatus(const std::string& status) override { setStatusMessage(text(status)); }
  bool shouldStop() const override { return const_cast<ProgressWindow*>(this)->threadShouldExit(); }

 private:
  const UiService::ProgressTask& task_;
};

// After a top-level window was deleted: every window is drawn again whole and at once, not at
// JUCE's next screen refresh, which a modal loop that opens next (a box) would run only after it
// has shown. Whole, because the server's word of what the closed window uncovered may not have
// come yet; the server draws our pictures after it has removed the window, in the order asked.
void redrawWhatAClosedWindowCovered() {
  GuiLayer::jucePostDeletePeerHandling();
  for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i) {
    juce::Component& window = juce::ComponentPeer::getPeer(i)->getComponent();
    window.repaint();
    korvana::kit::paintNow(window);
  }
}

// Every call shows something: the desktop side must be up and the call on the GUI thread. A call
// from another thread shows nothing and is answered as if dismissed.
bool beforeShowing(const char* entryPoint) {
  if (!korvana::kit::onMessageThread(entryPoint)) return false;
  GuiLayer::startDesktop();
  return true;
}

}  // namespace

JuceUiService::ModalLoop::ModalLoop(JuceUiService& service) : service_(service) {
  service_.countModalRun();
  const auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating();
  service_.loops_.push_back({askingEditor(), manager != nullptr ? manager->getNumModalComponents() : 0});
}

JuceUiService::ModalLoop::~ModalLoop() { service_.loops_.pop_back(); }

JuceUiService& JuceUiService::shared() {
  static JuceUiService service;
  return service;
}

std::vector<int> JuceUiService::showMenu(const Menu& menu) {
  if (!beforeShowing("JuceUiService::showMenu")) return {};
  std::vector<int> prefix;
  std::map<int, std::vector<int>> paths;
  juce::PopupMenu popup = popupOf(menu.items, menu.itemsPerColumn, prefix, paths);
  const ModalLoop loop(*this);
  const juce::Rectangle<int> area(menu.target.left, menu.target.top, std::max(1, menu.target.getWidth()),
                                  std::max(1, menu.target.getHeight()));
  int picked = 0;
  {
    const korvana::kit::FrameWindow::KeyboardLoan keyboard(askingWindow());
    picked = popup.showMenu(juce::PopupMenu::Options().withTargetScreenArea(area));
  }
  // The menu's window went as its modal loop ended; a box the pick asks for would otherwise
  // open over its picture.
  redrawWhatAClosedWindowCovered();
  const auto found = paths.find(picked);
  return found != paths.end() ? found->second : std::vector<int>();
}

int JuceUiService::showMessageBox(const MessageBox& box) {
  if (!beforeShowing("JuceUiService::showMessageBox")) return -1;
  juce::AlertWindow window(text(box.title), text(box.message), iconOf(box.icon), askingWindow());
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const bool first = i == 0;
    const bool last = i + 1 == box.buttons.size();
    window.addButton(text(box.buttons[i]), static_cast<int>(i) + 1,
                     first ? juce::KeyPress(juce::KeyPress::returnKey) : juce::KeyPress(),
                     last ? juce::KeyPress(juce::KeyPress::escapeKey) : juce::KeyPress());
  }
  const ModalLoop loop(*this);
  return window.runModalLoop() - 1;
}

UiService::TextAnswer JuceUiService::askText(const TextQuestion& question) {
  if (!beforeShowing("JuceUiService::askText")) return {};
  juce::AlertWindow window(text(question.title), text(question.message), iconOf(question.icon), askingWindow());
  window.addTextEditor(text(question.fieldName), text(question.initialText), text(question.fieldLabel));
  for (const TextButton& button : question.buttons) window.addButton(text(button.text), button.result, keyOf(button.key));
  window.setAlwaysOnTop(true);
  const ModalLoop loop(*this);
  TextAnswer answer;
  answer.result = window.runModalLoop();
  answer.text = window.getTextEditorContents(text(question.fieldName)).toStdString();
  return answer;
}

int JuceUiService::runDialog(const Dialog& dialog) {
  if (!beforeShowing("JuceUiService::runDialog")) return 0;
  juce::DialogWindow::LaunchOptions options;
  options.content.setNonOwned(dialog.content);
  options.dialogTitle = text(dialog.title);
  options.dialogBackgroundColour = juce::Colour(dialog.backgroundArgb);
  options.escapeKeyTriggersCloseButton = dialog.escapeCloses;
  options.resizable = dialog.resizable;
  options.componentToCentreAround = dialog.centreAround != nullptr ? dialog.centreAround : askingWindow();
  const ModalLoop loop(*this);
  return options.runModal();
}

bool JuceUiService::runWithProgress(const ProgressTask& task) {
  if (!beforeShowing("JuceUiService::runWithProgress")) return false;
  bool finished = false;
  {
    ProgressWindow window(task);
    const ModalLoop loop(*this);
    finished = window.runThread();
  }
  // The window goes with its job: what it covered is drawn again before any box that follows.
  redrawWhatAClosedWindowCovered();
  return finished;
}

void JuceUiService::placeWindow(juce::Component& window, int x, int y) {
  if (!beforeShowing("JuceUiService::placeWindow")) return;
  if (auto* topLevel = dynamic_cast<juce::TopLevelWindow*>(&window)) {
    topLevel->addToDesktop();
  } else {
    window.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
  }
  window.setTopLeftPosition(x, y);
  window.setVisible(true);
  if (askingEditor() != nullptr) belongsTo(window, askingEditor());
  GuiLayer::windowPlaced(window);
}

void JuceUiService::removeWindow(juce::Component& window) {
  if (!korvana::kit::onMessageThread("JuceUiService::removeWindow")) return;
  window.removeFromDesktop();
  GuiLayer::windowRemoved(window);
}

void JuceUiService::copyToClipboard(const std::string& copied) {
  if (!korvana::kit::onMessageThread("JuceUiService::copyToClipboard")) return;
  juce::SystemClipboard::copyTextToClipboard(text(copied));
}

bool JuceUiService::mouseButtonsDown() const {
  return juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown();
}

std::optional<std::string> JuceUiService::chooseFileToSave(const std::string& title, const std::string& patterns) {
  if (!beforeShowing("JuceUiService::chooseFileToSave")) return std::nullopt;
  const ModalLoop loop(*this);
  return JuceFileDialogs(askingWindow()).chooseFileToSave(title, patterns);
}

std::optional<std::string> JuceUiService::chooseFileToOpen(const std::string& title, const std::string& patterns) {
  if (!beforeShowing("JuceUiService::chooseFileToOpen")) return std::nullopt;
  const ModalLoop loop(*this);
  return JuceFileDialogs(askingWindow()).chooseFileToOpen(title, patterns);
}

bool JuceUiService::confirmReplace(const std::string& title, const std::string& message) {
  if (!beforeShowing("JuceUiService::confirmReplace")) return false;
  const ModalLoop loop(*this);
  return JuceFileDialogs(askingWindow()).confirmReplace(title, message);
}

void JuceUiService::showWarning(const std::string& title, const std::string& message) {
  if (!beforeShowing("JuceUiService::showWarning")) return;
  const ModalLoop loop(*this);
  JuceFileDialogs(askingWindow()).showWarning(title, message);
}

void JuceUiService::endModalLoopsOf(const VSTGUIEditorInterface* editor) {
  if (editor == nullptr || !korvana::kit::onMessageThread("JuceUiService::endModalLoopsOf")) return;
  const auto first = std::find_if(loops_.begin(), loops_.end(),
                                  [editor](const RunningLoop& loop) { return loop.askingEditor == editor; });
  auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating();
  if (first == loops_.end() || manager == nullptr) return;
  // A loop ends once every loop inside it has: the window's outermost one ends with all above it.
  std::vector<juce::Component::SafePointer<juce::Component>> ending;
  for (int i = 0; i < manager->getNumModalComponents() - first->modalBefore; ++i) {
    ending.emplace_back(manager->getModalComponent(i));
  }
  for (const auto& component : ending) {
    if (component != nullptr) component->exitModalState(0);
  }
}
