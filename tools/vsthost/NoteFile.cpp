#include "tools/vsthost/NoteFile.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr int kMaxKey = 127;
constexpr int kMaxVelocity = 127;
}  // namespace

bool NoteFile::read(const std::string& path, std::vector<TimedMidi>& messages, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  return parse(text.str(), messages, error);
}

bool NoteFile::parse(const std::string& text, std::vector<TimedMidi>& messages, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    double start = 0.0;
    double duration = 0.0;
    int key = 0;
    if (!(fields >> start)) continue;
    int velocity = kDefaultVelocity;
    if (!(fields >> duration >> key)) {
      error = "line " + std::to_string(lineNumber) + ": expected START DURATION KEY [VELOCITY]";
      return false;
    }
    fields >> velocity;
    if (!std::isfinite(start) || !std::isfinite(duration) || start < 0.0 || duration <= 0.0 || key < 0 ||
        key > kMaxKey || velocity < 1 || velocity > kMaxVelocity) {
      error = "line " + std::to_string(lineNumber) + ": value out of range";
      return false;
    }
    const auto keyByte = static_cast<uint8_t>(key);
    messages.push_back({start, {kNoteOn, keyByte, static_cast<uint8_t>(velocity)}});
    messages.push_back({start + duration, {kNoteOff, keyByte, 0}});
  }
  sortByTime(messages);
  return true;
}
