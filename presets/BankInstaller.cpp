/*
 * Loads a bank from a folder tree or an exchange file into one plain Bank value, which install
 * then writes to disk and mirrors in the preset tree. Both readers sort sub-banks and presets by
 * name, because a position in those vectors becomes the folder number on disk and the index in
 * memory. The readers take no lock; install holds its locks from its first step to its return.
 */
#include "presets/BankInstaller.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os/FolderListing.h"
#include "platform/os/LibraryLock.h"
#include "presets/CBank.h"
#include "presets/CCPFileIO.h"
#include "presets/FolderLevel.h"
#include "presets/LibraryText.h"
#include "presets/NameFile.h"
#include "presets/NameRules.h"
#include "presets/PresetTree.h"

namespace fs = std::filesystem;

namespace {

// The names in `folder` but the hidden ones; false with the reason in `error` when it cannot be read.
bool visibleNames(const fs::path& folder, std::vector<std::string>& names, std::string& error) {
  if (const std::error_code failure = FolderListing::readNames(folder, names)) {
    error = folder.string() + ": " + failure.message();
    return false;
  }
  // Hidden names go before any check, so a stray dot file does not get the bank refused as holding
  // something that is neither a sub-bank nor a preset.
  std::erase_if(names, [](const std::string& name) { return name.starts_with('.'); });
  return true;
}

// The library keeps each level sorted by name, byte by byte; the folders are numbered that way.
template <class Record>
void sortByName(std::vector<Record>& records) {
  // strcmp compares bytes, not letters of a language: "Zen" comes before "air" because 'Z' is 90
  // and 'a' is 97.
  std::sort(records.begin(), records.end(),
            [](const Record& a, const Record& b) { return std::strcmp(a.name.c_str(), b.name.c_str()) < 0; });
}

bool validName(const std::string& name, const fs::path& entry, std::string& error) {
  if (NameRules::isValidName(name)) return true;
  error = entry.string() + ": a name is 1 to " + std::to_string(NameRules::kMaxNameLength) +
          " characters from '!' to 'z', without blanks";
  return false;
}

bool readPreset(const fs::path& file, BankInstaller::Preset& preset, std::string& error) {
  std::error_code failure;
  // The extension must match in case as well, so Lead.TXT is refused. Only the last extension is
  // taken off for the name: Lead.v2.txt becomes Lead.v2.
  if (!fs::is_regular_file(file, failure) || file.extension() != BankInstaller::kPresetExtension) {
    error = file.string() + ": a sub-bank holds only preset files named NAME" + BankInstaller::kPresetExtension;
    return false;
  }
  preset.name = file.stem().string();
  if (!validName(preset.name, file, error)) return false;
  // On failure file_size returns the largest uintmax_t and sets the error code, so either half of
  // the test refuses the file. A file of exactly 1048576 bytes still passes.
  if (fs::file_size(file, failure) > BankInstaller::kMaxPresetBytes || failure) {
    error = file.string() + ": unreadable or larger than " + std::to_string(BankInstaller::kMaxPresetBytes) + " bytes";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  preset.text.assign(std::istreambuf_iterator<char>(in), {});
  // The buffer iterators leave the stream's state bits alone at the end of the data, so a normal
  // read ends with a good stream; a file that could not be opened has its fail bit set and is
  // refused here.
  if (!in.good() && !in.eof()) {
    error = file.string() + ": cannot be read";
    return false;
  }
  return true;
}

bool readSubBank(const fs::path& folder, BankInstaller::SubBank& subBank, std::string& error) {
  subBank.name = folder.filename().string();
  if (!validName(subBank.name, folder, error)) return false;
  std::vector<std::string> names;
  if (!visibleNames(folder, names, error)) return false;
  for (const std::string& name : names) {
    BankInstaller::Preset preset;
    // One bad entry refuses the sub-bank, and through read the whole bank, so a bank is never
    // taken with some of its presets left out.
    if (!readPreset(folder / name, preset, error)) return false;
    subBank.presets.push_back(std::move(preset));
  }
  // Also reached when the folder held only hidden names. Exchange files are held to the same
  // minimum of one preset by CBank::FillSubBanks.
  if (subBank.presets.empty()) {
    error = folder.string() + ": a sub-bank needs at least one preset file";
    return false;
  }
  // Sorted on the bare names, since file names can order differently: a-b.txt precedes a.txt ('-'
  // is 45, '.' is 46), while the name a precedes a-b.
  sortByName(subBank.presets);
  return true;
}

// Writes the bank's whole folder into `folder`, which is not yet part of the library.
int writeBankFolder(const BankInstaller::Bank& bank, const std::string& name, const std::string& folder) {
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(nullptr));
  // The name file holds name, blank and mark, as in "Pads FACTORY"; names may hold no blank, which
  // keeps the two parts distinct.
  int result = NameFile::write(nullptr, LibraryText::join(folder, CCPFileIO::PRESET_NAME),
                               name + " " + CBank::kFactoryMark);
  // Sub-bank j and preset k get folder numbers j and k, the same order in which bankRecord adds
  // its records, so index and folder agree. The first code other than kOk ends both loops and goes
  // back to addBuilt.
  for (std::size_t j = 0; j < bank.subBanks.size() && result == CCPFileIO::kOk; ++j) {
    const BankInstaller::SubBank& subBank = bank.subBanks[j];
    const std::string subBankFolder = LibraryText::join(folder, LibraryText::numbered(CCPFileIO::BANQUE_STRING, j));
    result = io->Mkdir(folder.c_str(), LibraryText::numbered(CCPFileIO::BANQUE_STRING, j).c_str());
    if (result == CCPFileIO::kOk)
      result = NameFile::write(nullptr, LibraryText::join(subBankFolder, CCPFileIO::BANQUE_NAME), subBank.name);
    for (std::size_t k = 0; k < subBank.presets.size() && result == CCPFileIO::kOk; ++k) {
      const BankInstaller::Preset& preset = subBank.presets[k];
      const std::string presetFolder = LibraryText::join(subBankFolder, LibraryText::numbered(CCPFileIO::INSTRUMENT_STRING, k));
      result = io->Mkdir(subBankFolder.c_str(), LibraryText::numbered(CCPFileIO::INSTRUMENT_STRING, k).c_str());
      if (result == CCPFileIO::kOk)
        result = NameFile::write(nullptr, LibraryText::join(presetFolder, CCPFileIO::INSTRUMENT_NAME), preset.name);
      if (result == CCPFileIO::kOk)
        result = NameFile::write(nullptr, LibraryText::join(presetFolder, CCPFileIO::PARAMETERS_NAME), preset.text);
    }
  }
  return result;
}

// The bank as the tree holds it in memory, matching the folder written for it.
std::unique_ptr<CBank> bankRecord(const BankInstaller::Bank& bank, const std::string& name) {
  auto record = std::make_unique<CBank>(nullptr);
  record->SetName(name.c_str());
  // A new CBank is writable, so this must be set to agree with the factory mark that
  // writeBankFolder puts in the name file.
  record->SetWritable(false);
  for (const BankInstaller::SubBank& subBank : bank.subBanks) {
    auto subBankRecord = std::make_unique<CSubBank>(nullptr);
    subBankRecord->SetName(subBank.name.c_str());
    for (const BankInstaller::Preset& preset : subBank.presets) {
      // The record carries the preset's name alone; its text lives only in the parameters file
      // already written.
      auto presetRecord = std::make_unique<CPreset>();
      presetRecord->SetName(preset.name.c_str());
      subBankRecord->AddPreset(presetRecord.release(), std::string(), 0, false);
    }
    // No folder is asked for, as writeBankFolder has made it, and the empty path is then not used.
    // The release hands ownership to the bank, which deletes its sub-banks.
    record->AddSubBank(subBankRecord.release(), std::string(), false);
  }
  return record;
}

}  // namespace

