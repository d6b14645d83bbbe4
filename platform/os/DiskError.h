#pragma once
// Why the last disk step of this thread failed, kept for the message that reports the failure. A
// change of the library passes through layers that answer with codes of their own (the file
// layer's, the tree's, a bool), and the system's reason (a full disk, a read-only folder) would be
// lost on the way up. Every step that fails records its reason here; a caller clears the record
// before an operation whose failure it will report, and reads it afterwards on the same thread.

#include <chrono>
#include <string>

class DiskError {
 public:
  // The error number of the call that failed (errno).
  static void record(int errorNumber);
  // The data folder's lock did not come within `waited`.
  static void recordBusy(std::chrono::milliseconds waited);
  static void clear();
  // Whether a failure was recorded since the last clear.
  static bool any();
  // The recorded failure's error number; 0 for none or for a lock that did not come.
  static int lastErrorNumber();

  // The recorded reason in words, and what to do about it ("no space left on the device; free
  // some space and try again"); empty for none.
  static std::string lastReason();
  // The reason of one error number, and what to do about it.
  static std::string describe(int errorNumber);
  // The reason of a lock that did not come within `waited`, and what to do about it.
  static std::string describeBusy(std::chrono::milliseconds waited);
};
