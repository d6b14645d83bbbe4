#pragma once
// Every configuration of the process, shared by all plug-in instances. It reads the control
// folder once, when the first instance starts, and writes back what this process changed when
// the last reference goes: in between, changes live in memory only. Other processes (ctlmap,
// other hosts) may change the folder meanwhile, so the write takes the data folder's lock, reads
// each changed map's file again and makes this process's changes in it, binding by binding;
// maps, removals and the default choice that this process did not change are left as the folder
// has them. Each listed map is one shared object, so a client that still selects a map removed
// by another keeps a valid one.
//
// Lock order, where several are held: the client lock, then this repository's lock, then
// gControlMapMutex.

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "controlmaps/ControlMap.h"

class ControlMapRepository {
 public:
  static constexpr const char* kControlMapFileFilter = "*.xml";
  static constexpr const char* kMapRepositoryFile = "configurations.props";
  static constexpr const char* kDefaultMapName = "default";
  static constexpr const char* kNotFoundOnUpdate = "could not save configuration, does not exists";
  static constexpr const char* kNotFoundOnRemove = "could not remove configuration, does not exists";
  static constexpr const char* kAlreadyExists = "could not add configuration, already exists";
  static constexpr const char* kUnreadable = "could not save configuration, its file cannot be read";

  // A counted reference to the process-wide repository, made on first use; the release of the
  // last reference destroys it, which saves it.
  static std::shared_ptr<ControlMapRepository> acquire();

  ControlMapRepository() = default;
  ControlMapRepository(const ControlMapRepository&) = delete;
  ControlMapRepository& operator=(const ControlMapRepository&) = delete;
  virtual ~ControlMapRepository();

  // Once per repository: binds it to folder (made when missing), removes the hidden files of
  // writers that were killed and loads it, under the data folder's lock. False when the
  // repository was bound already or the folder cannot be made (DiskError tells why).
  bool init(const juce::File& folder);
  void load();
  int takeAvailableId();
  void add(const juce::String& name, const ControlMap& map);
  // Throws ControlMapUnreadable for a configuration whose file could not be read.
  void update(const juce::String& name, const ControlMap& map);
  void remove(const juce::String& name);
  void setDefault(const juce::String& name);

  std::shared_ptr<ControlMap> get(const juce::String& name) const;
  bool exists(const juce::String& name) const;
  std::shared_ptr<ControlMap> getDefault() const;
  juce::String getConfigName(int id) const;
  juce::StringArray getConfigNames() const;
  int getConfigCount() const;
  // Why the file of a listed configuration could not be read; empty when it could.
  juce::String unreadableReason(const juce::String& name) const;
  // Throws ControlMapUnreadable when name's file could not be read.
  void checkWritable(const juce::String& name) const;

  // Under the data folder's lock: deletes the files of the maps removed here, writes every map
  // changed here since it was read or last written (merged with its file as it is now) and the
  // settings file when the default changed. Unreadable maps' files stay as they are. False when
  // the repository is unbound, the lock did not come or a file could not be written (DiskError
  // tells why).
  bool saveAll();
  // Unbinds the repository from its folder without writing: what changed since is dropped and
  // the destruction writes nothing, so a caller that only read, or whose change was refused,
  // leaves the folder as it found it.
  void forgetFolder();

  static std::shared_ptr<ControlMap> getEmptyMap();
  static void clearStaticData();

 private:
  using Maps = std::map<juce::String, std::shared_ptr<ControlMap>>;

  bool isIdTaken(int id) const;
  // Writes one map if it changed since `written`; false when its file could not be written.
  bool saveChanged(const juce::String& name, const ControlMap& map);
  // False when the file could not be read; problem then says why.
  bool listFromFile(const juce::String& name, const juce::File& file, juce::String& problem);
  juce::File fileOf(const juce::String& name) const;

  juce::File saveFolder_;
  Maps maps_;
  std::optional<juce::String> default_;
  juce::Array<juce::File> filesToDelete_;
  std::set<int> reservedIds_;
  // Configurations whose file could not be read, with the reason: listed (so that the user sees
  // them) under ids no readable map carries, never written, so a damaged or hostile file is
  // never replaced by an empty map.
  std::map<juce::String, juce::String> unreadable_;
  // Each map as its file held it when it was read or last written here: what it is compared
  // with to tell what this process changed.
  std::map<juce::String, ControlMap> written_;
  std::optional<juce::String> writtenDefault_;
  mutable std::recursive_mutex lock_;
  bool initialised_ = false;
};
