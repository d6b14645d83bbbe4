/*
 * Formats printf-style messages to standard error, but only while the program's own flag or the
 * environment variable asks for them.
 */
#include "platform/os/DiagnosticLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::atomic<bool> DiagnosticLog::shownByProgram_{false};

bool DiagnosticLog::shown() {
  if (shownByProgram_.load()) return true;
  const char* value = std::getenv(kVariable);
  // The exact text "0" keeps it quiet; "00" or "false" turns the log on.
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

void DiagnosticLog::showOnStandardError(bool show) { shownByProgram_.store(show); }

void DiagnosticLog::write(const char* format, ...) {
  if (!shown()) return;
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
}
