#pragma once
// One tagged record of a chunk file (tree cache, bank exchange file): four id characters, a
// big-endian 16-bit length and at most 512 data bytes. One buffer, reused record after record.

#include <cstddef>
#include <cstdint>
#include <string_view>

class CCPFileIO;

class CChunk {
 public:
  static constexpr std::size_t kIdSize = 4;
  static constexpr std::size_t kMaxData = 512;
  static constexpr std::size_t kLengthSize = 2;

  static constexpr int kOk = 0;
  static constexpr int kMissing = -1;
  static constexpr int kReadFailed = -2;
  static constexpr int kWriteFailed = -3;
  static constexpr int kTooLong = -6;
  static constexpr int kNotOpen = -8;

  CChunk();
  CChunk(const CChunk&) = delete;
  CChunk& operator=(const CChunk&) = delete;

  int SetID(const char* id);
  int SetDatas(const void* bytes, std::size_t length);
  int SetFile(CCPFileIO* file);
  int Write();
  int Read(const char* expectedId);
  bool IsIdCorrect() const { return m_idMatched; }
  // buffer must hold GetLength() + 1 bytes.
  int GetStringValue(char* buffer) const;
  // A decimal integer at the start of the data; out unchanged when there is none. Values
  // beyond 32 bits count as none.
  int GetIntValue(int* out) const;
  void Flush();

  uint16_t GetLength() const { return m_length; }
  // The id bytes of the record last read (valid after a Read got that far).
  std::string_view GetReadId() const {
    return {reinterpret_cast<const char*>(m_scratch), kIdSize};
  }
  const char* GetData() const { return m_data; }

 private:
  char m_id[kIdSize];
  uint16_t m_length = 0;
  unsigned char m_scratch[kMaxData] = {};
  CCPFileIO* m_file = nullptr;  // not owned
  bool m_idMatched = false;
  char m_data[kMaxData + 1] = {};  // and a terminator
};
