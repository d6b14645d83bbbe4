// The developers' log is quiet in a host unless its variable asks for it, and a tool can show it on
// its own standard error.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/DiagnosticLog.h"
#include "tests/support/ScopedEnvironment.h"

namespace diagnostic_log_test {

// What one message written now puts on standard error.
std::string written() {
  testing::internal::CaptureStderr();
  DiagnosticLog::write("korvanav2: picture %s not found\n", "bmp00042.png");
  return testing::internal::GetCapturedStderr();
}

TEST(DiagnosticLog, IsQuietUnlessTheVariableOrTheProgramShowsIt) {
  const std::string message = "korvanav2: picture bmp00042.png not found\n";
  struct Case {
    const char* variable;  // nullptr: not set
    bool shownByProgram;
    bool shown;
  };
  const Case cases[] = {
      {nullptr, false, false}, {"", false, false},   {"0", false, false}, {"1", false, true},
      {"yes", false, true},    {nullptr, true, true}, {"0", true, true},
  };
  const ScopedEnvironment variable(DiagnosticLog::kVariable, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable != nullptr ? c.variable : "(unset)") + (c.shownByProgram ? ", shown" : ""));
    variable.set(c.variable);
    DiagnosticLog::showOnStandardError(c.shownByProgram);
    EXPECT_EQ(DiagnosticLog::shown(), c.shown);
    EXPECT_EQ(written(), c.shown ? message : "");
  }
  DiagnosticLog::showOnStandardError(false);
}

}  // namespace diagnostic_log_test
