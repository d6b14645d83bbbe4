#pragma once
// The UI service of tests and tools: it answers from a queue instead of asking a person and
// records everything it was asked, in order. Menus take "menu" answers, everything else "dialog"
// answers; a question with no answer left is cancelled (a menu, a text entry, a dialog, a file
// chooser) or closed (a message box: -1). An answer that does not fit the question (a menu path the
// menu lacks, a button the box lacks) is recorded as a failure and treated as cancelled. A progress
// window takes only an answer naming its cancel button, and then cancels once its worker has
// reported a first step; otherwise the worker runs to its end. File choosers take a dialog answer
// (the button, and the path as text) when one is queued, and otherwise the answers of the
// ScriptedFileDialogs inside.
//
// A text put on the clipboard is kept here (a run without a display has no clipboard).
//
// Top-level windows are kept off the desktop: placed, they are only positioned and made visible,
// so they can be driven and drawn without a display.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/UiService.h"
#include "presets/ScriptedFileDialogs.h"

class ScriptedUiService : public UiService {
 public:
  // A menu answer: the titles of the entries to pick, from the top menu down.
  void answerMenu(std::vector<std::string> titles);
  void answerMenuCancel();
  // A dialog answer: the button, by its text or by its index written in digits ("Cancel", "1"),
  // or the result of a dialog (its number); `text` fills a text field or names the chosen file.
  void answerDialog(const std::string& button, std::optional<std::string> text = std::nullopt);
  bool hasAnswersLeft() const { return !answers_.empty(); }

  // What was asked, in order.
  struct Record {
    std::string kind;  // "menu", "box", "text", "dialog", "progress", "file-save", "file-open", "replace", "warning", "window"
    std::string title;
    std::string message;
    std::vector<std::string> choices;  // buttons, or the status texts of a progress window
    std::string answer;                // as shown by describe()
    Menu menu;                         // for a menu
    juce::Component* owner = askingWindow();  // the window that asked, when one was named
  };
  const std::vector<Record>& records() const { return records_; }
  // One line per record, as korvana-snapshot prints them.
  static std::string describe(const Record& record);
  // The menu shown last, if any.
  const Record* lastMenu() const;
  // Answers that did not fit, as messages; cleared by takeFailures.
  std::vector<std::string> takeFailures();

  // Runs while a modal question is open, before it is answered (tests: to act "during" a popup).
  void setWhileShown(std::function<void()> hook) { whileShown_ = std::move(hook); }
  // The mouse buttons as the driver of a scripted session holds them.
  void setMouseButtonsDown(bool down) { buttonsDown_ = down; }

  // The windows placed and not yet removed, in order.
  const std::vector<juce::Component*>& windows() const { return windows_; }
  // The texts put on the clipboard, in order.
  const std::vector<std::string>& clipboard() const { return clipboard_; }
  // The file dialogs answered from their own queues.
  ScriptedFileDialogs& files() { return files_; }

  std::vector<int> showMenu(const Menu& menu) override;
  int showMessageBox(const MessageBox& box) override;
  TextAnswer askText(const TextQuestion& question) override;
  int runDialog(const Dialog& dialog) override;
  bool runWithProgress(const ProgressTask& task) override;
  void placeWindow(juce::Component& window, int x, int y) override;
  void removeWindow(juce::Component& window) override;
  void copyToClipboard(const std::string& text) override { clipboard_.push_back(text); }
  bool mouseButtonsDown() const override { return buttonsDown_; }

  std::optional<std::string> chooseFileToSave(const std::string& title, const std::string& patterns) override;
  std::optional<std::string> chooseFileToOpen(const std::string& title, const std::string& patterns) override;
  bool confirmReplace(const std::string& title, const std::string& message) override;
  void showWarning(const std::string& title, const std::string& message) override;

 private:
  struct Answer {
    bool menu = false;
    bool cancel = false;
    std::vector<std::string> titles;
    std::string button;
    std::optional<std::string> text;
  };
  std::optional<Answer> nextAnswer(bool wantMenu, const std::string& question);
  int buttonIndex(const Answer& answer, const std::vector<std::string>& buttons, const std::string& question);
  std::optional<std::string> fileAnswer(const std::string& kind, const std::string& title,
                                        const std::string& patterns, bool save);
  void shown();

  std::deque<Answer> answers_;
  std::vector<Record> records_;
  std::vector<std::string> failures_;
  std::function<void()> whileShown_;
  bool buttonsDown_ = false;
  std::vector<juce::Component*> windows_;
  std::vector<std::string> clipboard_;
  ScriptedFileDialogs files_;
};
