/*
 * Keeps one failure per thread, either an error number or a lock wait that ran out, and words it
 * for the user on request. Each new record replaces the one before, so the reason read is that of
 * the latest failure since the last clear. The state is thread-local, so it needs no lock, and a
 * failure on another thread does not show here.
 */
#include "platform/os/DiskError.h"

#include <cerrno>
#include <cstring>

namespace {

struct Failure {
  int errorNumber = 0;
  bool busy = false;
  std::chrono::milliseconds waited{0};
};

thread_local Failure last;

// Whole seconds show without a fraction: "10 s", "0.5 s".
std::string seconds(std::chrono::milliseconds waited) {
  const long long ms = waited.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    // Adding 1000 keeps the fraction's leading zeros: 50 ms gives "1050", then "050", then "05",
    // so the text is "0.05 s".
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

}  // namespace

// An error number of 0 is stored as EIO, so that any() still reports a failure.
void DiskError::record(int errorNumber) { last = Failure{errorNumber != 0 ? errorNumber : EIO, false, {}}; }

void DiskError::recordBusy(std::chrono::milliseconds waited) { last = Failure{0, true, waited}; }

void DiskError::clear() { last = Failure{}; }

bool DiskError::any() { return last.busy || last.errorNumber != 0; }

int DiskError::lastErrorNumber() { return last.errorNumber; }

std::string DiskError::lastReason() {
  // A busy record carries error number 0, so it is tested first; otherwise it would read as no
  // failure.
  if (last.busy) return describeBusy(last.waited);
  return last.errorNumber != 0 ? describe(last.errorNumber) : std::string();
}

std::string DiskError::describe(int errorNumber) {
  switch (errorNumber) {
    case ENOSPC:
      return "no space left on the device; free some space and try again";
    case EDQUOT:
      return "the disk quota is used up; free some space and try again";
    case EROFS:
      return "the folder is on a read-only file system; use a writable data folder";
    case EACCES:
    case EPERM:
      return "permission denied: the folder is read-only for this user; make it writable and try again";
    case EFBIG:
      return "the file would be larger than the system allows; raise the file-size limit and try again";
    default:
      return std::string(std::strerror(errorNumber)) + "; check that the folder is writable and not damaged";
  }
}

std::string DiskError::describeBusy(std::chrono::milliseconds waited) {
  return "the data folder is busy: another program has held its lock for " + seconds(waited) +
         "; try again when it has finished";
}
