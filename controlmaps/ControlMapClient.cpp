/*
 * Connects one instance to the shared repository: it holds the selected map, the smoothing state
 * that belongs to it and what is being learnt. Editing methods wait for a process-wide lock, while
 * learn, processControl and processMapping only try it and give up when it is taken. In learn
 * mode, learn queues a request in the map, handleAssignmentRequest later binds it, and
 * processMapping passes smoothed values to the handler.
 */
#include "controlmaps/ControlMapClient.h"

#include "controlmaps/ControlMapName.h"
#include "controlmaps/ControlMapRepository.h"

// Recursive because create and duplicate call load, which locks again. Methods here take this lock
// before the map's own lock; taking them the other way round could deadlock.
std::recursive_mutex gControlMapClientMutex;

namespace {
using TryLock = std::unique_lock<std::recursive_mutex>;
}

ControlMapClient::ControlMapClient() : repository_(ControlMapRepository::acquire()) {}

ControlMapClient::~ControlMapClient() {
  {
    Lock lock(gControlMapClientMutex);
    currentMap_.reset();
  }
  repository_.reset();
}

// The repository finds maps by name, so the id is turned into a name first.
void ControlMapClient::load(int id) {
  Lock lock(gControlMapClientMutex);
  select(repository_->get(repository_->getConfigName(id)));
}

void ControlMapClient::load(const juce::String& name) {
  Lock lock(gControlMapClientMutex);
  select(repository_->get(name));
}

// Call with the lock held and a map that is not null, as it is dereferenced at once. The smoothing
// state is reloaded in the same locked step, so the audio thread cannot pair it with the previous
// map.
void ControlMapClient::select(std::shared_ptr<ControlMap> map) {
  currentMap_ = std::move(map);
  smoothing_.load(*currentMap_);
}

std::shared_ptr<ControlMap> ControlMapClient::getDefault() const { return repository_->getDefault(); }

std::shared_ptr<ControlMap> ControlMapClient::getControlMap(const juce::String& name) const {
  return repository_->get(name);
}

int ControlMapClient::getConfigCount() const { return repository_->getConfigCount(); }

juce::StringArray ControlMapClient::getConfigNames() const { return repository_->getConfigNames(); }

// Compares ids, not objects, so a copy with the same id counts as current.
bool ControlMapClient::isCurrent(const ControlMap& map) const {
  Lock lock(gControlMapClientMutex);
  return currentMap_ != nullptr && currentMap_->getId() == map.getId();
}

// The returned pointer keeps the map alive even if another one is selected meanwhile.
std::shared_ptr<ControlMap> ControlMapClient::getCurrentMap() const {
  Lock lock(gControlMapClientMutex);
  return currentMap_;
}

// The name is checked before an id is taken. A name that exists already is not added again: its
// map is selected and then emptied.
void ControlMapClient::create(const juce::String& name) {
  Lock lock(gControlMapClientMutex);
  ControlMapName::check(name);
  repository_->checkWritable(name);
  const int id = repository_->takeAvailableId();
  if (!repository_->exists(name)) repository_->add(name, ControlMap(id, name));
  load(name);
  currentMap_->clear();
}

void ControlMapClient::duplicate(const juce::String& name) {
  Lock lock(gControlMapClientMutex);
  ControlMapName::check(name);
  const int id = repository_->takeAvailableId();
  // A copy by value, so the new id and name do not touch the map it came from.
  ControlMap copy(currentMap_ != nullptr ? *currentMap_ : *ControlMapRepository::getEmptyMap());
  copy.setId(id);
  copy.setName(name);
  repository_->add(name, copy);
  load(name);
}

void ControlMapClient::remove() {
  Lock lock(gControlMapClientMutex);
  if (currentMap_ == nullptr) return;
  repository_->remove(currentMap_->getName());
  auto fallback = repository_->getDefault();
  // The empty map stands in when there is no default, since select needs a map.
  select(fallback != nullptr ? fallback : ControlMapRepository::getEmptyMap());
}

// A map whose name the repository does not list, or no map, is silently not saved.
void ControlMapClient::save() {
  Lock lock(gControlMapClientMutex);
  if (currentMap_ == nullptr || !repository_->exists(currentMap_->getName())) return;
  repository_->update(currentMap_->getName(), *currentMap_);
}

