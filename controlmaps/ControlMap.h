#pragma once
// A named set of bindings from MIDI controls to parameters, each with its own range. Maps are
// shared by every instance that selects them: all changes of bindings happen under one
// process-wide lock, which the audio thread only ever tries. Learn requests from the audio
// thread wait in a lock-free ring until the editor's idle turns them into bindings.

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <mutex>
#include <vector>

#include "controlmaps/CircularFifo.h"
#include "controlmaps/ControlKey.h"
#include "controlmaps/ControlMapEntry.h"
#include "controlmaps/ControlMapInterface.h"
#include "controlmaps/SaveableInterface.h"
#include "presets/ParamIds.h"

class ControlMapSmoothingState;

// Guards the bindings of every map of the process.
extern std::recursive_mutex gControlMapMutex;

class ControlMap final : public ControlMapInterface, public SaveableInterface {
 public:
  static constexpr ControlKey kNullKey{Type::none, -1};
  static constexpr std::array<const char*, 3> kTypeAttributes{"none", "cc", "nrpn"};
  static constexpr int kRequestCapacity = 16;
  // Bindings read from files must name a stored parameter.
  static constexpr int kLastParameter = ParamId::MIDI_CHANNEL;

  static constexpr const char* kMainMapTag = "map";
  static constexpr const char* kMainMapNameAttribute = "name";
  static constexpr const char* kMainMapIDAttribute = "id";
  static constexpr const char* kMapTag = "map";
  static constexpr const char* kMapNameAttribute = "name";
  static constexpr const char* kDefaultMapName = "map";
  static constexpr const char* kControlTag = "control";
  static constexpr const char* kTypeAttribute = "type";
  static constexpr const char* kControlIdAttribute = "id";
  static constexpr const char* kEntryTag = "entry";
  static constexpr const char* kEntryParameterAttribute = "param";
  static constexpr const char* kEntryMinAttribute = "min";
  static constexpr const char* kEntryMaxAttribute = "max";

  struct AssignmentRequest {
    Type type = Type::none;
    int id = -1;
    int parameter = -1;
    float value = 0.0f;
  };

  ControlMap(int id, const juce::String& name);
  ControlMap(const ControlMap& other);
  ControlMap& operator=(const ControlMap& other);

  int getId() const { return id_; }
  void setId(int id) { id_ = id; }
  const juce::String& getName() const { return name_; }
  void setName(const juce::String& name) { name_ = name; }

  void addEntry(Type type, int id, int parameter);
  void removeEntry(Type type, int id, int parameter);
  void removeParameter(int parameter);
  void clear();
  void setMin(Type type, int id, int parameter, float value);
  void setMax(Type type, int id, int parameter, float value);
  float getMin(Type type, int id, int parameter) const;
  float getMax(Type type, int id, int parameter) const;

  // Lookups without the lock: for the GUI thread and for the audio thread under the client lock.
  bool hasEntry(Type type, int id, int parameter) const;
  bool isMapped(int parameter) const { return parameterIndex_.count(parameter) != 0; }
  ControlKey getKey(int parameter) const;
  Type getControlType(int parameter) const { return getKey(parameter).type; }
  int getControlId(int parameter) const { return getKey(parameter).id; }
  std::vector<int> getMappedParameters() const;
  // The entries filed under one key, in binding order.
  std::vector<ControlMapEntry> getEntries(Type type, int id) const;

  // Whether both maps carry the same id and the same bindings, ranges included, in one order.
  bool sameContent(const ControlMap& other) const;
  // Makes here the changes that lead from `before` to `after`: each parameter whose binding
  // (control and range) differs between the two takes after's binding, or none; the bindings of
  // the other parameters stay as this map has them.
  void mergeChanges(const ControlMap& before, const ControlMap& after);

  void requestForAssignment(Type type, int id, int parameter, float value) override;
  // Audio thread: sends every binding's target for this control to the state; drops the value
  // when another thread holds the lock.
  virtual void processControl(ControlMapSmoothingState* state, Type type, int id, float value);
  // GUI thread: turns every waiting learn request into a binding.
  virtual void handleAssignmentRequest(ControlMapSmoothingState* state);
  bool load(const juce::File& file) override;
  // load, telling why a file could not be read.
  bool load(const juce::File& file, juce::String& problem);
  bool save(const juce::File& file) override;

 private:
  using Entries = std::multimap<ControlKey, ControlMapEntry>;

  Entries::iterator findEntry(Type type, int id, int parameter);
  Entries::const_iterator findEntry(Type type, int id, int parameter) const;
  void eraseEntry(Entries::iterator entry);
  // The entry that binds the parameter, or null.
  const ControlMapEntry* bindingOf(int parameter) const;
  void readBindings(const juce::XmlElement& map);
  juce::String toXmlText() const;

  Entries entries_;
  std::map<int, ControlKey> parameterIndex_;
  int id_;
  juce::String name_;
  CircularFifo<AssignmentRequest, kRequestCapacity> requests_;
};
