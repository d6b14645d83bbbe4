#pragma once
// Dialogs that answer from a script instead of asking a person: each question takes the next
// prepared answer (none left = cancel) and is recorded, so tests can drive import and export and
// check what the user would have been asked.

#include <deque>
#include <string>
#include <vector>

#include "platform/gui/IFileDialogs.h"

class ScriptedFileDialogs : public IFileDialogs {
 public:
  struct Question {
    std::string title;
    std::string detail;  // the patterns of a file dialog, the message of a confirmation
  };

  void answerFile(std::string path) { m_files.push_back(std::move(path)); }
  void answerCancelFile() { m_files.push_back(kCancel); }
  void answerReplace(bool replace) { m_confirmations.push_back(replace); }

  const std::vector<Question>& questions() const { return m_questions; }

  std::optional<std::string> chooseFileToSave(const std::string& title,
                                              const std::string& patterns) override;
  std::optional<std::string> chooseFileToOpen(const std::string& title,
                                              const std::string& patterns) override;
  bool confirmReplace(const std::string& title, const std::string& message) override;
  void showWarning(const std::string& title, const std::string& message) override;

 private:
  static inline const std::string kCancel = std::string(1, '\0');
  std::optional<std::string> nextFile(const std::string& title, const std::string& patterns);

  std::deque<std::string> m_files;
  std::deque<bool> m_confirmations;
  std::vector<Question> m_questions;
};
