#pragma once
// The one way the library tells a developer what went wrong without stopping: a name skipped in a
// listing, a picture or a font the build did not embed, a message of JUCE's. A host's standard
// output and error are the host's, so the log is quiet unless the environment variable
// KORVANAV2_DIAGNOSTICS holds anything but "" or "0", or a command-line tool, whose own standard
// error it is, shows it there. Any thread may write; each message is written whole.

#include <atomic>

class DiagnosticLog {
 public:
  static constexpr const char* kVariable = "KORVANAV2_DIAGNOSTICS";

  // printf-style; the message carries its own line feed.
  static void write(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static bool shown();
  // For a command-line tool: its messages belong on its standard error.
  static void showOnStandardError(bool show);

 private:
  static std::atomic<bool> shownByProgram_;
};
