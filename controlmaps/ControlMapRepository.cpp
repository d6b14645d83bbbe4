/*
 * Holds the configurations in memory by name and meets the disk at two points: load reads the
 * folder, saveAll writes the differences back. Between them, add, update, remove and setDefault
 * touch only the members. load keeps a copy of each readable map in written_, and saveAll compares
 * the live maps with those copies to find what changed here. The lock is recursive because these
 * methods call one another while holding it, as init calls load and load calls add.
 */
#include "controlmaps/ControlMapRepository.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "controlmaps/ConfigurationsFile.h"
#include "controlmaps/ControlMapAlreadyExists.h"
#include "controlmaps/ControlMapName.h"
#include "controlmaps/ControlMapNotFound.h"
#include "controlmaps/ControlMapUnreadable.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/DiskError.h"
#include "platform/os/FolderListing.h"
#include "platform/os/LibraryLock.h"

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

// The control folder lies in the data folder, whose lock guards every change in it.
std::filesystem::path lockFolderOf(const juce::File& folder) {
  return folder.getParentDirectory().getFullPathName().toStdString();
}

std::mutex sharedInstanceLock;
// Weak, so that this pointer keeps nothing alive: the last shared_ptr handed out by acquire
// decides when the repository is destroyed and saved.
std::weak_ptr<ControlMapRepository> sharedInstance;

std::mutex emptyMapLock;
std::shared_ptr<ControlMap> emptyMap;
}  // namespace

std::shared_ptr<ControlMapRepository> ControlMapRepository::acquire() {
  // Held over both the look and the creation, so that two instances starting at once get the same
  // repository.
  std::lock_guard<std::mutex> guard(sharedInstanceLock);
  auto instance = sharedInstance.lock();
  if (instance == nullptr) {
    instance = std::make_shared<ControlMapRepository>();
    sharedInstance = instance;
  }
  return instance;
}

ControlMapRepository::~ControlMapRepository() {
  // Must come before maps_ is cleared, since saveAll walks the maps.
  saveAll();
  Lock lock(lock_);
  maps_.clear();
  clearStaticData();
}

bool ControlMapRepository::init(const juce::File& folder) {
  Lock lock(lock_);
  if (initialised_) return false;
  std::error_code error;
  std::error_code notEntered;  // a folder this user may not enter reads as no folder
  const std::filesystem::path path = folder.getFullPathName().toStdString();
  std::filesystem::create_directories(path, error);
  // The folder's presence decides, not the result of creating it. The recorded code is the
  // creation's error if there is one, else the one from entering, else ENOTDIR.
  if (!std::filesystem::is_directory(path, notEntered)) {
    DiskError::record(error ? error.value() : notEntered ? notEntered.value() : ENOTDIR);
    return false;
  }
  saveFolder_ = folder;
  {
    const LibraryLock library(lockFolderOf(folder));
    // Without the lock a leftover could belong to a writer still at work, so the clean-up is
    // skipped; loading goes ahead either way.
    if (library.held()) AtomicFile::removeLeftovers(path, {});  // only ever written through AtomicFile
    load();
  }
  // Set only on success, so a failed binding may be tried again.
  initialised_ = true;
  return true;
}

void ControlMapRepository::load() {
  Lock lock(lock_);
  maps_.clear();
  default_.reset();
  unreadable_.clear();
  if (saveFolder_ == juce::File()) return;
  const std::filesystem::path folder = saveFolder_.getFullPathName().toStdString();
  // Readable maps keep their ids; unreadable ones are numbered after them.
  std::vector<std::pair<juce::String, juce::String>> unreadable;
  for (const std::string& fileName : FolderListing::list(folder, FolderListing::Kind::Files).names) {
    const std::string_view extension = ControlMapName::kFileExtension;
    // A file called just ".xml" would leave an empty name, hence the size test as well.
    if (fileName.size() <= extension.size() || !fileName.ends_with(extension)) continue;
    juce::String name;
    if (!ControlMapName::fromBytes(std::string_view(fileName).substr(0, fileName.size() - extension.size()), name)) {
      FolderListing::warn("skipped a control map whose name breaks the name rules", fileName, folder);
      continue;
    }
    juce::String problem;
    if (maps_.count(name) == 0 && !listFromFile(name, fileOf(name), problem)) unreadable.emplace_back(name, problem);
  }
  for (const auto& [name, problem] : unreadable) {
    // An empty map stands in for the unreadable file. If the readable maps carry ids 0 and 2, the
    // first such map gets 1 and the next gets 3.
    add(name, ControlMap(takeAvailableId(), name));
    unreadable_[name] = problem;
  }
  const juce::String wanted = ConfigurationsFile::readDefault(saveFolder_.getChildFile(kMapRepositoryFile));
  // default_ must name a listed map or be unset: a stored name that is not listed gives way to the
  // first map in name order.
  if (maps_.count(wanted) != 0)
    default_ = wanted;
  else if (!maps_.empty())
    default_ = maps_.begin()->first;
  // Copied after any renumbering in listFromFile, so a new id given there does not count as a
  // change to save.
  written_.clear();
  for (const auto& [name, map] : maps_)
    if (unreadable_.count(name) == 0) written_.emplace(name, *map);
  // A fallback is noted here too, so that saveAll does not mistake it for a choice made by the
  // user.
  writtenDefault_ = default_;
}

