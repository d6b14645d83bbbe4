/*
 * Plays the user's part for menus, dialogs, progress tasks and file questions. Answers are queued
 * beforehand; a question first runs shown(), then looks at the front of answers_, turns what it
 * finds into its return value and appends a record. Answers that do not fit a question are noted
 * in failures_ and the run carries on, so a test has to collect them with takeFailures. File
 * questions and replace confirmations fall back on files_ when no dialog answer is next.
 */
#include "platform/gui/ScriptedUiService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <sstream>
#include <thread>

namespace {

// Decides whether a scripted button is a position or a label, so a button labelled "2" cannot be
// chosen by its label. A sign or a space makes the text a label. The lambda takes unsigned char
// because isdigit is undefined for negative values.
bool isNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i > 0 ? separator : "") + parts[i];
  return out;
}

// The indices of the item path `titles` in `items`, skipping separators; empty when it is not
// there or ends on a submenu or a disabled item.
std::vector<int> findPath(const std::vector<UiService::MenuItem>& items, const std::vector<std::string>& titles,
                          size_t depth = 0) {
  // Positions count separators and disabled items as well. With {"File", "Open"}, a "File" submenu
  // at index 2 whose first item is "Open" gives {2, 0}.
  for (size_t i = 0; i < items.size(); ++i) {
    const UiService::MenuItem& item = items[i];
    if (item.separator || !item.enabled || item.title != titles[depth]) continue;
    if (depth + 1 == titles.size()) {
      if (item.isSubmenu) continue;
      return {static_cast<int>(i)};
    }
    if (!item.isSubmenu) continue;
    std::vector<int> rest = findPath(item.submenu, titles, depth + 1);
    // A dead end in one submenu does not end the search, as a later submenu may carry the same
    // title.
    if (rest.empty()) continue;
    rest.insert(rest.begin(), static_cast<int>(i));
    return rest;
  }
  return {};
}

// The progress a scripted worker reports; a cancel answer stops it once it has started.
class ScriptedProgress : public UiService::Progress {
 public:
  explicit ScriptedProgress(bool cancel) : cancel_(cancel) {}
  void setProgress(double) override { started_ = true; }
  void setStatus(const std::string& text) override {
    started_ = true;
    std::lock_guard<std::mutex> lock(mutex_);
    statuses_.push_back(text);
  }
  // Stopping waits for the first report of progress or status, so a cancelled worker still gets as
  // far as that report.
  bool shouldStop() const override { return cancel_ && started_; }
  std::vector<std::string> statuses() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return statuses_;
  }

 private:
  const bool cancel_;
  std::atomic<bool> started_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> statuses_;
};

}  // namespace

// An empty path stands for dismissing the menu, so findPath is never given a path without titles.
void ScriptedUiService::answerMenu(std::vector<std::string> titles) {
  Answer answer;
  answer.menu = true;
  answer.cancel = titles.empty();
  answer.titles = std::move(titles);
  answers_.push_back(std::move(answer));
}

void ScriptedUiService::answerMenuCancel() { answerMenu({}); }

void ScriptedUiService::answerDialog(const std::string& button, std::optional<std::string> text) {
  Answer answer;
  answer.button = button;
  answer.text = std::move(text);
  answers_.push_back(std::move(answer));
}

// Takes the next answer, or nothing when the script has run out. An answer of the wrong kind is
// used up as well: the failure is noted, the question counts as cancelled, and the next question
// gets the answer after it.
std::optional<ScriptedUiService::Answer> ScriptedUiService::nextAnswer(bool wantMenu, const std::string& question) {
  if (answers_.empty()) return std::nullopt;
  Answer answer = std::move(answers_.front());
  answers_.pop_front();
  if (answer.menu != wantMenu) {
    failures_.push_back(std::string(wantMenu ? "a menu" : "a dialog") + " (" + question + ") was shown but the " +
                        "next answer is for " + (answer.menu ? "a menu" : "a dialog"));
    return Answer{wantMenu, true, {}, {}, {}};
  }
  return answer;
}

