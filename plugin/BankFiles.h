#pragma once
// The bank exchange files of a folder, as the autoload and the shipped banks list them when an
// instance starts: every entry whose name ends in the bank extension and is not a folder, in byte
// order, so that banks land the same way on every machine. What the plug-in leaves out is named in
// the developers' log, each once a process, since every instance of a host lists the folders again.

#include <filesystem>
#include <string>
#include <vector>

class BankFiles {
 public:
  // `what` begins each line of the log ("autoload"). A missing folder lists nothing; a folder that
  // cannot be read and a name that is not valid UTF-8 (which the file layer cannot open safely) are
  // named with the reason.
  static std::vector<std::filesystem::path> list(const std::filesystem::path& folder, const std::string& extension,
                                                 const char* what);
  // "<what>: skipped <file>: <reason>", unless this process wrote that line already.
  static void skipped(const char* what, const std::filesystem::path& file, const std::string& reason);
};
