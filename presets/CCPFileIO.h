#pragma once
// The file object through which every file of the data folder is read and written. One object
// serves one operation: get it from GetFileIO, open one file, use it, close it, delete it.
// Relative paths resolve in the data folder; paths that would leave it are refused.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct PluginSpecific;

class CCPFileIO {
 public:
  // Result codes: 0 is success.
  static constexpr int kOk = 0;
  static constexpr int kOpenFailed = -1;
  static constexpr int kNoStream = -14;
  static constexpr int kNothingOpen = -20;
  static constexpr int kFailed = -21;
  static constexpr int kEndOfData = -27;
  static constexpr int kTokenTooLong = -28;
  static constexpr int kWriteRefused = -29;

  // Folder and file names of the preset tree on disk.
  static constexpr const char* FICHIER_STRING = "P";
  static constexpr const char* BANQUE_STRING = "B";
  static constexpr const char* INSTRUMENT_STRING = "I";
  static constexpr const char* PRESET_NAME = "NomPreset";
  static constexpr const char* BANQUE_NAME = "NomBanque";
  static constexpr const char* INSTRUMENT_NAME = "NomInstrument";
  static constexpr const char* PARAMETERS_NAME = "Parametres";
  static constexpr const char* DEFAULT_NAME = "Default";
  static constexpr const char* MIDICONTROL = "controlMidi";
  static constexpr const char* PRESETMAPCACHE = "presetCache.dat";
  static constexpr const char* PRESETMAPIMAGE = "mapBackground.png";
  // The product texts the library builds its paths and records from.
  static constexpr const char* SAVE_FOLDER = "save";
  static constexpr const char* PATH_SEPARATOR = "/";
  static constexpr const char* BANK_EXTENSION = ".korbank2";
  static constexpr const char* TREE_CACHE_FILE = "ambt.dat";
  static constexpr const char* SESSION_FILE = "session.dat";
  static constexpr const char* CHUNK_ID_STRING = "KORVANA";
  static constexpr std::size_t kListNameSize = 256;  // bytes of each caller's list buffer

  explicit CCPFileIO(PluginSpecific* specific) : m_specific(specific) {}
  virtual ~CCPFileIO() = default;
  CCPFileIO(const CCPFileIO&) = delete;
  CCPFileIO& operator=(const CCPFileIO&) = delete;

  // A new file object bound to the record; the caller deletes it.
  static CCPFileIO* GetFileIO(PluginSpecific* specific);

  virtual int OpenWithFileDialog(void* owner, void* unused1, void* unused2, void* unused3) = 0;
  virtual int NewWithFileDialog(const char* proposedName, const char* extension, void* unused) = 0;
  virtual int Open(const char* relativePath, const char* mode) = 0;
  virtual int OpenAbsolute(const char* path, const char* mode) = 0;
  virtual int Close() = 0;
  virtual int Write(const void* source, std::size_t itemSize, std::size_t itemCount) = 0;
  virtual int Read(void* destination, std::size_t itemSize, std::size_t itemCount) = 0;
  virtual bool IsEof() = 0;
  virtual int Delete(const char* relativePath) = 0;
  virtual int Mkdir(const char* relativeParent, const char* folderName) = 0;
  virtual int Rmdir(const char* relativePath) = 0;
  virtual int Rename(const char* relativeFolder, const char* oldName, const char* newName) = 0;
  virtual int Copy(const char* from, const char* to) = 0;
  virtual int CopyDir(const char* from, const char* to) = 0;
  virtual int Gets(int maximumLength, char* buffer) = 0;
  virtual int ScanInt(int32_t* out) = 0;
  virtual int ScanFloat(float* out) = 0;
  virtual int ScanLong(int64_t* out) = 0;
  // Reads the next token into buffer (bufferSize bytes, terminator included).
  virtual int ScanString(char* buffer, std::size_t bufferSize) = 0;
  virtual int GetPos(int64_t* out) = 0;
  virtual int SetPos(int64_t position) = 0;
  virtual int GetStatus() = 0;
  virtual void Flush() = 0;
  virtual int GetNbFiles(const char* relativeFolder) = 0;
  virtual int GetNbDir(const char* relativeFolder) = 0;
  // Each name buffer holds kListNameSize bytes; names are cut to fit and always terminated.
  virtual int GetFileList(const char* relativeFolder, int capacity, char** names) = 0;
  virtual int GetDirList(const char* relativeFolder, int capacity, char** names) = 0;
  virtual int GetAllList(const char* relativeFolder, int capacity, char** names) = 0;
  virtual void GetSavePath(std::string& out) = 0;

 protected:
  PluginSpecific* m_specific;  // not owned
};

// GetFileIO's object, owned by the caller's pointer.
inline std::unique_ptr<CCPFileIO> makeFileIO(PluginSpecific* specific) {
  return std::unique_ptr<CCPFileIO>(CCPFileIO::GetFileIO(specific));
}
