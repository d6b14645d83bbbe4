#pragma once
// The commands of presetlib on one data folder:
//   list                                   the banks, sub-banks and presets with their folders
//   new bank NAME | new sub-bank B NAME | new preset B/S NAME
//   rename ADDRESS NAME                    ADDRESS = B, B/S or B/S/P (indices from 0)
//   delete ADDRESS
//   cache dump                             the records of the tree cache file
//   add-bank FOLDER                        installs a bank kept as FOLDER/SUB-BANK/PRESET.txt

#include <iosfwd>
#include <string>
#include <vector>

class PresetLibTool {
 public:
  static constexpr int kOk = 0;
  static constexpr int kFailure = 1;
  static constexpr int kUsage = 2;

  PresetLibTool(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}
  // arguments: everything after the program name.
  int run(const std::vector<std::string>& arguments);

 private:
  struct Address {
    std::vector<int> indices;  // 1 to 3 of them: bank, sub-bank, preset
  };
  static bool parseAddress(const std::string& text, Address& address);
  int usage();
  int busy();
  int list();
  int create(const std::string& kind, const std::vector<std::string>& rest);
  int rename(const std::string& address, const std::string& name);
  int remove(const std::string& address);
  int dumpCache();
  int addBank(const std::string& folder);

  std::ostream& m_out;
  std::ostream& m_err;
};
