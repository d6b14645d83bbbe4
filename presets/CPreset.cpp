/*
 * Keeps a preset's parameters and attributes as two owned lists that only grow, read by index with
 * null for an index out of range. An attribute arrives as one key=value text, is checked whole,
 * and is stored only if its key is new.
 */
#include "presets/CPreset.h"

#include <cstring>
#include <memory>
#include <string_view>

void CPreset::AddParam(CParam* param) {
  // Owned before the list grows, which may throw.
  std::unique_ptr<CParam> owned(param);
  if (owned != nullptr) m_params.push_back(std::move(owned));
}

CParam* CPreset::GetParamAt(int i) const {
  return (i >= 0 && i < GetNbParams()) ? m_params[static_cast<std::size_t>(i)].get() : nullptr;
}

CAttribut* CPreset::GetAttributAt(int i) const {
  return (i >= 0 && i < GetNbAttributs()) ? m_attributes[static_cast<std::size_t>(i)].get()
                                          : nullptr;
}

bool CPreset::IsAttrExisting(const char* key) const {
  if (key == nullptr) return false;
  for (const auto& attribute : m_attributes)
    if (attribute->GetAttr() != nullptr && std::strcmp(attribute->GetAttr(), key) == 0) return true;
  return false;
}

int CPreset::ConsiderAttribut(const char* text) {
  if (text == nullptr) return -1;
  const std::string_view whole(text);
  const std::size_t equals = whole.find('=');
  if (equals == std::string_view::npos) return -1;
  // Only the first '=' splits, so "k=a=b" gives key k and value a=b.
  const std::string key(whole.substr(0, equals));
  const std::string value(whole.substr(equals + 1));
  if (key.size() > kMaxAttributeText || value.size() > kMaxAttributeText) return -1;
  // A repeated key counts as success: after "a=1", "a=2" returns 0 and leaves 1.
  if (IsAttrExisting(key.c_str())) return 0;
  auto attribute = std::make_unique<CAttribut>();
  attribute->SetAttr(key.c_str());
  attribute->SetValue(value.c_str());
  m_attributes.push_back(std::move(attribute));
  return 0;
}
