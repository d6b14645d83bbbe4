/*
 * Logs an exception caught at the boundary, with its text when it is a standard one.
 */
#include "platform/vst/ModuleBoundary.h"

#include <cstdio>
#include <exception>

#include "platform/os/DiagnosticLog.h"

void ModuleBoundary::reportCaught(const char* call, long number) noexcept {
  char numbered[32] = "";
  if (number >= 0) std::snprintf(numbered, sizeof numbered, " %ld", number);
  try {
    // Rethrows the exception that run is handling, to sort it by type; called outside a handler,
    // it would end the process.
    throw;
  } catch (const std::exception& exception) {
    DiagnosticLog::write("korvanav2: %s%s ended in an exception, stopped at the plug-in's boundary: %s\n", call,
                         numbered, exception.what());
  } catch (...) {
    DiagnosticLog::write("korvanav2: %s%s ended in an exception of no standard type, stopped at the plug-in's "
                         "boundary\n",
                         call, numbered);
  }
}
