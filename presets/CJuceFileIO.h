#pragma once
// The file object on JUCE's files and the system's calls. Writes never touch the target until
// they are complete: they go to a hidden file beside it (AtomicFile), which a successful Close
// syncs and renames over the target, so a crash or a failed write leaves the previous file whole.
// Reads take only regular files, whole and up to a size cap, so nothing put in a file's place can
// block or exhaust the process. Every step that fails records why in DiskError.

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/os/FolderListing.h"
#include "presets/CCPFileIO.h"

class AtomicFile;
class IFileDialogs;

class CJuceFileIO : public CCPFileIO {
 public:
  static constexpr int kStatusOpen = 0;
  static constexpr int kStatusClosed = 2;
  static constexpr std::size_t kMaxReadBytes = std::size_t{256} << 20;

  // dialogs: the import and export questions; without them the two dialog calls fail as if
  // cancelled (the file objects of GetFileIO open their files by name).
  explicit CJuceFileIO(PluginSpecific* specific, IFileDialogs* dialogs = nullptr);
  ~CJuceFileIO() override;

  int OpenWithFileDialog(void* owner, void* unused1, void* unused2, void* unused3) override;
  int NewWithFileDialog(const char* proposedName, const char* extension, void* unused) override;
  int Open(const char* relativePath, const char* mode) override;
  int OpenAbsolute(const char* path, const char* mode) override;
  // Reads a copy of `text` as a file opened for reading: texts built into the program.
  int OpenText(std::string_view text);
  int Close() override;
  int Write(const void* source, std::size_t itemSize, std::size_t itemCount) override;
  int Read(void* destination, std::size_t itemSize, std::size_t itemCount) override;
  bool IsEof() override;
  int Delete(const char* relativePath) override;
  int Mkdir(const char* relativeParent, const char* folderName) override;
  int Rmdir(const char* relativePath) override;
  int Rename(const char* relativeFolder, const char* oldName, const char* newName) override;
  int Copy(const char* from, const char* to) override;
  int CopyDir(const char* from, const char* to) override;
  int Gets(int maximumLength, char* buffer) override;
  int ScanInt(int32_t* out) override;
  int ScanFloat(float* out) override;
  int ScanLong(int64_t* out) override;
  int ScanString(char* buffer, std::size_t bufferSize) override;
  int GetPos(int64_t* out) override;
  int SetPos(int64_t position) override;
  int GetStatus() override { return m_status; }
  void Flush() override;
  int GetNbFiles(const char* relativeFolder) override;
  int GetNbDir(const char* relativeFolder) override;
  int GetFileList(const char* relativeFolder, int capacity, char** names) override;
  int GetDirList(const char* relativeFolder, int capacity, char** names) override;
  int GetAllList(const char* relativeFolder, int capacity, char** names) override;
  void GetSavePath(std::string& out) override;

  // The extension patterns the import dialog offers for a bank extension: "*.korbank2;*.korbank".
  static std::string ImportPatterns(const std::string& bankExtension);

 private:
  enum class ScanEnd { Separator, EndOfData, TooLong };
  struct Scan {
    ScanEnd end;
    std::size_t length;
  };

  static juce::File baseFolder();
  // The file a relative path names inside the data folder; an invalid File when it would leave it.
  static juce::File resolve(const char* relativePath);
  // folder/relative taken literally; relative must already have passed the path rules.
  static juce::File inside(const juce::File& folder, const char* relative);
  int openForWriting(const juce::File& target);
  int openForReading(const juce::File& source);
  // Reading from now on comes from `content`.
  int readFrom(std::string content);
  void dropStreams();
  // Reads the next token into buffer; the bytes beyond capacity - 1 are skipped, not stored.
  Scan parseForString(char* buffer, std::size_t capacity);
  // The rest of the current line, without its line break; nothing when the data is exhausted.
  bool readLine(std::string& line);
  int scanLineInteger(int64_t* out);
  FolderListing::Result listFolder(const char* relativeFolder, FolderListing::Kind kind);
  int countEntries(const char* relativeFolder, FolderListing::Kind kind);
  int listEntries(const char* relativeFolder, FolderListing::Kind kind, int capacity, char** names);

  IFileDialogs* m_dialogs;
  std::unique_ptr<AtomicFile> m_output;  // the hidden file a write goes to
  bool m_writeRefused = false;
  std::string m_content;  // the whole file being read
  std::unique_ptr<juce::MemoryInputStream> m_input;
  int m_status = kStatusClosed;
  std::string m_lastLine;
};
