#pragma once
// The UI service with JUCE's own windows: pop-up menus, alert windows, dialog windows, the
// progress window of a worker thread and the file choosers of JuceFileDialogs. Every call first
// starts JUCE's desktop side (GuiLayer::startDesktop) and runs synchronously on the GUI thread.
// Boxes, dialogs, progress windows and file choosers belong to the asking window and open centred
// over it; they draw with JUCE's default look, which the plug-in makes its own at the desktop's
// start. A window placed while an editor asks belongs to that editor.

#include <vector>

#include "platform/gui/UiService.h"

class JuceUiService : public UiService {
 public:
  static JuceUiService& shared();

  std::vector<int> showMenu(const Menu& menu) override;
  int showMessageBox(const MessageBox& box) override;
  TextAnswer askText(const TextQuestion& question) override;
  int runDialog(const Dialog& dialog) override;
  bool runWithProgress(const ProgressTask& task) override;
  void placeWindow(juce::Component& window, int x, int y) override;
  void removeWindow(juce::Component& window) override;
  void copyToClipboard(const std::string& text) override;
  bool mouseButtonsDown() const override;

  std::optional<std::string> chooseFileToSave(const std::string& title, const std::string& patterns) override;
  std::optional<std::string> chooseFileToOpen(const std::string& title, const std::string& patterns) override;
  bool confirmReplace(const std::string& title, const std::string& message) override;
  void showWarning(const std::string& title, const std::string& message) override;

  void endModalLoopsOf(const VSTGUIEditorInterface* editor) override;

 private:
  // A modal loop of this service, counted and remembered while it runs.
  class ModalLoop {
   public:
    explicit ModalLoop(JuceUiService& service);
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

   private:
    JuceUiService& service_;
  };
  struct RunningLoop {
    const VSTGUIEditorInterface* askingEditor;
    // How many of JUCE's modal components were up when it began: those above are its own or
    // opened inside it.
    int modalBefore;
  };
  // Outermost first; on the GUI thread.
  std::vector<RunningLoop> loops_;
};
