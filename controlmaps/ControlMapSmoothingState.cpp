/*
 * Moves tracked parameters step by step to their targets. insert or load creates the entries,
 * setTargetValue wakes one, and processMapping advances and reports it until it arrives.
 */
#include "controlmaps/ControlMapSmoothingState.h"

#include <cmath>

#include "controlmaps/ControlMap.h"
#include "controlmaps/ControlMapHandler.h"
#include "controlmaps/ControlSmoothing.h"

void ControlMapSmoothingState::setTargetValue(int parameter, float target) {
  const auto found = entries_.find(parameter);
  if (found == entries_.end()) return;
  found->second.target = target;
  found->second.active = true;
}

// An entry already there keeps its value and its glide.
void ControlMapSmoothingState::insert(int parameter) { entries_.try_emplace(parameter); }

void ControlMapSmoothingState::clear(int parameter) { entries_.erase(parameter); }

void ControlMapSmoothingState::load(const ControlMap& map) {
  entries_.clear();
  for (const int parameter : map.getMappedParameters()) entries_.try_emplace(parameter);
}

void ControlMapSmoothingState::processMapping(ControlMapHandler& handler) {
  for (auto& [parameter, entry] : entries_) {
    if (!entry.active) continue;
    const float next = ControlSmoothing::process(entry.target, entry.current);
    // Each step covers only a fraction of the distance, so the glide would creep on without this
    // snap. With target 1, a step reaching 0.996 is within 0.005: the handler gets exactly 1, then
    // nothing more.
    if (std::fabs(next - entry.target) < kSmoothingActiveEpsilon) {
      entry.current = entry.target;
      entry.active = false;
    } else {
      entry.current = next;
    }
    handler.handleControl(parameter, entry.current);
  }
}

const ControlMapSmoothingState::Entry* ControlMapSmoothingState::find(int parameter) const {
  const auto found = entries_.find(parameter);
  return found == entries_.end() ? nullptr : &found->second;
}
