#pragma once
// Helpers for bank exchange tests: records built by hand, and the plug-in core's steps that add
// an imported bank to the tree under a name no other bank has.

#include <string>

#include "platform/gui/ScriptedFileDialogs.h"
#include "presets/CBank.h"
#include "presets/CJuceFileIO.h"
#include "presets/PresetTree.h"

inline std::string exchangeRecord(const std::string& id, const std::string& data) {
  return id + char((data.size() >> 8) & 0xFF) + char(data.size() & 0xFF) + data;
}

// Reads the exchange file at path into a new bank; on success adds it as the core does.
inline int importIntoTree(PresetTree& tree, const std::string& path,
                          ScriptedFileDialogs* dialogs = nullptr) {
  ScriptedFileDialogs silent;
  CJuceFileIO io(nullptr);
  if (io.OpenAbsolute(path.c_str(), "rb") != 0) return -1;
  auto* bank = new CBank(nullptr);
  const int result = bank->ImportBank("save", &io, dialogs != nullptr ? *dialogs : silent);
  io.Close();
  if (result != 0) {
    delete bank;
    return result;
  }
  std::lock_guard guard(PresetTree::Lock());
  const std::string name = PresetTree::UniqueName(
      bank->GetName(), [&](const char* candidate) { return tree.SearchBankName(candidate) >= 0; });
  bank->SetName(name.c_str());
  tree.AddBank(bank, false);
  tree.SetBankFileName(name.c_str(), tree.GetNbBank() - 1);
  tree.Sort();
  tree.NotifyBankList();
  return 0;
}
