#pragma once
// A MIDI message of up to three bytes at a time in seconds, as read from a notes file or a
// standard MIDI file, before it is placed on a sample frame.

#include <array>
#include <cstdint>
#include <vector>

struct TimedMidi {
  double seconds;
  std::array<uint8_t, 3> bytes;
};

// Sorted by time; at equal times releases come first, so a key struck again right where its
// previous note ends is not cut by that note's release.
void sortByTime(std::vector<TimedMidi>& messages);
