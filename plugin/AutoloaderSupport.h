#pragma once
// The bank autoload: every bank exchange file of the autoload folder whose bank the preset tree
// does not know yet is imported when an instance is constructed. A bank is known by the name
// written inside its file, not by the file's name, so that a file is imported once however it is
// named. A file that cannot be imported is named in the developers' log with the reason, and so is
// an autoload folder that cannot be read; neither stops the instance.

#include <filesystem>
#include <string>

class CCPFileIO;
class PluginSpecific;

class IAutoloaderSupport {
 public:
  static constexpr const char* kAutoloadFolder = "autoload";

  virtual ~IAutoloaderSupport() = default;
  virtual bool SearchBankName(const char* name) = 0;
  virtual bool ImportBank(CCPFileIO* file) = 0;
  virtual std::string getAutoLoadPath() = 0;
  virtual PluginSpecific* getPluginSpecific() = 0;

  // Callers serialise it between instances (the autoload lock).
  void loadNewBanksIfNeeded();

 private:
  // Imports the file's bank when the tree does not know it; why it could not, else empty.
  std::string importIfNew(const std::filesystem::path& file);
  // The bank name inside an exchange file; empty, with `problem` saying why, when the file cannot
  // be read as one. A file read before by an instance of this process, unchanged since, is not
  // read again.
  std::string bankNameInside(const std::filesystem::path& file, std::string& problem);
  std::string readBankName(const std::filesystem::path& file, std::string& problem);
};