bool ControlMapRepository::listFromFile(const juce::String& name, const juce::File& file, juce::String& problem) {
  ControlMap map(-1, {});
  if (!map.load(file, problem)) return false;
  // Two files may carry the same id: the first one listed keeps it, the later one gets the lowest
  // free id.
  if (isIdTaken(map.getId())) map.setId(takeAvailableId());
  map.setName(name);
  add(name, map);
  return true;
}

// Gives the lowest id neither listed nor reserved and reserves it, so a second call before the
// first map is added gives another. With 0, 1 and 3 listed, two calls give 2 and 4.
int ControlMapRepository::takeAvailableId() {
  Lock lock(lock_);
  int id = 0;
  while (isIdTaken(id)) ++id;
  reservedIds_.insert(id);
  return id;
}

bool ControlMapRepository::isIdTaken(int id) const {
  if (reservedIds_.count(id) != 0) return true;
  for (const auto& listed : maps_)
    if (listed.second->getId() == id) return true;
  return false;
}

void ControlMapRepository::add(const juce::String& name, const ControlMap& map) {
  Lock lock(lock_);
  // The reservation ends even when the name is refused below, so the id becomes free again.
  reservedIds_.erase(map.getId());
  ControlMapName::check(name);
  if (maps_.count(name) != 0) throw ControlMapAlreadyExists(kAlreadyExists);
  maps_.emplace(name, std::make_shared<ControlMap>(map));
}

void ControlMapRepository::update(const juce::String& name, const ControlMap& map) {
  Lock lock(lock_);
  const auto listed = maps_.find(name);
  if (listed == maps_.end()) throw ControlMapNotFound(kNotFoundOnUpdate);
  checkWritable(name);
  // Assigns into the shared object instead of replacing the pointer, so clients holding this map
  // see the new content. A caller may also pass the listed map itself; then there is nothing to
  // copy.
  if (listed->second.get() != &map) *listed->second = map;
  reservedIds_.erase(map.getId());
}

void ControlMapRepository::remove(const juce::String& name) {
  Lock lock(lock_);
  const auto listed = maps_.find(name);
  if (listed == maps_.end()) throw ControlMapNotFound(kNotFoundOnRemove);
  // The file stays on disk until saveAll; an unbound repository has none to delete.
  if (saveFolder_ != juce::File()) filesToDelete_.add(fileOf(name));
  // A map created later under this name then counts as new, not as a change of the removed one.
  written_.erase(name);
  if (default_ == name) {
    // The default moves to the next name, wrapping round: of a, b and c, removing c makes a the
    // default. Wrapping back to the removed map means it was the last one. This has to be settled
    // before the erase below ends the iterator.
    auto next = std::next(listed);
    if (next == maps_.end()) next = maps_.begin();
    if (next == listed)
      default_.reset();
    else
      default_ = next->first;
  }
  unreadable_.erase(name);
  maps_.erase(listed);
}

void ControlMapRepository::setDefault(const juce::String& name) {
  Lock lock(lock_);
  if (maps_.count(name) == 0) throw ControlMapNotFound(kNotFoundOnUpdate);
  default_ = name;
}

std::shared_ptr<ControlMap> ControlMapRepository::get(const juce::String& name) const {
  Lock lock(lock_);
  const auto listed = maps_.find(name);
  return listed == maps_.end() ? getEmptyMap() : listed->second;
}

bool ControlMapRepository::exists(const juce::String& name) const {
  Lock lock(lock_);
  return maps_.count(name) != 0;
}

std::shared_ptr<ControlMap> ControlMapRepository::getDefault() const {
  Lock lock(lock_);
  // at() finds the name because load, setDefault and remove keep default_ on a listed map. Unlike
  // get, this returns null when there is none.
  return default_.has_value() ? maps_.at(*default_) : nullptr;
}

juce::String ControlMapRepository::getConfigName(int id) const {
  Lock lock(lock_);
  for (const auto& [name, map] : maps_)
    if (map->getId() == id) return name;
  return {};
}

