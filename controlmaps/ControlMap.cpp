/*
 * Keeps bindings in two structures that must agree: a multimap from control key to entries, and an
 * index from parameter to its key. One control may drive several parameters, but a parameter has
 * at most one control. addEntry and eraseEntry update both sides together, and the other edits,
 * file loading and learn requests go through them. Learn requests wait in the ring until
 * handleAssignmentRequest binds them. Saving walks the multimap, whose key order groups the
 * bindings of one control.
 */
#include "controlmaps/ControlMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "controlmaps/ControlMapSmoothingState.h"
#include "controlmaps/SafeXmlReader.h"
#include "platform/os/AtomicFile.h"

// Recursive because the locking methods nest: mergeChanges calls addEntry, which may call
// removeParameter and then removeEntry, each taking the lock again.
std::recursive_mutex gControlMapMutex;

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

// Enough digits that a float survives the trip through text.
juce::String formatBound(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// The comparison is case-sensitive. An unknown name gives none, which canFire refuses, so
// readBindings skips that control.
Type typeFromName(const juce::String& name) {
  if (name == ControlMap::kTypeAttributes[static_cast<int>(Type::cc)]) return Type::cc;
  if (name == ControlMap::kTypeAttributes[static_cast<int>(Type::nrpn)]) return Type::nrpn;
  return Type::none;
}
}  // namespace

ControlMap::ControlMap(int id, const juce::String& name) : id_(id), name_(name) {}

ControlMap::ControlMap(const ControlMap& other) : id_(other.id_), name_(other.name_) {
  Lock lock(gControlMapMutex);
  entries_ = other.entries_;
  parameterIndex_ = other.parameterIndex_;
  // Learn requests still waiting are copied too; from then on each map drains its own ring.
  requests_ = other.requests_;
}

ControlMap& ControlMap::operator=(const ControlMap& other) {
  if (this == &other) return *this;
  Lock lock(gControlMapMutex);
  entries_ = other.entries_;
  parameterIndex_ = other.parameterIndex_;
  id_ = other.id_;
  name_ = other.name_;
  requests_ = other.requests_;
  return *this;
}

// Binding a parameter moves it: with parameter 20 on cc 7, adding it to cc 74 first removes the cc
// 7 entry together with its range. Other parameters on cc 7 stay.
void ControlMap::addEntry(Type type, int id, int parameter) {
  Lock lock(gControlMapMutex);
  const ControlKey key{type, id};
  const auto bound = parameterIndex_.find(parameter);
  if (bound != parameterIndex_.end()) {
    // The same control again leaves the entry alone, so its range is kept.
    if (bound->second == key) return;
    removeParameter(parameter);
  }
  entries_.emplace(key, ControlMapEntry(parameter));
  parameterIndex_[parameter] = key;
}

// A negative parameter removes every entry filed under the key; otherwise only that parameter's
// entry goes.
void ControlMap::removeEntry(Type type, int id, int parameter) {
  Lock lock(gControlMapMutex);
  if (parameter >= 0) {
    const auto entry = findEntry(type, id, parameter);
    if (entry != entries_.end()) eraseEntry(entry);
    return;
  }
  // The loop steps past an entry before erasing it, because erasing invalidates the iterator to
  // it. Iterators to the other entries, last included, stay valid.
  auto [first, last] = entries_.equal_range(ControlKey{type, id});
  while (first != last) eraseEntry(first++);
}

void ControlMap::removeParameter(int parameter) {
  Lock lock(gControlMapMutex);
  const auto bound = parameterIndex_.find(parameter);
  if (bound == parameterIndex_.end()) return;
  const ControlKey key = bound->second;
  removeEntry(key.type, key.id, parameter);
}

// Only the bindings go; the id, the name and the waiting learn requests stay.
void ControlMap::clear() {
  Lock lock(gControlMapMutex);
  entries_.clear();
  parameterIndex_.clear();
}

void ControlMap::setMin(Type type, int id, int parameter, float value) {
  Lock lock(gControlMapMutex);
  const auto entry = findEntry(type, id, parameter);
  if (entry != entries_.end()) entry->second.setMin(value);
}

void ControlMap::setMax(Type type, int id, int parameter, float value) {
  Lock lock(gControlMapMutex);
  const auto entry = findEntry(type, id, parameter);
  if (entry != entries_.end()) entry->second.setMax(value);
}

// Without such a binding the entry's default bound is returned, so a caller cannot tell that case
// from a binding with the default range.
float ControlMap::getMin(Type type, int id, int parameter) const {
  Lock lock(gControlMapMutex);
  const auto entry = findEntry(type, id, parameter);
  return entry == entries_.end() ? ControlMapEntry::kDefaultMinValue : entry->second.getMin();
}

float ControlMap::getMax(Type type, int id, int parameter) const {
  Lock lock(gControlMapMutex);
  const auto entry = findEntry(type, id, parameter);
  return entry == entries_.end() ? ControlMapEntry::kDefaultMaxValue : entry->second.getMax();
}

