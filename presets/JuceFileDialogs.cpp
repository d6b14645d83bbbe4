/*
 * Shows JUCE's native file choosers and alert boxes for library files and hands the chosen path
 * back as text. A cancelled dialog and an empty result both come back as no path.
 */
#include "presets/JuceFileDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

juce::File homeFolder() { return juce::File::getSpecialLocation(juce::File::userHomeDirectory); }

std::optional<std::string> chosenPath(const juce::FileChooser& chooser) {
  const juce::File result = chooser.getResult();
  // A default-constructed File is JUCE's empty result, so it must not pass on as an empty path.
  if (result == juce::File()) return std::nullopt;
  return result.getFullPathName().toStdString();
}

}  // namespace

JuceFileDialogs& JuceFileDialogs::shared() {
  // Built on the first call with a null owner, so its dialogs have no parent component.
  static JuceFileDialogs dialogs;
  return dialogs;
}

std::optional<std::string> JuceFileDialogs::chooseFileToSave(const std::string& title,
                                                             const std::string& patterns) {
  juce::FileChooser chooser(title, homeFolder(), patterns, true, false, owner_);
  // False turns off the chooser's own overwrite warning; the question is left to confirmReplace,
  // or the user could be asked twice.
  if (!chooser.browseForFileToSave(false)) return std::nullopt;
  return chosenPath(chooser);
}

std::optional<std::string> JuceFileDialogs::chooseFileToOpen(const std::string& title,
                                                             const std::string& patterns) {
  juce::FileChooser chooser(title, homeFolder(), patterns, true, false, owner_);
  if (!chooser.browseForFileToOpen()) return std::nullopt;
  return chosenPath(chooser);
}

bool JuceFileDialogs::confirmReplace(const std::string& title, const std::string& message) {
  return juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, title, message,
                                            "Replace", "Cancel", owner_);
}

void JuceFileDialogs::showWarning(const std::string& title, const std::string& message) {
  juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, title, message, {}, owner_);
}