// Looks up the parameter's present control so that setMin and setMax reach its binding. An unbound
// parameter gives type none and id -1, which sends them to the client's default bounds instead.
void ControlMapClient::setLearntParameter(int parameter) {
  Lock lock(gControlMapClientMutex);
  if (currentMap_ == nullptr) return;
  learntParameter_.store(parameter);
  const ControlKey key = currentMap_->getKey(parameter);
  learntControlId_.store(key.id);
  learntControlType_.store(key.type);
}

Type ControlMapClient::getControlType(int parameter) const {
  Lock lock(gControlMapClientMutex);
  return currentMap_ == nullptr ? Type::none : currentMap_->getControlType(parameter);
}

int ControlMapClient::getControlId(int parameter) const {
  Lock lock(gControlMapClientMutex);
  return currentMap_ == nullptr ? -1 : currentMap_->getControlId(parameter);
}

// Without a complete key the client's own default is the answer, the same value setMin changes
// when no control is known.
float ControlMapClient::getMin(Type type, int id, int parameter) const {
  Lock lock(gControlMapClientMutex);
  if (currentMap_ == nullptr || type == Type::none || id < 0 || parameter < 0) return defaultMin_;
  return currentMap_->getMin(type, id, parameter);
}

float ControlMapClient::getMax(Type type, int id, int parameter) const {
  Lock lock(gControlMapClientMutex);
  if (currentMap_ == nullptr || type == Type::none || id < 0 || parameter < 0) return defaultMax_;
  return currentMap_->getMax(type, id, parameter);
}

void ControlMapClient::setMin(float value) {
  Lock lock(gControlMapClientMutex);
  if (currentMap_ == nullptr) return;
  const Type type = learntControlType_.load();
  const int id = learntControlId_.load();
  if (type != Type::none && id >= 0)
    currentMap_->setMin(type, id, learntParameter_.load(), value);
  else
    defaultMin_ = value;
}

void ControlMapClient::setMax(float value) {
  Lock lock(gControlMapClientMutex);
  if (currentMap_ == nullptr) return;
  const Type type = learntControlType_.load();
  const int id = learntControlId_.load();
  if (type != Type::none && id >= 0)
    currentMap_->setMax(type, id, learntParameter_.load(), value);
  else
    defaultMax_ = value;
}

void ControlMapClient::clear(int parameter) {
  Lock lock(gControlMapClientMutex);
  if (currentMap_ == nullptr) return;
  currentMap_->removeParameter(parameter);
  // learn ignores a control whose id is the learnt one, so without this reset the control just
  // removed could not be learnt again.
  learntControlId_.store(-1);
  learntControlType_.store(Type::none);
  smoothing_.clear(parameter);
}

void ControlMapClient::assign(Type type, int id, int parameter) {
  Lock lock(gControlMapClientMutex);
  if (currentMap_ == nullptr) return;
  currentMap_->addEntry(type, id, parameter);
  learntControlId_.store(id);
  learntControlType_.store(type);
  smoothing_.insert(parameter);
}

void ControlMapClient::handleAssignmentRequest() {
  Lock lock(gControlMapClientMutex);
  if (currentMap_ != nullptr) currentMap_->handleAssignmentRequest(&smoothing_);
}

// Storing the id at once makes a turning knob queue one request instead of one per message: if cc
// 74 sends 64, 65, 66, only the 64 is queued. Comparing ids without the type is enough, because
// nrpn ids start at 128, above the cc numbers.
void ControlMapClient::learn(Type type, int id, float value) {
  TryLock lock(gControlMapClientMutex, std::try_to_lock);
  if (!lock.owns_lock() || currentMap_ == nullptr) return;
  const int parameter = learntParameter_.load();
  if (!learnMode_.load() || parameter < 0 || currentMap_->hasEntry(type, id, parameter) ||
      id == learntControlId_.load())
    return;
  currentMap_->requestForAssignment(type, id, parameter, value);
  learntControlId_.store(id);
  learntControlType_.store(type);
}

// If the lock is taken, this value is dropped; the next message from the control tries again.
void ControlMapClient::processControl(Type type, int id, float value) {
  TryLock lock(gControlMapClientMutex, std::try_to_lock);
  if (lock.owns_lock() && currentMap_ != nullptr) currentMap_->processControl(&smoothing_, type, id, value);
}

// While the lock is taken, the handler gets no values for this piece.
void ControlMapClient::processMapping(ControlMapHandler& handler) {
  TryLock lock(gControlMapClientMutex, std::try_to_lock);
  if (lock.owns_lock() && currentMap_ != nullptr) smoothing_.processMapping(handler);
}
