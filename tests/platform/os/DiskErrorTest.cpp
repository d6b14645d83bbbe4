// The reasons a failed disk step gives for the messages that report it.
#include "platform/os/DiskError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace disk_error_test {

TEST(DiskErrorTest, ReasonsNameTheCauseAndWhatToDo) {
  struct Case {
    int errorNumber;
    const char* words;
  };
  // The words are fragments looked for inside the whole reason, so a reason may say more around
  // them.
  const Case cases[] = {{ENOSPC, "no space left on the device; free some space"},
                        {EROFS, "read-only file system"},
                        {EACCES, "read-only for this user; make it writable"},
                        {EFBIG, "larger than the system allows"},
                        {EIO, "Input/output error; check that the folder is writable"}};
  for (const Case& c : cases) {
    DiskError::record(c.errorNumber);
    EXPECT_TRUE(DiskError::any());
    EXPECT_NE(DiskError::lastReason().find(c.words), std::string::npos) << DiskError::lastReason();
  }
  // A busy lock is a failure without an error number: recording it replaces the EIO left by the
  // loop's last round, and lastErrorNumber() then gives 0. The 10000 ms wait reads as 10 s, with
  // no decimals.
  DiskError::recordBusy(std::chrono::milliseconds(10000));
  EXPECT_EQ(DiskError::lastErrorNumber(), 0);
  EXPECT_EQ(DiskError::lastReason(),
            "the data folder is busy: another program has held its lock for 10 s; try again when it has finished");
  // A wait that is not a whole number of seconds keeps its fraction: 250 ms reads as 0.25 s.
  EXPECT_NE(DiskError::describeBusy(std::chrono::milliseconds(250)).find("for 0.25 s;"), std::string::npos);
  DiskError::clear();
  EXPECT_FALSE(DiskError::any());
  EXPECT_EQ(DiskError::lastReason(), "");
}

}  // namespace disk_error_test
