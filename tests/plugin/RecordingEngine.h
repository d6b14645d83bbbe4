#pragma once
// An EngineAccess that keeps a patch table like the engine's and records every call, for tests of
// the parameter conversion and the cable routines. It may be told to have no room, and it counts
// how far a caller went past the room it asked for.

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "plugin/EngineAccess.h"

class RecordingEngine : public EngineAccess {
 public:
  struct Message {
    int64_t code;
    ParamKorvana record;
  };
  struct Patch {
    enum Kind { Connect, Disconnect } kind;
    int64_t input;
    int64_t output;  // -1 for a disconnect
    bool operator==(const Patch&) const = default;
  };

  RecordingEngine() { table_.fill(-1); }

  void sendMessage(const ParamKorvana& message, int64_t code) override {
    std::lock_guard lock(mutex_);
    messages_.push_back({code, message});
    countCommand();
  }
  void connect(int64_t output, int64_t input) override {
    std::lock_guard lock(mutex_);
    patches_.push_back({Patch::Connect, input, output});
    countCommand();
    if (table_.at(static_cast<size_t>(input)) >= 0) {
      ++refusedConnections_;  // the engine ignores a connection to a connected input
      return;
    }
    table_.at(static_cast<size_t>(input)) = output;
  }
  void disconnect(int64_t input) override {
    std::lock_guard lock(mutex_);
    patches_.push_back({Patch::Disconnect, input, -1});
    countCommand();
    table_.at(static_cast<size_t>(input)) = -1;
  }
  int64_t connectedOutput(int64_t input) const override {
    std::lock_guard lock(mutex_);
    return table_.at(static_cast<size_t>(input));
  }
  void setTrackerCurve(int64_t tracker, const float* points, int64_t count) override {
    std::lock_guard lock(mutex_);
    curves_.push_back({tracker, std::vector<float>(points, points + count)});
    countCommand();
  }
  void panicRestart() override {
    std::lock_guard lock(mutex_);
    ++restarts_;
  }
  bool hasRoomFor(int64_t commands) const override {
    std::lock_guard lock(mutex_);
    asked_ = commands;
    sentSinceAsked_ = 0;
    return room_;
  }
  bool takeExternalInputFlag() override { return std::exchange(externalInput_, false); }
  bool takeSequencerClockFlag() override { return std::exchange(sequencerClock_, false); }
  bool sequencerStepLit(int step) const override { return step == litStep_; }

  // What was recorded, and forgetting it.
  std::vector<Message> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::vector<Patch> patches() const {
    std::lock_guard lock(mutex_);
    return patches_;
  }
  std::vector<int64_t> codes() const {
    std::vector<int64_t> result;
    for (const Message& m : messages()) result.push_back(m.code);
    return result;
  }
  // The record of the last message sent with `code`.
  std::optional<ParamKorvana> last(int64_t code) const {
    std::lock_guard lock(mutex_);
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
      if (it->code == code) return it->record;
    }
    return std::nullopt;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
    patches_.clear();
    curves_.clear();
    sentSinceAsked_ = 0;
    mostPastRoom_ = 0;
  }
  void setRoom(bool room) {
    std::lock_guard lock(mutex_);
    room_ = room;
  }
  // The most commands sent past the room last asked for, since the last clear.
  int64_t mostPastRoom() const {
    std::lock_guard lock(mutex_);
    return mostPastRoom_;
  }
  struct Curve {
    int64_t tracker;
    std::vector<float> points;
  };
  std::vector<Curve> curves() const {
    std::lock_guard lock(mutex_);
    return curves_;
  }
  std::array<int64_t, 77> table() const {
    std::lock_guard lock(mutex_);
    return table_;
  }
  int refusedConnections() const {
    std::lock_guard lock(mutex_);
    return refusedConnections_;
  }
  int restarts() const {
    std::lock_guard lock(mutex_);
    return restarts_;
  }

  bool externalInput_ = false;
  bool sequencerClock_ = false;
  int litStep_ = -1;

 private:
  void countCommand() {
    ++sentSinceAsked_;
    mostPastRoom_ = std::max(mostPastRoom_, sentSinceAsked_ - asked_);
  }

  mutable std::mutex mutex_;
  bool room_ = true;
  mutable int64_t asked_ = 0;
  mutable int64_t sentSinceAsked_ = 0;
  int64_t mostPastRoom_ = 0;
  std::vector<Message> messages_;
  std::vector<Patch> patches_;
  std::vector<Curve> curves_;
  std::array<int64_t, 77> table_{};
  int refusedConnections_ = 0;
  int restarts_ = 0;
};
