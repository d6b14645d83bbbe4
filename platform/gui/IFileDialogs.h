#pragma once
// The modal questions and warnings that bank import and export put to the user. The file layer asks
// through this interface so that the same code runs with native dialogs and under tests.

#include <optional>
#include <string>

class IFileDialogs {
 public:
  virtual ~IFileDialogs() = default;
  // A file to save to; nothing when cancelled. patterns: e.g. "*.korbank2".
  virtual std::optional<std::string> chooseFileToSave(const std::string& title,
                                                      const std::string& patterns) = 0;
  // A file to open; nothing when cancelled. patterns: ';'-separated, e.g. "*.a;*.b".
  virtual std::optional<std::string> chooseFileToOpen(const std::string& title,
                                                      const std::string& patterns) = 0;
  // Whether an existing file may be replaced.
  virtual bool confirmReplace(const std::string& title, const std::string& message) = 0;
  // A warning with one button.
  virtual void showWarning(const std::string& title, const std::string& message) = 0;
};
