#pragma once
// One parameter of a preset carried through a bank exchange file: an id token and a value token.

#include <cstddef>
#include <string>

class CParam {
 public:
  static constexpr std::size_t kMaxLength = 255;

  // -1 and no change when text is absent or longer than 255 characters.
  int SetID(const char* text) { return assign(m_id, text); }
  int SetValue(const char* text) { return assign(m_value, text); }
  const char* GetID() const { return m_id.c_str(); }
  const char* GetValue() const { return m_value.c_str(); }

 private:
  static int assign(std::string& field, const char* text);

  std::string m_id;
  std::string m_value;
};
