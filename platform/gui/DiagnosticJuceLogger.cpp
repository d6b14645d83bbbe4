#include "platform/gui/DiagnosticJuceLogger.h"

#include "platform/os/DiagnosticLog.h"

void DiagnosticJuceLogger::install() {
  static DiagnosticJuceLogger logger;
  static const bool installed = [] {
    juce::Logger::setCurrentLogger(&logger);
    return true;
  }();
  (void)installed;
}

// JUCE keeps a plain pointer: the logger leaves it as the process ends.
DiagnosticJuceLogger::~DiagnosticJuceLogger() {
  if (juce::Logger::getCurrentLogger() == this) juce::Logger::setCurrentLogger(nullptr);
}

void DiagnosticJuceLogger::logMessage(const juce::String& message) {
  DiagnosticLog::write("%s\n", message.toRawUTF8());
}
