/*
 * Answers file dialogs and confirmations from two separate queues, so the order between a path and
 * a confirmation does not matter, only the order within each. Questions are logged before an
 * answer is looked up, which records those that find their queue empty too.
 */
#include "platform/gui/ScriptedFileDialogs.h"

std::optional<std::string> ScriptedFileDialogs::nextFile(const std::string& title,
                                                         const std::string& patterns) {
  m_questions.push_back({title, patterns});
  if (m_files.empty()) return std::nullopt;
  std::string answer = std::move(m_files.front());
  m_files.pop_front();
  // The cancel marker is a lone NUL character, which no real path can be.
  if (answer == kCancel) return std::nullopt;
  return answer;
}

std::optional<std::string> ScriptedFileDialogs::chooseFileToSave(const std::string& title,
                                                                 const std::string& patterns) {
  return nextFile(title, patterns);
}

std::optional<std::string> ScriptedFileDialogs::chooseFileToOpen(const std::string& title,
                                                                 const std::string& patterns) {
  return nextFile(title, patterns);
}

bool ScriptedFileDialogs::confirmReplace(const std::string& title, const std::string& message) {
  m_questions.push_back({title, message});
  if (m_confirmations.empty()) return false;
  const bool answer = m_confirmations.front();
  m_confirmations.pop_front();
  return answer;
}

// A warning is only logged and uses up no answer.
void ScriptedFileDialogs::showWarning(const std::string& title, const std::string& message) {
  m_questions.push_back({title, message});
}
