/*
 * Turns text into timed note-on and note-off messages. Each line is cut at its comment, split into
 * fields and checked by readNote, and an accepted line adds its two messages. The first refused
 * line ends the parse, and the messages of earlier lines then remain in the vector unsorted.
 */
#include "tools/vsthost/NoteFile.h"

#include <cmath>
#include <sstream>

#include "tools/common/InputFile.h"
#include "tools/common/NumberText.h"
#include "tools/common/ToolError.h"

namespace {
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr int64_t kMaxKey = 127;
constexpr int64_t kMaxVelocity = 127;
constexpr std::size_t kFieldsWithoutVelocity = 3;
constexpr std::size_t kFieldsWithVelocity = 4;

// Why one line is refused, or nothing when it holds a note.
std::string readNote(const std::string& line, const std::vector<std::string>& fields, double& start, double& end,
                     int64_t& key, int64_t& velocity) {
  if (fields.size() != kFieldsWithoutVelocity && fields.size() != kFieldsWithVelocity) {
    // The caller skips lines without a field, so both searches find a character; on a blank line
    // `first` would be npos and substr would throw.
    const auto first = line.find_first_not_of(" \t\r");
    const auto last = line.find_last_not_of(" \t\r");
    return "expected START DURATION KEY [VELOCITY], not " + ToolError::quoted(line.substr(first, last + 1 - first));
  }
  const auto startValue = NumberText::Real(fields[0]);
  const auto duration = NumberText::Real(fields[1]);
  const auto keyValue = NumberText::Integer(fields[2]);
  // With three fields this is the default, which passes the range check below, so fields[3] is
  // quoted only when it exists.
  const auto velocityValue =
      fields.size() == kFieldsWithVelocity ? NumberText::Integer(fields[3]) : NoteFile::kDefaultVelocity;
  if (!startValue || *startValue < 0.0) return "START " + ToolError::quoted(fields[0]) + " is not a number of seconds from 0";
  if (!duration || *duration <= 0.0) return "DURATION " + ToolError::quoted(fields[1]) + " is not a number of seconds above 0";
  if (!keyValue || *keyValue < 0 || *keyValue > kMaxKey) {
    return "KEY " + ToolError::quoted(fields[2]) + " is not a whole number from 0 to 127";
  }
  if (!velocityValue || *velocityValue < 1 || *velocityValue > kMaxVelocity) {
    return "VELOCITY " + ToolError::quoted(fields[3]) + " is not a whole number from 1 to 127";
  }
  start = *startValue;
  end = *startValue + *duration;
  // Two finite values can overflow when added, as 1e308 + 1e308 does.
  if (!std::isfinite(end)) return "the note ends past any time a render reaches";
  key = *keyValue;
  velocity = *velocityValue;
  return {};
}
}  // namespace

bool NoteFile::read(const std::string& path, std::vector<TimedMidi>& messages, std::string& error) {
  std::string text;
  return InputFile::Read(path, text, error) && parse(text, messages, error);
}

bool NoteFile::parse(const std::string& text, std::vector<TimedMidi>& messages, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    // Without a '#', find gives npos and substr keeps the whole line.
    const std::string note = line.substr(0, line.find('#'));
    std::istringstream words(note);
    std::vector<std::string> fields;
    for (std::string field; words >> field;) fields.push_back(field);
    if (fields.empty()) continue;
    double start = 0.0;
    double end = 0.0;
    int64_t key = 0;
    int64_t velocity = 0;
    const std::string problem = readNote(note, fields, start, end, key, velocity);
    if (!problem.empty()) {
      error = "line " + std::to_string(lineNumber) + ": " + problem;
      return false;
    }
    const auto keyByte = static_cast<uint8_t>(key);
    // "0.5 1 60" gives 90 3C 64 at 0.5 s and 80 3C 00 at 1.5 s; readNote has limited both values,
    // so the casts lose nothing.
    messages.push_back({start, {kNoteOn, keyByte, static_cast<uint8_t>(velocity)}});
    messages.push_back({end, {kNoteOff, keyByte, 0}});
  }
  // Needed even for lines in time order: a long note's release is pushed before the start of the
  // next line's note.
  sortByTime(messages);
  return true;
}