juce::StringArray ControlMapRepository::getConfigNames() const {
  Lock lock(lock_);
  juce::StringArray names;
  for (const auto& listed : maps_) names.add(listed.first);
  return names;
}

int ControlMapRepository::getConfigCount() const {
  Lock lock(lock_);
  return static_cast<int>(maps_.size());
}

juce::String ControlMapRepository::unreadableReason(const juce::String& name) const {
  // An unlisted name also gives an empty reason, so checkWritable lets it pass; update looks the
  // name up first.
  Lock lock(lock_);
  const auto found = unreadable_.find(name);
  return found == unreadable_.end() ? juce::String() : found->second;
}

void ControlMapRepository::checkWritable(const juce::String& name) const {
  if (unreadableReason(name).isNotEmpty()) throw ControlMapUnreadable(kUnreadable);
}

bool ControlMapRepository::saveAll() {
  Lock lock(lock_);
  if (saveFolder_ == juce::File()) return false;
  const LibraryLock library(lockFolderOf(saveFolder_));
  if (!library.held()) return false;
  bool ok = true;
  // Deletions come before writes, so a map removed and then created again under the same name
  // keeps its new file.
  for (const auto& file : filesToDelete_) {
    std::error_code error;
    if (file.existsAsFile()) std::filesystem::remove(file.getFullPathName().toStdString(), error);
    if (error) DiskError::record(error.value());
    ok = !error && ok;
  }
  filesToDelete_.clear();
  // saveChanged stands left of the && so that one failure does not stop the remaining maps from
  // being written.
  for (const auto& [name, map] : maps_)
    if (unreadable_.count(name) == 0) ok = saveChanged(name, *map) && ok;
  // The default is written when it was chosen here, or when the file names none that is there:
  // then the one this process fell back on stays the default.
  const juce::File settings = saveFolder_.getChildFile(kMapRepositoryFile);
  // Read again under the folder lock, since another process may have changed the default after
  // load.
  const juce::String named = ConfigurationsFile::readDefault(settings);
  const bool namedIsThere = named.isNotEmpty() && fileOf(named).existsAsFile();
  if (default_.has_value() && (default_ != writtenDefault_ || !namedIsThere)) {
    if (!ConfigurationsFile::writeDefault(settings, *default_)) return false;
    writtenDefault_ = default_;
  }
  return ok;
}

// The file as another process may have left it, with this process's changes made in it. A map
// made here starts from nothing; one whose file went meanwhile starts from what was read.
bool ControlMapRepository::saveChanged(const juce::String& name, const ControlMap& map) {
  const auto written = written_.find(name);
  if (written != written_.end() && written->second.sameContent(map)) return true;
  const ControlMap before = written != written_.end() ? written->second : ControlMap(map.getId(), name);
  const juce::File file = fileOf(name);
  ControlMap merged = before;
  if (file.existsAsFile()) {
    // The file's present content becomes the base, which keeps what others wrote since; only the
    // differences between before and map are then applied to it.
    juce::String problem;
    merged = ControlMap(-1, name);
    // A file that cannot be read now is someone else's: it is not replaced.
    if (!merged.load(file, problem)) return false;
    merged.setName(name);
    // The file's own id stands unless this process changed it.
    if (before.getId() != map.getId()) merged.setId(map.getId());
  }
  merged.mergeChanges(before, map);
  if (!merged.save(file)) return false;
  // Noted only after a successful save, so a failed map is tried again. It records map, not
  // merged: otherwise a binding added by another process would look removed here at the next save.
  written_.insert_or_assign(name, map);
  return true;
}

void ControlMapRepository::forgetFolder() {
  Lock lock(lock_);
  // An empty saveFolder_ makes saveAll return at once. initialised_ stays set, so init cannot bind
  // this repository again.
  saveFolder_ = juce::File();
  filesToDelete_.clear();
}

// Listed names are checked plain file names (ControlMapName). The path is joined by hand:
// File::getChildFile would read a leading "~" as a home folder.
juce::File ControlMapRepository::fileOf(const juce::String& name) const {
  return juce::File(saveFolder_.getFullPathName() + juce::File::getSeparatorString() + ControlMapName::fileNameOf(name));
}

std::shared_ptr<ControlMap> ControlMapRepository::getEmptyMap() {
  std::lock_guard<std::mutex> guard(emptyMapLock);
  if (emptyMap == nullptr) emptyMap = std::make_shared<ControlMap>(-1, juce::String());
  return emptyMap;
}

void ControlMapRepository::clearStaticData() {
  std::lock_guard<std::mutex> guard(emptyMapLock);
  // Drops only this reference: holders keep their empty map, and the next getEmptyMap makes a new
  // one.
  emptyMap.reset();
}
