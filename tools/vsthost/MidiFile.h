#pragma once
// Standard MIDI files of type 0 and 1 with ticks per quarter note: every channel message of
// every track, timed in seconds through the file's tempo map (120 beats per minute until the
// first tempo event). System-exclusive and meta events other than tempo are skipped.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vsthost/TimedMidi.h"

class MidiFile {
 public:
  static bool read(const std::string& path, std::vector<TimedMidi>& messages, std::string& error);
  static bool parse(const std::vector<uint8_t>& bytes, std::vector<TimedMidi>& messages, std::string& error);
};
