#pragma once
// Notes for a render, one per line: START DURATION KEY [VELOCITY] (seconds from 0, a duration
// above 0, MIDI key 0..127, velocity 1..127, default 100). '#' starts a comment; blank lines are
// skipped; any other line that is not a note is refused with its number.

#include <string>
#include <vector>

#include "tools/vsthost/TimedMidi.h"

class NoteFile {
 public:
  static constexpr int kDefaultVelocity = 100;

  // The note-on and note-off messages of the notes on channel 1; false with a message naming the
  // line when a line cannot be read, or the path when it is not a regular file.
  static bool read(const std::string& path, std::vector<TimedMidi>& messages, std::string& error);
  static bool parse(const std::string& text, std::vector<TimedMidi>& messages, std::string& error);
};
