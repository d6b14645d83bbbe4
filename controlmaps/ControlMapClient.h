#pragma once
// One plug-in instance's handle on the shared configurations: the selected map, the smoothing
// of mapped parameters and the state of MIDI learn. The audio-thread operations (learn,
// processControl, processMapping) only try the process-wide client lock and drop their work
// when it is busy; every other operation runs on non-audio threads and may block on it.

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "controlmaps/ControlMap.h"
#include "controlmaps/ControlMapSmoothingState.h"

class ControlMapHandler;
class ControlMapRepository;

// Shared by the clients of all instances.
extern std::recursive_mutex gControlMapClientMutex;

class ControlMapClient {
 public:
  ControlMapClient();
  ~ControlMapClient();
  ControlMapClient(const ControlMapClient&) = delete;
  ControlMapClient& operator=(const ControlMapClient&) = delete;

  // Selection; an unknown id or name selects the shared empty map.
  void load(int id);
  void load(const juce::String& name);
  std::shared_ptr<ControlMap> getDefault() const;
  std::shared_ptr<ControlMap> getControlMap(const juce::String& name) const;
  int getConfigCount() const;
  juce::StringArray getConfigNames() const;
  bool isCurrent(const ControlMap& map) const;
  // The selected map, null when none.
  std::shared_ptr<ControlMap> getCurrentMap() const;

  // Configurations; the repository's exceptions pass to the caller.
  void create(const juce::String& name);
  void duplicate(const juce::String& name);
  void remove();
  void save();

  // Learn and ranges, GUI thread.
  void setLearnMode(bool on) { learnMode_.store(on); }
  bool isLearnMode() const { return learnMode_.load(); }
  void setLearntParameter(int parameter);
  int getLearntParameter() const { return learntParameter_.load(); }
  Type getControlType(int parameter) const;
  int getControlId(int parameter) const;
  float getMin(Type type, int id, int parameter) const;
  float getMax(Type type, int id, int parameter) const;
  void setMin(float value);
  void setMax(float value);
  void clear(int parameter);
  void assign(Type type, int id, int parameter);
  void handleAssignmentRequest();

  // Audio thread: never waits, never allocates.
  void learn(Type type, int id, float value);
  void processControl(Type type, int id, float value);
  void processMapping(ControlMapHandler& handler);

 private:
  using Lock = std::lock_guard<std::recursive_mutex>;
  void select(std::shared_ptr<ControlMap> map);

  std::atomic<int> learntParameter_{-1};
  // Written by learn on the audio thread and by the GUI operations, hence atomic.
  std::atomic<int> learntControlId_{-1};
  std::atomic<Type> learntControlType_{Type::none};
  float defaultMin_ = ControlMapEntry::kDefaultMinValue;
  float defaultMax_ = ControlMapEntry::kDefaultMaxValue;
  std::shared_ptr<ControlMap> currentMap_;
  std::atomic<bool> learnMode_{false};
  ControlMapSmoothingState smoothing_;
  std::shared_ptr<ControlMapRepository> repository_;
};
