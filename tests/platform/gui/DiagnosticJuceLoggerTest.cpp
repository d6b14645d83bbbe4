// What JUCE logs inside the plug-in reaches the developers' log and nothing else.
#include "platform/gui/DiagnosticJuceLogger.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/os/DiagnosticLog.h"
#include "tests/support/ScopedEnvironment.h"

namespace diagnostic_juce_logger_test {

std::string loggedByJuce(const char* message) {
  // The capture covers one message and ends when it is read, so each call returns only what its
  // own message wrote to standard error.
  testing::internal::CaptureStderr();
  juce::Logger::writeToLog(message);
  return testing::internal::GetCapturedStderr();
}

TEST(DiagnosticJuceLogger, JucesMessagesGoToTheDevelopersLog) {
  const ScopedEnvironment quiet(DiagnosticLog::kVariable, nullptr);
  DiagnosticJuceLogger::install();
  // Installed twice on purpose: the message must still be written once.
  DiagnosticJuceLogger::install();
  EXPECT_EQ(loggedByJuce("Illegal absolute path: x"), "") << "quiet in a host";
  DiagnosticLog::showOnStandardError(true);
  EXPECT_EQ(loggedByJuce("Illegal absolute path: x"), "Illegal absolute path: x\n") << "once, however often installed";
  // The setting is not tied to an object here, so it is switched off again for the tests that
  // follow.
  DiagnosticLog::showOnStandardError(false);
}

}  // namespace diagnostic_juce_logger_test