bool ControlMap::hasEntry(Type type, int id, int parameter) const {
  const auto bound = parameterIndex_.find(parameter);
  return bound != parameterIndex_.end() && bound->second == ControlKey{type, id};
}

ControlKey ControlMap::getKey(int parameter) const {
  const auto bound = parameterIndex_.find(parameter);
  return bound == parameterIndex_.end() ? kNullKey : bound->second;
}

// The index is ordered, so the parameters come out ascending and without duplicates.
std::vector<int> ControlMap::getMappedParameters() const {
  Lock lock(gControlMapMutex);
  std::vector<int> parameters;
  parameters.reserve(parameterIndex_.size());
  for (const auto& bound : parameterIndex_) parameters.push_back(bound.first);
  return parameters;
}

// Returns copies, so the caller can use them after the lock is released.
std::vector<ControlMapEntry> ControlMap::getEntries(Type type, int id) const {
  Lock lock(gControlMapMutex);
  std::vector<ControlMapEntry> found;
  auto [first, last] = entries_.equal_range(ControlKey{type, id});
  for (; first != last; ++first) found.push_back(first->second);
  return found;
}

// The name is not compared. Bounds must match exactly, and binding order under one key counts: cc
// 7 to parameters 3 then 9 differs from cc 7 to 9 then 3.
bool ControlMap::sameContent(const ControlMap& other) const {
  Lock lock(gControlMapMutex);
  const auto sameEntry = [](const Entries::value_type& a, const Entries::value_type& b) {
    return a.first == b.first && a.second.getParameter() == b.second.getParameter() &&
           a.second.getMin() == b.second.getMin() && a.second.getMax() == b.second.getMax();
  };
  return id_ == other.id_ && std::equal(entries_.begin(), entries_.end(), other.entries_.begin(),
                                        other.entries_.end(), sameEntry);
}

// The pointer leads into the multimap, so it may be used only while the binding exists;
// mergeChanges holds the lock for that reason.
const ControlMapEntry* ControlMap::bindingOf(int parameter) const {
  const ControlKey key = getKey(parameter);
  const auto entry = findEntry(key.type, key.id, parameter);
  return entry != entries_.end() ? &entry->second : nullptr;
}

// If parameter 5 goes from cc 1 in before to cc 2 in after, it moves to cc 2 here. If parameter 9
// is the same in both, it is left alone even where this map binds it differently.
void ControlMap::mergeChanges(const ControlMap& before, const ControlMap& after) {
  Lock lock(gControlMapMutex);
  // The union is needed: a removed binding appears only in before, an added one only in after.
  std::set<int> parameters;
  for (const auto& bound : before.parameterIndex_) parameters.insert(bound.first);
  for (const auto& bound : after.parameterIndex_) parameters.insert(bound.first);
  for (const int parameter : parameters) {
    const ControlMapEntry* was = before.bindingOf(parameter);
    const ControlMapEntry* is = after.bindingOf(parameter);
    const ControlKey key = after.getKey(parameter);
    if (was != nullptr && is != nullptr && before.getKey(parameter) == key && was->getMin() == is->getMin() &&
        was->getMax() == is->getMax())
      continue;
    if (is == nullptr) {
      removeParameter(parameter);
      continue;
    }
    // When only the range changed, addEntry returns early and the two setters below do the work.
    addEntry(key.type, key.id, parameter);
    setMin(key.type, key.id, parameter, is->getMin());
    setMax(key.type, key.id, parameter, is->getMax());
  }
}

// Takes no lock, since learn calls it on the audio thread. With 16 requests already waiting, push
// stores nothing and this one is dropped.
void ControlMap::requestForAssignment(Type type, int id, int parameter, float value) {
  requests_.push(AssignmentRequest{type, id, parameter, value});
}

