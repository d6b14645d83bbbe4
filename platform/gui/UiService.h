#pragma once
// Every question the plug-in puts to the user goes through one service: pop-up menus, message
// boxes, yes/no questions, text entry, modal dialogs, file choosers, progress windows with a
// worker that can be cancelled, and the placing of top-level windows. The process has one
// current service: JUCE's (JuceUiService), or a scripted one (ScriptedUiService) that answers from
// a queue and records what it was asked, for tests and tools.
//
// The calls are modal where the user must answer before the caller goes on: they return the
// answer. They run on the GUI thread (JUCE's message thread of the moment).
//
// Boxes and dialogs belong to the window that asks for them and open centred over it: a frame names
// its window (AskingWindow) while it hands on the window's input, so that everything asked
// meanwhile, from whatever layer, opens over the editor that asked. Every modal loop also belongs
// to the editor whose work asked for it (AskingEditor), which a close of that editor ends.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/CRect.h"
#include "platform/gui/IFileDialogs.h"

namespace juce {
class Component;
}
class VSTGUIEditorInterface;

class UiService : public IFileDialogs {
 public:
  enum class Icon { None, Info, Warning, Question };

  struct MenuItem {
    std::string title;
    bool separator = false;
    bool checked = false;
    bool enabled = true;
    bool isSubmenu = false;
    std::vector<MenuItem> submenu;  // the entries of a submenu item
  };
  struct Menu {
    std::vector<MenuItem> items;
    int itemsPerColumn = 0;  // 0: as many as fit
    CRect target;            // screen area the menu opens from (a point when empty)
  };
  // The picked item as its indices from the top menu down, separators counted; empty when the
  // menu was cancelled.
  virtual std::vector<int> showMenu(const Menu& menu) = 0;

  struct MessageBox {
    Icon icon = Icon::None;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // the first answers Return, the last Escape
  };
  // The index of the button pressed; -1 when the box was closed without one.
  virtual int showMessageBox(const MessageBox& box) = 0;
  // A box with one button (default "OK").
  void showMessage(Icon icon, const std::string& title, const std::string& message,
                   const std::string& button = "OK");
  // A box with two buttons; true for the first.
  bool askTwoButtons(Icon icon, const std::string& title, const std::string& message, const std::string& first,
                     const std::string& second);

  enum class Key { None, Return, Escape };
  struct TextButton {
    std::string text;
    int result = 0;
    Key key = Key::None;
  };
  struct TextQuestion {
    Icon icon = Icon::None;
    std::string title;
    std::string message;
    std::string fieldName;
    std::string fieldLabel;
    std::string initialText;
    std::vector<TextButton> buttons;
  };
  struct TextAnswer {
    int result = 0;    // the pressed button's result, 0 when closed without one
    std::string text;  // the field's text, whatever the result
  };
  virtual TextAnswer askText(const TextQuestion& question) = 0;

  struct Dialog {
    std::string title;
    juce::Component* content = nullptr;       // shown, not owned
    juce::Component* centreAround = nullptr;  // null: the asking window, else the screen
    uint32_t backgroundArgb = 0xffffffff;
    bool escapeCloses = true;
    bool resizable = false;
  };
  // Runs the dialog until its content ends the modal state; the result it ended with, 0 when it
  // was closed.
  virtual int runDialog(const Dialog& dialog) = 0;

  // What a worker behind a progress window sees.
  class Progress {
   public:
    virtual void setProgress(double fraction) = 0;
    virtual void setStatus(const std::string& text) = 0;
    // True once the user asked to stop; the worker stops at its next safe point.
    virtual bool shouldStop() const = 0;

   protected:
    ~Progress() = default;
  };
  struct ProgressTask {
    std::string title;
    std::string cancelButton;  // empty: no cancel button
    std::function<void(Progress&)> work;
  };
  // Runs `work` on a worker thread behind a modal progress window and waits for it to return (it
  // is never killed); true when it ended by itself, false when the user cancelled.
  virtual bool runWithProgress(const ProgressTask& task) = 0;

  // Shows a top-level window (a JUCE window of ours) at (x, y) of the screen, and takes it away.
  virtual void placeWindow(juce::Component& window, int x, int y) = 0;
  virtual void removeWindow(juce::Component& window) = 0;

  // Puts a text on the system clipboard.
  virtual void copyToClipboard(const std::string& text) = 0;

  // Whether a mouse button is held at this moment.
  virtual bool mouseButtonsDown() const = 0;
  // How many modal loops (menus, boxes, dialogs, progress windows) have run so far; a frame that
  // sees one run during a press knows its release may have been swallowed.
  int modalRuns() const { return modalRuns_; }
  // Ends the modal loops that began for `editor` (the asking editor then), and whatever opened
  // inside them, as if dismissed; the loops of other editors run on. Nothing for null.
  virtual void endModalLoopsOf(const VSTGUIEditorInterface* editor) {}

  // The process's current service: JUCE's unless another was installed.
  static UiService& current();

  // Names the editor whose work asks while it lives (each host call of an editor names it); the
  // editor named before comes back after.
  class AskingEditor {
   public:
    explicit AskingEditor(const VSTGUIEditorInterface* editor);
    ~AskingEditor();
    AskingEditor(const AskingEditor&) = delete;
    AskingEditor& operator=(const AskingEditor&) = delete;

   private:
    const VSTGUIEditorInterface* previous_;
  };
  // The editor named now; null when none is (a tool's or a test's own work).
  static const VSTGUIEditorInterface* askingEditor();
  // Records that `window` belongs to `editor` (its frame's window, a window it placed): while the
  // window asks, its editor asks. On the message thread; the record goes with the window.
  static void belongsTo(juce::Component& window, const VSTGUIEditorInterface* editor);

  // Names the window that asks while it lives, and the editor it belongs to when it has one; the
  // window and editor named before come back after.
  class AskingWindow {
   public:
    explicit AskingWindow(juce::Component* window);
    ~AskingWindow();
    AskingWindow(const AskingWindow&) = delete;
    AskingWindow& operator=(const AskingWindow&) = delete;

   private:
    juce::Component* previous_;
    const VSTGUIEditorInterface* previousEditor_;
  };
  // The window named now; null when none is (JUCE then centres over its active window).
  static juce::Component* askingWindow();

  // Installs `service` as the current one while it lives (tests and tools).
  class Installed {
   public:
    explicit Installed(UiService& service);
    ~Installed();
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

   private:
    UiService* previous_;
  };

 protected:
  void countModalRun() { ++modalRuns_; }

 private:
  int modalRuns_ = 0;
};
