/*
 * Turns the bytes of a standard MIDI file into channel messages stamped in seconds. parse checks
 * the header and hands each track chunk to readTrack, which collects messages and tempo changes,
 * still timed in ticks, in one shared list. Ticks become seconds only after the tracks are merged,
 * because a tempo change in one track also governs the others.
 */
#include "tools/vsthost/MidiFile.h"

#include <algorithm>

#include "tools/common/InputFile.h"

namespace {

// The tempo in force until a tempo event says otherwise: half a second per quarter note, or 120
// beats a minute.
constexpr double kDefaultMicrosecondsPerQuarter = 500000.0;
constexpr double kMicrosecondsPerSecond = 1e6;
constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kSysExContinuation = 0xF7;
constexpr uint16_t kSmpteDivisionBit = 0x8000;
constexpr std::size_t kHeaderLength = 6;

// Tempo changes and messages share one type so that a single sort puts them in order. isTempo
// tells which of the last two fields counts.
struct TickEvent {
  uint64_t tick;
  bool isTempo;
  double microsecondsPerQuarter;
  std::array<uint8_t, 3> bytes;
};

// A cursor over one track's bytes whose reads answer false at the end. The range must lie inside
// the vector, because only end_ is checked.
class Reader {
 public:
  Reader(const std::vector<uint8_t>& bytes, std::size_t begin, std::size_t end)
      : bytes_(bytes), position_(begin), end_(end) {}
  bool atEnd() const { return position_ >= end_; }
  bool byte(uint8_t& value) {
    if (atEnd()) return false;
    value = bytes_[position_++];
    return true;
  }
  bool peek(uint8_t& value) const {
    if (atEnd()) return false;
    value = bytes_[position_];
    return true;
  }
  // Each byte gives 7 bits, highest first, and a set top bit means another follows: 0x81 0x48 is 1
  // * 128 + 72 = 200. A number that has not ended after four bytes is refused.
  bool variableLength(uint64_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b = 0;
      if (!byte(b)) return false;
      value = (value << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  bool skip(uint64_t count) {
    // Compares with what is left instead of adding to the position, so a huge length cannot wrap
    // round.
    if (count > end_ - position_) return false;
    position_ += static_cast<std::size_t>(count);
    return true;
  }
  std::size_t position() const { return position_; }

 private:
  const std::vector<uint8_t>& bytes_;
  std::size_t position_;
  std::size_t end_;
};

uint32_t bigEndian(const std::vector<uint8_t>& bytes, std::size_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// Program change and channel pressure carry one data byte, the other channel messages two. The
// mask drops the channel, so 0xC5 counts as 0xC0.
int dataBytesOf(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

bool readTrack(Reader& reader, std::vector<TickEvent>& events, std::string& error) {
  uint64_t tick = 0;
  uint8_t runningStatus = 0;
  while (!reader.atEnd()) {
    uint64_t delta = 0;
    uint8_t status = 0;
    // Only peeked at, because under running status this byte is already the first data byte and
    // must stay unread. A track that runs out here ends quietly, keeping the events read so far.
    if (!reader.variableLength(delta) || !reader.peek(status)) break;
    tick += delta;
    if (status & 0x80) {
      reader.byte(status);
    } else if (runningStatus != 0) {
      status = runningStatus;
    } else {
      error = "data byte without status";
      return false;
    }
    if (status == kMetaEvent) {
      uint8_t type = 0;
      uint64_t length = 0;
      if (!reader.byte(type) || !reader.variableLength(length)) break;
      if (type == kMetaTempo && length == 3) {
        uint8_t b[3] = {0, 0, 0};
        if (!reader.byte(b[0]) || !reader.byte(b[1]) || !reader.byte(b[2])) break;
        const double microseconds = (b[0] << 16) | (b[1] << 8) | b[2];
        // A tempo of zero is dropped, since it would stop time for the ticks after it. The bytes
        // 07 A1 20 give 500000.
        if (microseconds > 0) events.push_back({tick, true, microseconds, {}});
      } else if (!reader.skip(length)) {
        break;
      }
      continue;
    }
    if (status == kSysEx || status == kSysExContinuation) {
      uint64_t length = 0;
      if (!reader.variableLength(length) || !reader.skip(length)) break;
      continue;
    }
    if (status >= kSysEx) continue;  // system common and real-time messages carry no note
    runningStatus = status;
    // The third byte stays 0 for messages with a single data byte.
    TickEvent event{tick, false, 0.0, {status, 0, 0}};
    for (int i = 1; i <= dataBytesOf(status); ++i) {
      if (!reader.byte(event.bytes[static_cast<std::size_t>(i)])) {
        error = "track ends inside a message";
        return false;
      }
    }
    events.push_back(event);
  }
  return true;
}

}  // namespace

bool MidiFile::read(const std::string& path, std::vector<TimedMidi>& messages, std::string& error) {
  std::string content;
  return InputFile::Read(path, content, error) && parse({content.begin(), content.end()}, messages, error);
}

bool MidiFile::parse(const std::vector<uint8_t>& bytes, std::vector<TimedMidi>& messages, std::string& error) {
  const auto chunkIs = [&](std::size_t at, const char* id) {
    return at + 8 <= bytes.size() && std::equal(id, id + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
  };
  // The order matters: the length field is read only once chunkIs has found 8 bytes, and the last
  // test covers the fields read at 8 and 12.
  if (!chunkIs(0, "MThd") || bigEndian(bytes, 4, 4) < kHeaderLength || bytes.size() < 8 + kHeaderLength) {
    error = "not a standard MIDI file";
    return false;
  }
  const uint32_t format = bigEndian(bytes, 8, 2);
  const uint32_t division = bigEndian(bytes, 12, 2);
  if (format > 1) {
    error = "MIDI file type " + std::to_string(format) + " is not supported";
    return false;
  }
  // The sum below needs ticks per quarter note, and it divides by this number, so zero is refused
  // as well.
  if ((division & kSmpteDivisionBit) != 0 || division == 0) {
    error = "time code divisions are not supported";
    return false;
  }
  std::vector<TickEvent> events;
  // Uses the header's own length, so a header longer than 6 bytes is stepped over whole.
  std::size_t at = 8 + bigEndian(bytes, 4, 4);
  while (at + 8 <= bytes.size()) {
    const std::size_t length = bigEndian(bytes, at + 4, 4);
    const std::size_t begin = at + 8;
    // A last chunk that claims more bytes than the file holds is read up to the file's end.
    const std::size_t end = std::min(bytes.size(), begin + length);
    if (chunkIs(at, "MTrk")) {
      Reader reader(bytes, begin, end);
      if (!readTrack(reader, events, error)) return false;
    }
    // Chunks of other kinds are passed over, and at grows by at least 8 each time, so the loop
    // ends.
    at = end;
  }
  // Tracks are merged; at equal ticks the earlier track and the earlier message go first.
  std::stable_sort(events.begin(), events.end(), [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
  double seconds = 0.0;
  uint64_t lastTick = 0;
  double microsecondsPerQuarter = kDefaultMicrosecondsPerQuarter;
  for (const TickEvent& event : events) {
    // Each gap is counted at the tempo in force before this event. With 480 ticks a quarter and
    // 500000 microseconds, 960 ticks add 1 second.
    seconds += static_cast<double>(event.tick - lastTick) * microsecondsPerQuarter /
               (static_cast<double>(division) * kMicrosecondsPerSecond);
    lastTick = event.tick;
    if (event.isTempo) {
      microsecondsPerQuarter = event.microsecondsPerQuarter;
    } else {
      messages.push_back({seconds, event.bytes});
    }
  }
  // Messages are appended to what the caller's list already held, so the whole list may be out of
  // order here even though this file's own times never fall.
  sortByTime(messages);
  return true;
}