bool BankInstaller::read(const fs::path& folder, Bank& bank, std::string& error) {
  std::error_code failure;
  // "Factory/" and "Factory/." name the folder Factory too.
  fs::path bankFolder = fs::absolute(folder, failure).lexically_normal();
  // A path ending in a slash has no file name, so the parent is taken: /x/Factory/ becomes
  // /x/Factory and the bank is named Factory. The root folder still yields an empty name, which
  // validName refuses.
  if (!bankFolder.has_filename()) bankFolder = bankFolder.parent_path();
  if (!fs::is_directory(bankFolder, failure)) {
    error = folder.string() + ": no such folder";
    return false;
  }
  // From here on the caller's bank is overwritten, so after a false return it may hold only some
  // of the sub-banks and must not be used.
  bank = Bank{bankFolder.filename().string(), {}};
  if (!validName(bank.name, bankFolder, error)) return false;
  std::vector<std::string> names;
  if (!visibleNames(bankFolder, names, error)) return false;
  for (const std::string& name : names) {
    const fs::path entry = bankFolder / name;
    std::error_code ignored;
    if (!fs::is_directory(entry, ignored)) {
      error = entry.string() + ": a bank holds only sub-bank folders";
      return false;
    }
    SubBank subBank;
    if (!readSubBank(entry, subBank, error)) return false;
    bank.subBanks.push_back(std::move(subBank));
  }
  if (bank.subBanks.empty()) {
    error = bankFolder.string() + ": a bank needs at least one sub-bank folder";
    return false;
  }
  sortByName(bank.subBanks);
  return true;
}

