/*
 * Packs and unpacks one record at a time through a file object it does not own: id, length, then
 * data. SetFile has to come before Write or Read. SetID and SetDatas fill the record that Write
 * sends; Read replaces the data but leaves the id kept for writing alone, and the value getters
 * work on the data last set or read.
 */
#include "presets/CChunk.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "presets/CCPFileIO.h"
#include "presets/LeadingNumber.h"

namespace {
constexpr unsigned kBitsPerByte = 8;
constexpr unsigned kByteMask = 0xFF;
}  // namespace

CChunk::CChunk() { std::memset(m_id, 0, sizeof m_id); }

// A shorter id is padded with zero bytes, a longer one cut to four; no terminator is stored.
int CChunk::SetID(const char* id) {
  if (id == nullptr) return kMissing;
  const std::size_t length = std::min(std::strlen(id), kIdSize);
  std::memset(m_id, 0, sizeof m_id);
  std::memcpy(m_id, id, length);
  return kOk;
}

int CChunk::SetDatas(const void* bytes, std::size_t length) {
  if (bytes == nullptr) return kMissing;
  if (length > kMaxData) return kTooLong;
  std::memcpy(m_data, bytes, length);
  m_data[length] = '\0';
  m_length = static_cast<uint16_t>(length);
  return kOk;
}

int CChunk::SetFile(CCPFileIO* file) {
  if (file == nullptr) return kMissing;
  m_file = file;
  return file->GetStatus() == 0 ? kOk : kNotOpen;
}

int CChunk::Write() {
  if (m_file == nullptr) return kMissing;
  // High byte first: a length of 300 is written as 1, 44, and Read joins it again as 1 * 256 + 44.
  m_scratch[0] = static_cast<unsigned char>((m_length >> kBitsPerByte) & kByteMask);
  m_scratch[1] = static_cast<unsigned char>(m_length & kByteMask);
  if (m_file->Write(m_id, 1, kIdSize) != 0 || m_file->Write(m_scratch, 1, kLengthSize) != 0 ||
      m_file->Write(m_data, 1, m_length) != 0)
    return kWriteFailed;
  return kOk;
}

int CChunk::Read(const char* expectedId) {
  if (m_file == nullptr) return kMissing;
  if (m_file->Read(m_scratch, 1, kIdSize) <= 0) return kReadFailed;
  // A different id is no failure: the record is still read and kOk returned, so callers have to
  // ask IsIdCorrect.
  m_idMatched = expectedId != nullptr && std::strncmp(reinterpret_cast<const char*>(m_scratch),
                                                      expectedId, kIdSize) == 0;
  unsigned char* lengthBytes = m_scratch + kIdSize;
  if (m_file->Read(lengthBytes, 1, kLengthSize) <= 0) return kReadFailed;
  const std::size_t length =
      (static_cast<std::size_t>(lengthBytes[0]) << kBitsPerByte) | lengthBytes[1];
  if (length > kMaxData) return kReadFailed;
  m_length = static_cast<uint16_t>(length);
  m_data[length] = '\0';
  // The file's Read returns the item count, so asking for 0 bytes would look like a failure.
  if (length > 0 && m_file->Read(m_data, 1, length) <= 0) return kReadFailed;
  return kOk;
}

int CChunk::GetStringValue(char* buffer) const {
  if (buffer == nullptr) return kMissing;
  std::memcpy(buffer, m_data, m_length);
  buffer[m_length] = '\0';
  return kOk;
}

int CChunk::GetIntValue(int* out) const {
  if (out == nullptr) return kMissing;
  const char* first = m_data;
  const char* last = m_data + m_length;
  while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r'))) ++first;
  if (const std::optional<int> value = LeadingNumber::Int(std::string_view(first, last))) *out = *value;
  return kOk;
}

void CChunk::Flush() {
  if (m_file != nullptr) m_file->Flush();
}
