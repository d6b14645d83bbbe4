#pragma once
// Banks leaving and entering the shared preset tree as bank exchange files: the current bank,
// sub-bank or preset exported into a file the editor opened, a file imported as a new bank under
// a free name, and the same import serving the autoload folder.

#include <string>

#include "plugin/AutoloaderSupport.h"

class CCPFileIO;
class IFileDialogs;
class PluginSpecific;
class PresetNavigation;
class PresetTree;

class BankTransfer : public IAutoloaderSupport {
 public:
  // Text limit of an imported bank's name, numbered variant included.
  static constexpr std::size_t kMaxBankName = 127;

  // `dialogs` receives the import's warning about a foreign file.
  BankTransfer(PresetNavigation& navigation, PluginSpecific* specific, IFileDialogs& dialogs)
      : navigation_(navigation), specific_(specific), dialogs_(dialogs) {}

  // 0 on success, 1 when `file` is null or the export failed.
  int ExportBank(CCPFileIO* file);
  int ExportSubbank(CCPFileIO* file);
  int ExportPreset(CCPFileIO* file);
  // Always 0: an unreadable file leaves the tree as it was.
  int importBank(CCPFileIO* file);

  // IAutoloaderSupport.
  bool SearchBankName(const char* name) override;
  bool ImportBank(CCPFileIO* file) override;
  std::string getAutoLoadPath() override;
  PluginSpecific* getPluginSpecific() override { return specific_; }

 private:
  int exportEntries(CCPFileIO* file, int kind, int subBank, int preset);
  std::string saveFolder() const;
  PresetTree* tree();

  PresetNavigation& navigation_;
  PluginSpecific* specific_;
  IFileDialogs& dialogs_;
};