// Turns a scripted button into its index, counted from 0. For {"Replace", "Cancel"}, both "1" and
// "Cancel" give 1, while "2" notes a failure and gives -1. Labels must match exactly, and the
// first of two equal ones wins.
int ScriptedUiService::buttonIndex(const Answer& answer, const std::vector<std::string>& buttons,
                                   const std::string& question) {
  if (isNumber(answer.button)) {
    const int index = std::stoi(answer.button);
    if (index < static_cast<int>(buttons.size())) return index;
  } else {
    const auto found = std::find(buttons.begin(), buttons.end(), answer.button);
    if (found != buttons.end()) return static_cast<int>(found - buttons.begin());
  }
  failures_.push_back("\"" + question + "\" has no button " + answer.button + " (buttons: " + joined(buttons, ", ") +
                      ")");
  return -1;
}

void ScriptedUiService::shown() {
  countModalRun();
  // The hook runs before the question looks for its answer, so it can still queue the answer to
  // the question being shown.
  if (whileShown_) whileShown_();
}

std::vector<int> ScriptedUiService::showMenu(const Menu& menu) {
  Record record{"menu", "", "", {}, "cancelled", menu};
  shown();
  // The path stays empty for a cancelled menu, an exhausted script and an unknown entry alike;
  // only the last adds a failure here.
  std::vector<int> picked;
  if (const std::optional<Answer> answer = nextAnswer(true, "menu"); answer && !answer->cancel) {
    picked = findPath(menu.items, answer->titles);
    if (picked.empty()) {
      failures_.push_back("the menu shown has no entry " + joined(answer->titles, "/"));
    } else {
      record.answer = joined(answer->titles, "/");
    }
  }
  records_.push_back(std::move(record));
  return picked;
}

int ScriptedUiService::showMessageBox(const MessageBox& box) {
  shown();
  int index = -1;
  if (const std::optional<Answer> answer = nextAnswer(false, box.title); answer && !answer->cancel) {
    index = buttonIndex(*answer, box.buttons, box.title);
  }
  // -1 covers a closed box and an unknown button, and must not be used to index the buttons.
  records_.push_back({"box", box.title, box.message, box.buttons,
                      index >= 0 ? box.buttons[static_cast<size_t>(index)] : "closed", {}});
  return index;
}

UiService::TextAnswer ScriptedUiService::askText(const TextQuestion& question) {
  shown();
  std::vector<std::string> buttons;
  for (const TextButton& button : question.buttons) buttons.push_back(button.text);
  // This is what a closed question returns: result 0 and the initial text untouched.
  TextAnswer result{0, question.initialText};
  std::string described = "closed";
  if (const std::optional<Answer> answer = nextAnswer(false, question.title); answer && !answer->cancel) {
    // The text is taken before the button is looked up, so an unknown button still returns the
    // typed text, with result 0.
    if (answer->text) result.text = *answer->text;
    if (const int index = buttonIndex(*answer, buttons, question.title); index >= 0) {
      result.result = question.buttons[static_cast<size_t>(index)].result;
      described = buttons[static_cast<size_t>(index)];
    }
  }
  records_.push_back({"text", question.title, question.message, buttons, described + " " + quote(result.text), {}});
  return result;
}

int ScriptedUiService::runDialog(const Dialog& dialog) {
  shown();
  int result = 0;
  if (const std::optional<Answer> answer = nextAnswer(false, dialog.title); answer && !answer->cancel) {
    // The number is the dialog's result itself, not a button position, so it is not checked
    // against a range. A label notes a failure and leaves the result 0.
    if (isNumber(answer->button)) {
      result = std::stoi(answer->button);
    } else {
      failures_.push_back("\"" + dialog.title + "\" ends with a result number, not " + answer->button);
    }
  }
  records_.push_back({"dialog", dialog.title, "", {}, std::to_string(result), {}});
  return result;
}

bool ScriptedUiService::runWithProgress(const ProgressTask& task) {
  shown();
  // Only a press of its cancel button is for the progress window; other answers wait for the
  // questions that follow it.
  const bool cancel = !answers_.empty() && !answers_.front().menu && !task.cancelButton.empty() &&
                      (answers_.front().button == task.cancelButton || answers_.front().button == "0");
  if (cancel) answers_.pop_front();
  ScriptedProgress progress(cancel);
  // The work gets a thread of its own, but the join makes the call synchronous, so the work must
  // not wait for the calling thread.
  std::thread worker([&] { task.work(progress); });
  worker.join();
  // A cancel answer counts only if the worker reported something. Otherwise the answer is used up
  // all the same, the record says "finished" and the call returns true.
  const bool cancelled = progress.shouldStop();
  records_.push_back({"progress", task.title, "", progress.statuses(), cancelled ? "cancelled" : "finished", {}});
  return !cancelled;
}