bool BankInstaller::readExchange(const fs::path& file, Bank& bank, std::string& error) {
  std::error_code failure;
  const fs::path path = fs::absolute(file, failure);
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(nullptr));
  if (failure || io->OpenAbsolute(path.c_str(), "rb") != CCPFileIO::kOk) {
    error = file.string() + ": cannot be read";
    return false;
  }
  // A temporary CBank does the parsing and checks names and record order; only names and texts are
  // copied out of it, and it frees its own records on return.
  CBank record(nullptr);
  const int result = record.ReadExchange(io.get());
  // Closed before the result is tested, so the file is released on both ways out.
  io->Close();
  if (result != CCPFileIO::kOk) {
    error = file.string() + ": not a whole bank exchange file";
    return false;
  }
  // Reached only once the whole file has been read, so a false return leaves the caller's bank as
  // it was.
  bank = Bank{record.GetName(), {}};
  for (int j = 0; j < record.GetNbSubBank(); ++j) {
    const CSubBank& subBankRecord = *record.GetSubBankAt(j);
    SubBank subBank{subBankRecord.GetName(), {}};
    for (int k = 0; k < subBankRecord.GetNbPresets(); ++k) {
      const CPreset& presetRecord = *subBankRecord.GetPresetAt(k);
      Preset preset{presetRecord.GetName(), {}};
      for (int p = 0; p < presetRecord.GetNbParams(); ++p) {
        const CParam& pair = *presetRecord.GetParamAt(p);
        // Gives the line form CBank::WritePresets uses: identifier "12" and value "0.5" become "12
        // 0.5" and a line end.
        preset.text += std::string(pair.GetID()) + ' ' + pair.GetValue() + '\n';
      }
      subBank.presets.push_back(std::move(preset));
    }
    sortByName(subBank.presets);
    bank.subBanks.push_back(std::move(subBank));
  }
  sortByName(bank.subBanks);
  return true;
}

std::size_t BankInstaller::presetCount(const Bank& bank) {
  std::size_t presets = 0;
  for (const SubBank& subBank : bank.subBanks) presets += subBank.presets.size();
  return presets;
}

int BankInstaller::install(PresetTree& tree, const Bank& bank, std::string& installedName) {
  // One hold of both locks: no other instance or process takes the name or the folder number
  // meanwhile.
  std::lock_guard<std::recursive_mutex> lock(PresetTree::Lock());
  // Taken after the tree's mutex and, being declared later, released before it; keep this order
  // wherever both are held.
  LibraryLock library;
  // Must come before the name and the folder number are chosen: both are picked from the tree,
  // which has to know the banks other processes added.
  if (const int followed = tree.FollowDisk(); followed != CCPFileIO::kOk) return followed;
  const std::string name = PresetTree::UniqueName(
      bank.name.c_str(), [&tree](const char* candidate) { return tree.SearchBankName(candidate) != -1; });
  if (name.empty()) return PresetTree::kFailure;
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(nullptr));
  int result = io->Mkdir("", CCPFileIO::SAVE_FOLDER);
  if (result != CCPFileIO::kOk) return result;
  FolderLevel banks = PresetTree::BankFolders(nullptr);
  result = banks.mark();
  if (result != CCPFileIO::kOk) return result;
  // The new folder takes the number after the last bank: with banks 0 to 4 in the tree it is 5,
  // the index AddBank then gives the record by appending it.
  result = banks.addBuilt(tree.GetNbBank(), [&](const std::string& folder) {
    return writeBankFolder(bank, name, folder);
  });
  // Comes before the result is looked at, so the mark is ended after a failed build too.
  banks.unmark();
  if (result != CCPFileIO::kOk) return result;
  // Memory follows the disk: the record is added only when the folder is in place, so a failed
  // build leaves the tree without the bank.
  tree.AddBank(bankRecord(bank, name).release(), false);
  // The bank is installed by now, so a failing sort does not stop the steps below. Its code is
  // still returned, which means installedName can be set although the result is not kOk.
  result = tree.Sort();
  tree.NotifyBankList();
  tree.BuildTreeFile(false);
  installedName = name;
  return result;
}
