#pragma once
// One key=value attribute of a preset, from an "@ATTR" line of its parameter file.

#include <optional>
#include <string>

class CAttribut {
 public:
  const char* GetAttr() const { return m_attr ? m_attr->c_str() : nullptr; }
  const char* GetValue() const { return m_value ? m_value->c_str() : nullptr; }
  void SetAttr(const char* text) { m_attr = text ? std::optional<std::string>(text) : std::nullopt; }
  void SetValue(const char* text) {
    m_value = text ? std::optional<std::string>(text) : std::nullopt;
  }

 private:
  std::optional<std::string> m_attr;
  std::optional<std::string> m_value;
};
