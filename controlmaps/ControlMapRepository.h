#pragma once
// Every configuration of the process, shared by all plug-in instances. It reads the control
// folder once, when the first instance starts, and writes everything back when the last
// reference goes: in between, changes live in memory only. Each listed map is one shared
// object, so a client that still selects a map removed by another keeps a valid one.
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

  // A counted reference to the process-wide repository, made on first use; the release of the
  // last reference destroys it, which saves it.
  static std::shared_ptr<ControlMapRepository> acquire();

  ControlMapRepository() = default;
  ControlMapRepository(const ControlMapRepository&) = delete;
  ControlMapRepository& operator=(const ControlMapRepository&) = delete;
  virtual ~ControlMapRepository();

  // Once per repository: binds it to folder (made when missing) and loads it. False when the
  // repository was bound already or the folder cannot be made.
  bool init(const juce::File& folder);
  void load();
  int takeAvailableId();
  void add(const juce::String& name, const ControlMap& map);
  void update(const juce::String& name, const ControlMap& map);
  void remove(const juce::String& name);
  void setDefault(const juce::String& name);

  std::shared_ptr<ControlMap> get(const juce::String& name) const;
  bool exists(const juce::String& name) const;
  std::shared_ptr<ControlMap> getDefault() const;
  juce::String getConfigName(int id) const;
  juce::StringArray getConfigNames() const;
  int getConfigCount() const;

  // Writes every map and the settings file; false when the repository is unbound or a file
  // could not be written.
  bool saveAll();

  static std::shared_ptr<ControlMap> getEmptyMap();
  static void clearStaticData();

 private:
  using Maps = std::map<juce::String, std::shared_ptr<ControlMap>>;

  bool isIdTaken(int id) const;
  void listFromFile(const juce::File& file);
  juce::File fileOf(const juce::String& name) const;
  bool keepsUnreadableFile(const juce::String& name, const ControlMap& map) const;

  juce::File saveFolder_;
  Maps maps_;
  std::optional<juce::String> default_;
  juce::Array<juce::File> filesToDelete_;
  std::set<int> reservedIds_;
  // Configurations whose file could not be read: their file stays as it is until they are
  // given bindings, so a damaged or hostile file is never replaced by an empty map.
  std::set<juce::String> unreadable_;
  mutable std::recursive_mutex lock_;
  bool initialised_ = false;
};
