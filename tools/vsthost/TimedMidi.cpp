/*
 * Orders messages by time, releases first among equal times, and otherwise keeps the order they
 * came in.
 */
#include "tools/vsthost/TimedMidi.h"

#include <algorithm>

namespace {
bool isRelease(const TimedMidi& message) {
  const uint8_t kind = message.bytes[0] & 0xF0;
  // In MIDI a note-on with velocity 0 is a release.
  return kind == 0x80 || (kind == 0x90 && message.bytes[2] == 0);
}
}  // namespace

void sortByTime(std::vector<TimedMidi>& messages) {
  std::stable_sort(messages.begin(), messages.end(), [](const TimedMidi& a, const TimedMidi& b) {
    if (a.seconds != b.seconds) return a.seconds < b.seconds;
    return isRelease(a) && !isRelease(b);
  });
}
