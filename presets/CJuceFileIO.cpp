/*
 * Carries out the file operations on the local disk through JUCE, std::filesystem and POSIX calls.
 * Relative paths pass through resolve, which answers a refused path with an empty juce::File that
 * callers must test for. A file opened for reading is loaded whole into m_content and scanned from
 * memory; one opened for writing collects its bytes in an AtomicFile that takes the target's place
 * only when Close commits it. Opening drops whatever stream was open before, so an object holds
 * either an input or an output, not both. Steps that change the disk first ask DiskSteps.
 */
#include "presets/CJuceFileIO.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <string>
#include <system_error>
#include <vector>

#include "platform/gui/IFileDialogs.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/DataFolder.h"
#include "platform/os/DiskError.h"
#include "platform/os/FolderListing.h"
#include "platform/os/RegularFile.h"
#include "presets/DiskSteps.h"
#include "presets/LeadingNumber.h"
#include "presets/NameRules.h"

namespace {

constexpr const char* kImportTitle = "Please select the file you want to import...";
constexpr const char* kExportTitle = "Please select the file you want to export...";
constexpr const char* kReplaceQuestion = " already exists. Do you want to replace it ?";
constexpr const char* kReplaceMessage =
    "A file or folder with the same name already exists. Replacing it will overwrite its contents.";
constexpr std::size_t kFloatTokenSize = 64;
constexpr char kOlderExtensionDigit = '2';

// "w" and "wb" write; a mode without a 'w', or a null one, reads.
bool isWriteMode(const char* mode) { return mode != nullptr && std::strchr(mode, 'w') != nullptr; }

std::filesystem::path pathOf(const juce::File& file) { return file.getFullPathName().toStdString(); }

// A step that failed, with its reason kept for the message that will report it.
int failedWith(int errorNumber) {
  DiskError::record(errorNumber);
  return CCPFileIO::kFailed;
}

int resultOf(const std::error_code& error) { return error ? failedWith(error.value()) : CCPFileIO::kOk; }

// What std::filesystem::remove_all does, with every folder read through FolderListing: links
// are removed, not followed; nothing there is no failure.
std::error_code removeTree(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status describes the link itself, so a link to a folder does not count as a directory
  // here and goes straight to the remove below.
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  if (error) return error == std::errc::no_such_file_or_directory ? std::error_code() : error;
  if (std::filesystem::is_directory(status)) {
    std::vector<std::string> names;
    // The names are collected before the first removal, so the folder is not changed while it is
    // being read. The first error ends the work and leaves the remaining entries in place.
    if ((error = FolderListing::readNames(path, names))) return error;
    for (const std::string& name : names) {
      if ((error = removeTree(path / name))) return error;
    }
  }
  // Comes after the children because remove only takes a folder that is empty.
  std::filesystem::remove(path, error);
  return error;
}

}  // namespace

CCPFileIO* CCPFileIO::GetFileIO(PluginSpecific* specific) { return new CJuceFileIO(specific); }

CJuceFileIO::CJuceFileIO(PluginSpecific* specific, IFileDialogs* dialogs)
    : CCPFileIO(specific), m_dialogs(dialogs) {}

// An object deleted while writing still commits its file here, but the result is lost; call Close
// first where success matters.
CJuceFileIO::~CJuceFileIO() { Close(); }

juce::File CJuceFileIO::baseFolder() { return juce::File(DataFolder::path().string()); }

// Null and unsafe paths give an empty File, while an empty string means the data folder itself.
// Callers that must not touch that folder have to check for it, as Rmdir does.
juce::File CJuceFileIO::resolve(const char* relativePath) {
  if (relativePath == nullptr) return {};
  if (relativePath[0] == '\0') return baseFolder();
  if (!NameRules::isSafeRelativePath(relativePath)) return {};
  return inside(baseFolder(), relativePath);
}

// Not getChildFile: it reads a leading '~' as a home folder, so "~root" would be that user's home
// and "~0" a folder of the process's working folder, and records parked under such names by the
// repair would leave the library (and meet those of any other process working there).
juce::File CJuceFileIO::inside(const juce::File& folder, const char* relative) {
  return juce::File(juce::File::addTrailingSeparator(folder.getFullPathName()) +
                    juce::String::fromUTF8(relative));
}

