#pragma once
// The parameters one client glides towards their mapped targets. Only tracked parameters take
// targets; tracking is set up on the GUI thread, the steps run on the audio thread under the
// client lock and only walk the existing entries (no allocation there).

#include <map>

class ControlMap;
class ControlMapHandler;

class ControlMapSmoothingState {
 public:
  static constexpr float kSmoothingActiveEpsilon = 0.005f;

  struct Entry {
    bool active = false;
    float target = 0.0f;
    float current = 0.0f;
  };

  void setTargetValue(int parameter, float target);
  void insert(int parameter);
  void clear(int parameter);
  // Tracks exactly the parameters bound in the map, all at rest at 0.
  void load(const ControlMap& map);
  // One step for every active parameter, in increasing parameter id.
  void processMapping(ControlMapHandler& handler);

  const Entry* find(int parameter) const;
  int getTrackedCount() const { return static_cast<int>(entries_.size()); }

 private:
  std::map<int, Entry> entries_;
};
