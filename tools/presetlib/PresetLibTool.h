#pragma once
// The commands of presetlib on one data folder (the folder that holds save/):
//   list                                   the banks, sub-banks and presets with their addresses
//   new bank NAME | new sub-bank B NAME | new preset B/S NAME
//   rename ADDRESS NAME                    ADDRESS = B, B/S or B/S/P (indices from 0)
//   delete ADDRESS
//   cache dump                             the records of the tree cache file
//   add-bank FOLDER                        installs a bank kept as FOLDER/SUB-BANK/PRESET.txt
//   install-bank FILE                      installs a bank exchange file's bank once, as a factory bank
//   export B FILE                          writes bank B as a bank exchange file
// Indices count in the library's sorted order, so they move when records come, go or are
// renamed. Exit status: 0 done, 1 failed (a folder without a library or out of reach, an input
// this user may not read too), 2 wrong usage or an input that is missing or cannot be read as one.

#include <iosfwd>
#include <string>
#include <vector>

#include "presets/BankInstaller.h"

class PresetTree;

class PresetLibTool {
 public:
  PresetLibTool(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}
  // arguments: everything after the program name.
  int run(const std::vector<std::string>& arguments);

 private:
  struct Address {
    std::vector<int> indices;  // 1 to 3 of them: bank, sub-bank, preset
  };
  static Address parseAddress(const std::string& text, std::size_t parts);
  int execute(const std::vector<std::string>& arguments);
  // The inputs of add-bank and install-bank, read whole; a usage error names what is wrong.
  static BankInstaller::Bank readBankFolder(const std::string& folder);
  static void checkExchangeFile(const std::string& file);
  // Names the data folder for the library; a folder that holds no library is refused unless
  // `create`, which starts one there.
  void openDataFolder(const std::string& folder, bool create);
  int list();
  int create(const std::string& kind, const std::vector<std::string>& rest);
  int rename(const std::string& address, const std::string& name);
  int remove(const std::string& address);
  int dumpCache();
  int addBank(const BankInstaller::Bank& bank);
  int installBank(const std::string& file);
  int exportBank(const std::string& address, const std::string& file);

  std::ostream& m_out;
  std::ostream& m_err;
};