void CJuceFileIO::dropStreams() {
  m_output.reset();  // deletes an uncommitted hidden file
  // The stream reads m_content in place, so it has to go before the text is cleared.
  m_input.reset();
  m_content.clear();
  m_writeRefused = false;
}

int CJuceFileIO::Open(const char* relativePath, const char* mode) {
  const juce::File file = resolve(relativePath);
  if (file == juce::File()) return kOpenFailed;
  return OpenAbsolute(file.getFullPathName().toRawUTF8(), mode);
}

int CJuceFileIO::OpenAbsolute(const char* path, const char* mode) {
  // Tested before dropStreams, so a call refused for its path leaves an already open stream
  // usable.
  if (path == nullptr || path[0] != '/') return kOpenFailed;
  dropStreams();
  const juce::File file(path);
  return isWriteMode(mode) ? openForWriting(file) : openForReading(file);
}

// Lets the scanning methods run on text from memory as if it were an open file. The text is
// copied, so the caller's view need not outlive the call.
int CJuceFileIO::OpenText(std::string_view text) {
  dropStreams();
  return readFrom(std::string(text));
}

int CJuceFileIO::openForWriting(const juce::File& target) {
  // The parent folder must already exist; nothing is created for it. The reason is recorded here
  // because no system call has failed that could supply one.
  if (target.isDirectory() || !target.getParentDirectory().isDirectory()) {
    DiskError::record(target.isDirectory() ? EISDIR : ENOENT);
    return kOpenFailed;
  }
  auto output = std::make_unique<AtomicFile>(pathOf(target));
  if (output->error() != 0) return kOpenFailed;
  // Stored only once the AtomicFile reports no error, so Close cannot commit a file that failed to
  // start.
  m_output = std::move(output);
  m_status = kStatusOpen;
  return kOk;
}

int CJuceFileIO::openForReading(const juce::File& source) {
  std::string content;
  // Files over kMaxReadBytes are not opened. Once loaded, later changes on disk are not seen by
  // this object.
  if (RegularFile::read(source.getFullPathName().toStdString(), kMaxReadBytes, content) !=
      RegularFile::Status::Ok)
    return kOpenFailed;
  return readFrom(std::move(content));
}

int CJuceFileIO::readFrom(std::string content) {
  m_content = std::move(content);
  // The false tells JUCE not to copy the bytes, so m_content must stay unchanged for as long as
  // m_input exists.
  m_input = std::make_unique<juce::MemoryInputStream>(m_content.data(), m_content.size(), false);
  m_status = kStatusOpen;
  return kOk;
}

// For a written file this is the call that decides success: the earlier Write results do not show
// whether the commit worked. Closing a reader gives kOk, and a second Close gives kNothingOpen.
int CJuceFileIO::Close() {
  int result = kOk;
  if (m_output != nullptr) {
    // One refused append spoils the whole file: it is dropped uncommitted, so the target keeps its
    // former content instead of receiving one with a gap.
    if (m_writeRefused) {
      result = kWriteRefused;
    } else if (!DiskSteps::allow(DiskSteps::Kind::CommitFile) || m_output->commit() != 0) {
      result = kFailed;
    }
  } else if (m_input == nullptr) {
    return kNothingOpen;
  }
  // Must follow the commit, since resetting an uncommitted output discards it.
  dropStreams();
  m_status = kStatusClosed;
  return result;
}

int CJuceFileIO::Write(const void* source, std::size_t itemSize, std::size_t itemCount) {
  if (m_output == nullptr) return kFailed;
  const std::size_t total = itemSize * itemCount;
  // Dividing back reveals a product that wrapped round: with a 64-bit size, 2 items' worth of
  // bytes times 2^63 gives 0, and 0 / 2 is not 2^63.
  if (itemSize != 0 && total / itemSize != itemCount) return kWriteRefused;
  if (total == 0) return kOk;
  if (source == nullptr ||
      m_output->append(std::string_view(static_cast<const char*>(source), total)) != 0) {
    // Remembered until the streams are dropped, so later successful writes do not hide the loss
    // from Close.
    m_writeRefused = true;
    return kWriteRefused;
  }
  return kOk;
}

