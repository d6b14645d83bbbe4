#pragma once
// JUCE's own messages (a path it cannot make sense of, a thread it had to stop by force, the
// preferences store's failed save) go to the developers' log (DiagnosticLog) instead of the host's
// standard error, where JUCE writes them when it has no logger.

#include <juce_core/juce_core.h>

class DiagnosticJuceLogger : public juce::Logger {
 public:
  // Makes it JUCE's logger for the rest of the process; calls after the first do nothing.
  static void install();

  ~DiagnosticJuceLogger() override;

 protected:
  void logMessage(const juce::String& message) override;
};
