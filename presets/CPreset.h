#pragma once
// One preset of the library: its name, the number of its folder, its place in the real tree
// (its origin, refreshed with the "All" bank), its attributes and, for bank exchange, its
// parameters.

#include <memory>
#include <string>
#include <vector>

#include "presets/CAttribut.h"
#include "presets/CParam.h"

class CPreset {
 public:
  static constexpr std::size_t kMaxAttributeText = 127;

  int SetName(const char* name) {
    m_name = name ? name : "";
    return 0;
  }
  const char* GetName() const { return m_name.c_str(); }

  void AddParam(CParam* param);  // takes ownership
  int GetNbParams() const { return static_cast<int>(m_params.size()); }
  CParam* GetParamAt(int i) const;

  int GetNbAttributs() const { return static_cast<int>(m_attributes.size()); }
  CAttribut* GetAttributAt(int i) const;
  bool IsAttrExisting(const char* key) const;
  // Adds key=value (split at the first '='); the first value of a key is kept. -1 when text
  // holds no '=' or key or value exceed 127 characters.
  int ConsiderAttribut(const char* text);

  int fileIndex = -1;
  int bankIndex = -1;
  int subBankIndex = -1;
  int presetIndex = -1;

 private:
  std::vector<std::unique_ptr<CParam>> m_params;
  std::vector<std::unique_ptr<CAttribut>> m_attributes;
  std::string m_name = "Preset?";
};
