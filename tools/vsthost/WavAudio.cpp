#include "tools/vsthost/WavAudio.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kFloatBits = 32;
constexpr std::size_t kFormatChunkMinimum = 16;
// A float format chunk carries an empty extension (its size word, 0).
constexpr uint32_t kFloatFormatChunkSize = 18;
constexpr std::size_t kExtensibleFormatOffset = 24;

void put16(std::ofstream& out, uint16_t value) {
  const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  out.write(bytes, 2);
}

void put32(std::ofstream& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.put(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t get(const std::vector<uint8_t>& bytes, std::size_t at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

float sampleAt(const std::vector<uint8_t>& bytes, std::size_t at, uint16_t format, uint32_t bits) {
  if (format == kFormatFloat && bits == kFloatBits) {
    float value = 0.0f;
    std::memcpy(&value, &bytes[at], sizeof value);
    return value;
  }
  const int byteCount = static_cast<int>(bits / 8);
  const uint32_t raw = get(bytes, at, byteCount);
  const int shift = 32 - static_cast<int>(bits);
  const auto value = static_cast<int32_t>(raw << shift);
  return static_cast<float>(value) / 2147483648.0f;
}

}  // namespace

bool writeWav(const std::string& path, const WavAudio& audio, std::string& error) {
  std::ofstream out(path, std::ios::binary);
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  const auto channels = static_cast<uint16_t>(audio.channels.size());
  const auto frames = static_cast<uint32_t>(audio.frameCount());
  const uint32_t blockAlign = channels * sizeof(float);
  const uint32_t dataBytes = frames * blockAlign;
  out.write("RIFF", 4);
  put32(out, 4 + 8 + kFloatFormatChunkSize + 8 + dataBytes);
  out.write("WAVEfmt ", 8);
  put32(out, kFloatFormatChunkSize);
  put16(out, kFormatFloat);
  put16(out, channels);
  put32(out, static_cast<uint32_t>(audio.sampleRate));
  put32(out, static_cast<uint32_t>(audio.sampleRate) * blockAlign);
  put16(out, static_cast<uint16_t>(blockAlign));
  put16(out, kFloatBits);
  put16(out, 0);
  out.write("data", 4);
  put32(out, dataBytes);
  for (uint32_t frame = 0; frame < frames; ++frame) {
    for (const auto& channel : audio.channels) {
      out.write(reinterpret_cast<const char*>(&channel[frame]), sizeof(float));
    }
  }
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool readWav(const std::string& path, WavAudio& audio, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(&bytes[8], "WAVE", 4) != 0) {
    error = path + " is not a WAV file";
    return false;
  }
  uint16_t format = 0;
  uint16_t channels = 0;
  uint32_t bits = 0;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::size_t length = get(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    if (length > bytes.size() - body) break;
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && length >= kFormatChunkMinimum) {
      format = static_cast<uint16_t>(get(bytes, body, 2));
      channels = static_cast<uint16_t>(get(bytes, body + 2, 2));
      audio.sampleRate = static_cast<int>(get(bytes, body + 4, 4));
      bits = get(bytes, body + 14, 2);
      if (format == kFormatExtensible && length >= kExtensibleFormatOffset + 2) {
        format = static_cast<uint16_t>(get(bytes, body + kExtensibleFormatOffset, 2));
      }
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      const bool supported = channels > 0 && ((format == kFormatFloat && bits == kFloatBits) ||
                                              (format == kFormatPcm && (bits == 16 || bits == 24 || bits == 32)));
      if (!supported) {
        error = path + ": unsupported sample format";
        return false;
      }
      const std::size_t frameBytes = channels * (bits / 8);
      const std::size_t frames = length / frameBytes;
      audio.channels.assign(channels, std::vector<float>(frames));
      for (std::size_t frame = 0; frame < frames; ++frame) {
        for (std::size_t c = 0; c < channels; ++c) {
          audio.channels[c][frame] = sampleAt(bytes, body + frame * frameBytes + c * (bits / 8), format, bits);
        }
      }
      return true;
    }
    at = body + length + (length & 1);
  }
  error = path + ": no audio data";
  return false;
}