void ControlMap::processControl(ControlMapSmoothingState* state, Type type, int id, float value) {
  // load keeps this lock while it reads a file, so waiting here could stall the audio thread.
  std::unique_lock<std::recursive_mutex> lock(gControlMapMutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  auto [first, last] = entries_.equal_range(ControlKey{type, id});
  for (; first != last; ++first) {
    const float target = first->second.processTargetValue(value);
    if (state != nullptr) state->setTargetValue(first->second.getParameter(), target);
  }
}

void ControlMap::handleAssignmentRequest(ControlMapSmoothingState* state) {
  AssignmentRequest request;
  while (requests_.pop(request)) {
    // The binding must exist before processControl runs, or the value that caused the learning
    // would find no entry to act on.
    addEntry(request.type, request.id, request.parameter);
    processControl(state, request.type, request.id, request.value);
    if (state != nullptr) state->insert(request.parameter);
  }
}

bool ControlMap::load(const juce::File& file) {
  juce::String ignored;
  return load(file, ignored);
}

// Bindings already here are not cleared first; a parameter the file names takes the file's
// binding. The name and id are replaced only when the root has those attributes, and they are
// taken before the root's tag is checked.
bool ControlMap::load(const juce::File& file, juce::String& problem) {
  Lock lock(gControlMapMutex);
  const auto root = SafeXmlReader::read(file, &problem);
  if (root == nullptr) return false;
  if (root->hasAttribute(kMainMapNameAttribute)) name_ = root->getStringAttribute(kMainMapNameAttribute);
  if (root->hasAttribute(kMainMapIDAttribute)) id_ = root->getIntAttribute(kMainMapIDAttribute);
  if (!root->hasTagName(kMainMapTag)) return true;
  // The root and its child share the tag "map"; only children also named "map" supply bindings.
  for (const auto* map : root->getChildWithTagNameIterator(kMapTag))
    if (map->getStringAttribute(kMapNameAttribute) == kDefaultMapName) readBindings(*map);
  return true;
}

// Files come from anywhere: only bindings a live control can reach, on a stored parameter, with
// finite bounds, are taken.
void ControlMap::readBindings(const juce::XmlElement& map) {
  for (const auto* control : map.getChildWithTagNameIterator(kControlTag)) {
    // A missing id reads as 0, which is a valid cc number but lies below the nrpn range starting
    // at 128.
    const ControlKey key{typeFromName(control->getStringAttribute(kTypeAttribute)),
                         control->getIntAttribute(kControlIdAttribute, 0)};
    if (!key.canFire()) continue;
    for (const auto* entry : control->getChildWithTagNameIterator(kEntryTag)) {
      const int parameter = entry->getIntAttribute(kEntryParameterAttribute, 0);
      const auto min = static_cast<float>(entry->getDoubleAttribute(kEntryMinAttribute, 0.0));
      const auto max = static_cast<float>(entry->getDoubleAttribute(kEntryMaxAttribute, 0.0));
      if (parameter < 0 || parameter > kLastParameter || !std::isfinite(min) || !std::isfinite(max)) continue;
      // If a file lists a parameter under two controls, the later one wins, as addEntry moves the
      // binding.
      addEntry(key.type, key.id, parameter);
      setMin(key.type, key.id, parameter, min);
      setMax(key.type, key.id, parameter, max);
    }
  }
}

juce::String ControlMap::toXmlText() const {
  Lock lock(gControlMapMutex);
  juce::XmlElement root(kMainMapTag);
  root.setAttribute(kMainMapNameAttribute, name_);
  root.setAttribute(kMainMapIDAttribute, id_);
  auto* map = root.createNewChildElement(kMapTag);
  map->setAttribute(kMapNameAttribute, kDefaultMapName);
  juce::XmlElement* control = nullptr;
  ControlKey controlKey = kNullKey;
  // Equal keys are neighbours in the multimap, so a new control element is opened only when the
  // key changes: cc 7 to 3 and cc 7 to 9 share one element, and cc 10 opens the next.
  for (const auto& [key, entry] : entries_) {
    if (control == nullptr || !(key == controlKey)) {
      control = map->createNewChildElement(kControlTag);
      // The enum value is the index, so the order of kTypeAttributes must follow the values of
      // Type.
      control->setAttribute(kTypeAttribute, kTypeAttributes[static_cast<size_t>(key.type)]);
      control->setAttribute(kControlIdAttribute, key.id);
      controlKey = key;
    }
    auto* element = control->createNewChildElement(kEntryTag);
    element->setAttribute(kEntryParameterAttribute, entry.getParameter());
    element->setAttribute(kEntryMinAttribute, formatBound(entry.getMin()));
    element->setAttribute(kEntryMaxAttribute, formatBound(entry.getMax()));
  }
  return root.toString(juce::XmlElement::TextFormat());
}

bool ControlMap::save(const juce::File& file) {
  return AtomicFile::write(file.getFullPathName().toStdString(), toXmlText().toStdString()) == 0;
}

ControlMap::Entries::iterator ControlMap::findEntry(Type type, int id, int parameter) {
  const auto found = std::as_const(*this).findEntry(type, id, parameter);
  return entries_.erase(found, found);  // the same position, without const
}

// A negative parameter matches the first entry under the key.
ControlMap::Entries::const_iterator ControlMap::findEntry(Type type, int id, int parameter) const {
  auto [first, last] = entries_.equal_range(ControlKey{type, id});
  for (; first != last; ++first)
    if (parameter < 0 || first->second.getParameter() == parameter) return first;
  return entries_.end();
}

void ControlMap::eraseEntry(Entries::iterator entry) {
  // The index goes first: both the parameter and the key are read through the iterator, which the
  // erase below invalidates. The index is left alone if it names another key.
  const auto bound = parameterIndex_.find(entry->second.getParameter());
  if (bound != parameterIndex_.end() && bound->second == entry->first) parameterIndex_.erase(bound);
  entries_.erase(entry);
}
