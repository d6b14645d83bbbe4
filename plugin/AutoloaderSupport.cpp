#include "plugin/AutoloaderSupport.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "plugin/PluginSpecific.h"
#include "presets/CCPFileIO.h"
#include "presets/CChunk.h"

namespace {

// The record that names the bank, right after the product's id, in every bank exchange file.
constexpr const char* kBankRecordId = "BANK";

std::string bankExtension(PluginSpecific* specific) {
  std::string extension = specific != nullptr ? specific->bankExtension : CCPFileIO::BANK_EXTENSION;
  if (extension.empty() || extension.front() != '.') extension.insert(0, ".");
  return extension;
}

}  // namespace

void IAutoloaderSupport::loadNewBanksIfNeeded() {
  std::vector<std::filesystem::path> files = candidateFiles();
  files.erase(std::remove_if(files.begin(), files.end(),
                             [this](const std::filesystem::path& file) {
                               const std::string name = bankNameInside(file);
                               return name.empty() || SearchBankName(name.c_str());
                             }),
              files.end());
  for (const std::filesystem::path& file : files) importFile(file);
}

std::vector<std::filesystem::path> IAutoloaderSupport::candidateFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  const std::filesystem::path folder = getAutoLoadPath();
  if (!std::filesystem::is_directory(folder, error)) return files;
  const std::string extension = bankExtension(getPluginSpecific());
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && entry.path().extension() == extension) files.push_back(entry.path());
  }
  // Imports in a fixed order, so that numbered names fall the same way on every machine.
  std::sort(files.begin(), files.end());
  return files;
}

std::string IAutoloaderSupport::bankNameInside(const std::filesystem::path& file) {
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(getPluginSpecific()));
  if (io == nullptr || io->OpenAbsolute(file.c_str(), "rb") != CCPFileIO::kOk) return {};
  CChunk chunk;
  std::string name;
  if (chunk.SetFile(io.get()) == CChunk::kOk && chunk.Read(CCPFileIO::CHUNK_ID_STRING) == CChunk::kOk &&
      chunk.IsIdCorrect() && chunk.Read(kBankRecordId) == CChunk::kOk && chunk.IsIdCorrect()) {
    name.assign(chunk.GetData(), chunk.GetLength());
  }
  io->Close();
  return name;
}

void IAutoloaderSupport::importFile(const std::filesystem::path& file) {
  // Another file of this pass may have brought the same bank already.
  const std::string name = bankNameInside(file);
  if (name.empty() || SearchBankName(name.c_str())) return;
  std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(getPluginSpecific()));
  if (io == nullptr || io->OpenAbsolute(file.c_str(), "rb") != CCPFileIO::kOk) return;
  ImportBank(io.get());
  io->Close();
}
