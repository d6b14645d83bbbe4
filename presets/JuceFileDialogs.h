#pragma once
// The native modal dialogs of bank import and export. They open in the user's home folder and
// run on the GUI thread with JUCE's message loop started; given an owner, they open centred over it.

#include "presets/IFileDialogs.h"

namespace juce {
class Component;
}

class JuceFileDialogs : public IFileDialogs {
 public:
  explicit JuceFileDialogs(juce::Component* owner = nullptr) : owner_(owner) {}
  // The process-wide instance the file objects use when given no dialogs of their own.
  static JuceFileDialogs& shared();

  std::optional<std::string> chooseFileToSave(const std::string& title,
                                              const std::string& patterns) override;
  std::optional<std::string> chooseFileToOpen(const std::string& title,
                                              const std::string& patterns) override;
  bool confirmReplace(const std::string& title, const std::string& message) override;
  void showWarning(const std::string& title, const std::string& message) override;

 private:
  juce::Component* owner_;
};