void ScriptedUiService::placeWindow(juce::Component& window, int x, int y) {
  window.setTopLeftPosition(x, y);
  window.setVisible(true);
  // A window placed again is listed once, though each placement adds a record.
  if (std::find(windows_.begin(), windows_.end(), &window) == windows_.end()) windows_.push_back(&window);
  records_.push_back({"window", window.getName().toStdString(), "", {},
                      "at " + std::to_string(x) + "," + std::to_string(y), {}});
}

void ScriptedUiService::removeWindow(juce::Component& window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), &window), windows_.end());
  window.setVisible(false);
}

std::optional<std::string> ScriptedUiService::fileAnswer(const std::string& kind, const std::string& title,
                                                         const std::string& patterns, bool save) {
  shown();
  std::optional<std::string> path;
  // A menu answer at the front stays queued for the menu it belongs to, and files_ decides
  // instead.
  if (!answers_.empty() && !answers_.front().menu) {
    const std::optional<Answer> answer = nextAnswer(false, title);
    // Without a text the answer means cancel. Apart from "Cancel", the button's name is not
    // checked.
    if (answer && answer->text && answer->button != "Cancel") path = answer->text;
  } else {
    path = save ? files_.chooseFileToSave(title, patterns) : files_.chooseFileToOpen(title, patterns);
  }
  records_.push_back({kind, title, patterns, {}, path ? *path : "cancelled", {}});
  return path;
}

std::optional<std::string> ScriptedUiService::chooseFileToSave(const std::string& title, const std::string& patterns) {
  return fileAnswer("file-save", title, patterns, true);
}

std::optional<std::string> ScriptedUiService::chooseFileToOpen(const std::string& title, const std::string& patterns) {
  return fileAnswer("file-open", title, patterns, false);
}

bool ScriptedUiService::confirmReplace(const std::string& title, const std::string& message) {
  shown();
  bool replace = false;
  if (!answers_.empty() && !answers_.front().menu) {
    const std::optional<Answer> answer = nextAnswer(false, title);
    // Only "Replace" or "0" agrees; an unknown button notes a failure and counts as a refusal.
    replace = answer && buttonIndex(*answer, {"Replace", "Cancel"}, title) == 0;
  } else {
    replace = files_.confirmReplace(title, message);
  }
  records_.push_back({"replace", title, message, {"Replace", "Cancel"}, replace ? "Replace" : "Cancel", {}});
  return replace;
}

void ScriptedUiService::showWarning(const std::string& title, const std::string& message) {
  shown();
  // A dialog answer waiting here is taken as closing the warning, whatever its button, so it does
  // not reach the next question. files_ is told of the warning either way.
  if (!answers_.empty() && !answers_.front().menu) nextAnswer(false, title);
  files_.showWarning(title, message);
  records_.push_back({"warning", title, message, {"OK"}, "OK", {}});
}

// The result points into records_, so read it before more questions are recorded; it is null if no
// menu was shown.
const ScriptedUiService::Record* ScriptedUiService::lastMenu() const {
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (it->kind == "menu") return &*it;
  }
  return nullptr;
}

// Swapping empties the list, so each failure is handed out once.
std::vector<std::string> ScriptedUiService::takeFailures() {
  std::vector<std::string> taken;
  taken.swap(failures_);
  return taken;
}

// Gives a record as one line, such as box "Quit" ["Yes" "No"] -> Yes; empty messages and choices
// are left out. The answer is written as it stands, since askText has already quoted its text.
std::string ScriptedUiService::describe(const Record& record) {
  std::ostringstream line;
  line << record.kind;
  if (record.kind == "menu") {
    line << " at " << record.menu.target.left << "," << record.menu.target.top << " -> " << record.answer;
    return line.str();
  }
  line << " " << quote(record.title);
  if (!record.message.empty()) line << " " << quote(record.message);
  if (!record.choices.empty()) {
    std::vector<std::string> shownChoices;
    for (const std::string& choice : record.choices) shownChoices.push_back(quote(choice));
    line << " [" << joined(shownChoices, " ") << "]";
  }
  line << " -> " << record.answer;
  return line.str();
}