// Unlike Write, success returns the item count, not 0. A short read gives kEndOfData although the
// bytes that did arrive are already in destination and consumed from the stream.
int CJuceFileIO::Read(void* destination, std::size_t itemSize, std::size_t itemCount) {
  if (m_input == nullptr || destination == nullptr) return kNoStream;
  const std::size_t total = itemSize * itemCount;
  // JUCE's read takes an int, so larger totals are turned away before the cast could change them.
  if ((itemSize != 0 && total / itemSize != itemCount) ||
      total > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return kEndOfData;
  const int arrived = m_input->read(destination, static_cast<int>(total));
  if (arrived < 0 || static_cast<std::size_t>(arrived) < total) return kEndOfData;
  return static_cast<int>(itemCount);
}

bool CJuceFileIO::IsEof() { return m_input == nullptr || m_input->isExhausted(); }

// Written whole by the Close, which alone can tell whether the file holds it all.
void CJuceFileIO::Flush() {}

int CJuceFileIO::GetPos(int64_t* out) {
  if (m_input == nullptr) return kNoStream;
  if (out == nullptr) return kFailed;
  *out = m_input->getPosition();
  return kOk;
}

int CJuceFileIO::SetPos(int64_t position) {
  if (m_input == nullptr) return kNoStream;
  return m_input->setPosition(position) ? kOk : kFailed;
}

// Skips separators, then takes one token and also consumes the byte that ends it. Needs an open
// input and a capacity of at least 1. A zero byte within the data is reported like the end of the
// data.
CJuceFileIO::Scan CJuceFileIO::parseForString(char* buffer, std::size_t capacity) {
  std::size_t length = 0;
  bool tooLong = false;
  auto finish = [&](ScanEnd end) {
    buffer[std::min(length, capacity - 1)] = '\0';
    return Scan{tooLong ? ScanEnd::TooLong : end, length};
  };
  char byte = m_input->readByte();  // 0 at the end of the data
  while (byte != '\0' && !NameRules::isTokenByte(static_cast<unsigned char>(byte)))
    byte = m_input->readByte();
  while (NameRules::isTokenByte(static_cast<unsigned char>(byte))) {
    // With a capacity of 4, "abcde" stores "abc", sets tooLong and counts to 5. The rest of an
    // overlong token is still consumed, so the next scan starts behind it.
    if (length + 1 < capacity) buffer[length] = byte;
    else tooLong = true;
    ++length;
    byte = m_input->readByte();
  }
  return finish(byte == '\0' ? ScanEnd::EndOfData : ScanEnd::Separator);
}

int CJuceFileIO::ScanString(char* buffer, std::size_t bufferSize) {
  if (m_status != kStatusOpen || buffer == nullptr || bufferSize == 0) return kFailed;
  if (m_input == nullptr) return kNoStream;
  buffer[0] = '\0';
  const Scan scan = parseForString(buffer, bufferSize);
  if (scan.end == ScanEnd::TooLong) return kTokenTooLong;
  if (scan.length > 0) return kOk;
  // A last token that runs up to the end of the data has already returned kOk above. Only an empty
  // token reaches this line, and it means the end when nothing is left to read.
  return m_input->isExhausted() ? kEndOfData : kOk;
}

int CJuceFileIO::ScanFloat(float* out) {
  if (m_status != kStatusOpen || out == nullptr) return kFailed;
  if (m_input == nullptr) return kNoStream;
  char token[kFloatTokenSize];
  const Scan scan = parseForString(token, sizeof token);
  if (scan.end == ScanEnd::TooLong) return kTokenTooLong;
  // Here a token counts only when a separator follows it; otherwise out stays unchanged.
  if (scan.end == ScanEnd::EndOfData) return kEndOfData;
  *out = LeadingNumber::Float(std::string_view(token, scan.length));
  return kOk;
}

// False means that no data was left; an empty line returns true with line empty. A last line
// without a newline is accepted.
bool CJuceFileIO::readLine(std::string& line) {
  line.clear();
  if (m_input->isExhausted()) return false;
  while (!m_input->isExhausted()) {
    const char byte = m_input->readByte();
    if (byte == '\n') break;
    line.push_back(byte);
  }
  // Drops the carriage return of a "\r\n" ending.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  m_lastLine = line;
  return true;
}

// Uses up a whole line for one number: "  12 abc" gives 12 and the rest is ignored. An empty line
// reports kEndOfData, just as the real end does.
int CJuceFileIO::scanLineInteger(int64_t* out) {
  std::string line;
  if (!readLine(line) || line.empty()) return kEndOfData;
  // std::from_chars does not skip leading blanks itself.
  std::size_t start = line.find_first_not_of(" \t\v\f");
  // A line of blanks only becomes an empty range, which leaves the value at 0.
  if (start == std::string::npos) start = line.size();
  int32_t value = 0;
  const char* first = line.data() + start;
  const char* last = line.data() + line.size();
  std::from_chars(first, last, value);  // leaves 0 when the line starts with no number
  *out = value;
  return kOk;
}

int CJuceFileIO::ScanInt(int32_t* out) {
  if (m_status != kStatusOpen || out == nullptr) return kFailed;
  if (m_input == nullptr) return kNoStream;
  int64_t value = 0;
  const int result = scanLineInteger(&value);
  if (result == kOk) *out = static_cast<int32_t>(value);
  return result;
}

int CJuceFileIO::ScanLong(int64_t* out) {
  if (m_status != kStatusOpen || out == nullptr) return kFailed;
  if (m_input == nullptr) return kNoStream;
  return scanLineInteger(out);
}

int CJuceFileIO::Gets(int /*maximumLength*/, char* buffer) {
  if (m_input == nullptr || buffer == nullptr) return kNoStream;
  std::string line;
  readLine(line);
  return kOk;
}

int CJuceFileIO::Delete(const char* relativePath) {
  const juce::File file = resolve(relativePath);
  if (file == juce::File() || file.isDirectory() || !file.existsAsFile()) return kFailed;
  // Asked after the checks, so a request that fails them does not reach DiskSteps; Mkdir, Rmdir
  // and Rename keep the same order.
  if (!DiskSteps::allow(DiskSteps::Kind::DeleteFile)) return kFailed;
  return ::unlink(file.getFullPathName().toRawUTF8()) == 0 ? kOk : failedWith(errno);
}

int CJuceFileIO::Mkdir(const char* relativeParent, const char* folderName) {
  const juce::File parent = resolve(relativeParent);
  if (parent == juce::File() || folderName == nullptr || !NameRules::isSingleComponent(folderName))
    return kFailed;
  const juce::File folder = inside(parent, folderName);
  // A folder that already exists is a success, so callers can repeat the call.
  if (folder.isDirectory()) return kOk;
  if (!DiskSteps::allow(DiskSteps::Kind::MakeFolder)) return kFailed;
  std::error_code error;
  std::filesystem::create_directories(pathOf(folder), error);
  return resultOf(error);
}

int CJuceFileIO::Rmdir(const char* relativePath) {
  const juce::File folder = resolve(relativePath);
  // An empty path resolves to the data folder, and the comparison keeps that whole folder from
  // being removed.
  if (folder == juce::File() || folder == baseFolder() || !folder.isDirectory()) return kFailed;
  if (!DiskSteps::allow(DiskSteps::Kind::DeleteFolder)) return kFailed;
  // A failure part way leaves the folder with some of its entries already gone.
  return resultOf(removeTree(pathOf(folder)));
}

// Both names must be single components, so the entry stays within the same folder.
int CJuceFileIO::Rename(const char* relativeFolder, const char* oldName, const char* newName) {
  const juce::File folder = resolve(relativeFolder);
  if (folder == juce::File() || oldName == nullptr || newName == nullptr ||
      !NameRules::isSingleComponent(oldName) || !NameRules::isSingleComponent(newName))
    return kFailed;
  const juce::File from = inside(folder, oldName);
  const juce::File to = inside(folder, newName);
  // Never replace: a rename that would overwrite a record's folder must fail instead.
  if (!from.exists() || to.exists()) return kFailed;
  if (!DiskSteps::allow(DiskSteps::Kind::Rename)) return kFailed;
  // POSIX rename would silently replace an existing file or empty folder, which is why the
  // existence check has to precede it.
  return std::rename(from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0
             ? kOk
             : failedWith(errno);
}

int CJuceFileIO::Copy(const char*, const char*) { return kOk; }
int CJuceFileIO::CopyDir(const char*, const char*) { return kOk; }

FolderListing::Result CJuceFileIO::listFolder(const char* relativeFolder, FolderListing::Kind kind) {
  const juce::File folder = resolve(relativeFolder);
  if (folder == juce::File()) return {};
  return FolderListing::list(folder.getFullPathName().toStdString(), kind);
}

int CJuceFileIO::countEntries(const char* relativeFolder, FolderListing::Kind kind) {
  const FolderListing::Result listing = listFolder(relativeFolder, kind);
  // An empty folder gives 0 and an unreadable one the negative kFailed, so callers must not treat
  // the two alike.
  return listing.folderReadable ? static_cast<int>(listing.names.size()) : kFailed;
}

// Returns how many entries were found, not how many were copied: with 300 entries and a capacity
// of 256, 256 slots are served and 300 comes back. Callers must limit their own loop to capacity.
int CJuceFileIO::listEntries(const char* relativeFolder, FolderListing::Kind kind, int capacity,
                             char** names) {
  if (names == nullptr) return kNoStream;
  const FolderListing::Result listing = listFolder(relativeFolder, kind);
  if (!listing.folderReadable) return kFailed;
  const int found = static_cast<int>(listing.names.size());
  for (int n = 0; n < std::min(found, capacity); ++n) {
    // A null slot is passed over and its name dropped; the following names keep their own index.
    if (names[n] == nullptr) continue;
    // strncpy adds no terminator when the name fills the space, hence the zero set below. For
    // shorter names it pads with zeros, so the buffer really must hold kListNameSize bytes.
    std::strncpy(names[n], listing.names[static_cast<std::size_t>(n)].c_str(), kListNameSize - 1);
    names[n][kListNameSize - 1] = '\0';
  }
  return found;
}

int CJuceFileIO::GetNbFiles(const char* rel) { return countEntries(rel, FolderListing::Kind::Files); }
int CJuceFileIO::GetNbDir(const char* rel) { return countEntries(rel, FolderListing::Kind::Folders); }

int CJuceFileIO::GetFileList(const char* rel, int capacity, char** names) {
  return listEntries(rel, FolderListing::Kind::Files, capacity, names);
}
int CJuceFileIO::GetDirList(const char* rel, int capacity, char** names) {
  return listEntries(rel, FolderListing::Kind::Folders, capacity, names);
}
int CJuceFileIO::GetAllList(const char* rel, int capacity, char** names) {
  return listEntries(rel, FolderListing::Kind::Everything, capacity, names);
}

void CJuceFileIO::GetSavePath(std::string& out) {
  out = baseFolder().getFullPathName().toStdString();
}

// For ".korbank2" the pattern is "*.korbank2", and its final 2 adds the older form:
// "*.korbank2;*.korbank". An extension without a leading dot is used as it stands.
std::string CJuceFileIO::ImportPatterns(const std::string& bankExtension) {
  if (bankExtension.empty()) return {};
  const std::string pattern = (bankExtension.front() == '.' ? "*" : "") + bankExtension;
  if (pattern.back() != kOlderExtensionDigit) return pattern;
  return pattern + ";" + pattern.substr(0, pattern.size() - 1);
}

int CJuceFileIO::OpenWithFileDialog(void*, void*, void*, void*) {
  if (m_dialogs == nullptr) return kFailed;
  const auto chosen = m_dialogs->chooseFileToOpen(kImportTitle, ImportPatterns(BANK_EXTENSION));
  if (!chosen) return kFailed;
  // The chosen file may lie anywhere on disk, so it bypasses resolve and its data folder limit.
  return OpenAbsolute(chosen->c_str(), "r");
}

int CJuceFileIO::NewWithFileDialog(const char* /*proposedName*/, const char* extension, void*) {
  if (m_dialogs == nullptr) return kFailed;
  const std::string wanted = (extension != nullptr && extension[0] != '\0') ? extension
                                                                            : BANK_EXTENSION;
  const auto chosen = m_dialogs->chooseFileToSave(kExportTitle, "*" + std::string(BANK_EXTENSION));
  if (!chosen || chosen->empty() || chosen->front() != '/') return kFailed;
  // Replaces the ending that was typed: "/a/set.txt" with ".korbank2" becomes "/a/set.korbank2".
  const juce::File file = juce::File(*chosen).withFileExtension(wanted);
  // Asked about the final name, which can differ from the one the dialog returned. Even after a
  // yes, the old file stays until Close commits the new one.
  if (file.exists() &&
      !m_dialogs->confirmReplace((file.getFileName() + kReplaceQuestion).toStdString(),
                                 kReplaceMessage))
    return kFailed;
  return OpenAbsolute(file.getFullPathName().toRawUTF8(), "wb");
}
