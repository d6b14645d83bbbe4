#include "plugin/NoteQueue.h"

#include <cstddef>

void NoteQueue::store(int64_t slot, int64_t key, int64_t velocity, int64_t offset) {
  keys_[static_cast<std::size_t>(slot)] = key;
  velocities_[static_cast<std::size_t>(slot)] = velocity;
  offsets_[static_cast<std::size_t>(slot)] = offset;
}

void NoteQueue::append(int64_t key, int64_t velocity, int64_t offset) {
  const bool isRelease = velocity == 0;
  if (count_ == kCapacity) {
    if (!isRelease) return;
    if (!makeRoomForRelease()) {
      // Only releases are queued: the last one releases everything, this one included.
      keys_[kCapacity - 1] = kAllNotesOffKey;
      offsets_[kCapacity - 1] = offset;
      return;
    }
  }
  store(count_, key, velocity, offset);
  ++count_;
}

bool NoteQueue::makeRoomForRelease() {
  for (int64_t slot = count_ - 1; slot >= 0; --slot) {
    if (velocities_[static_cast<std::size_t>(slot)] == 0) continue;
    if (holding_ && slot < heldFrom_) --heldFrom_;
    for (int64_t next = slot + 1; next < count_; ++next) {
      const auto from = static_cast<std::size_t>(next);
      store(next - 1, keys_[from], velocities_[from], offsets_[from]);
    }
    --count_;
    return true;
  }
  return false;
}

bool NoteQueue::takeDue(int64_t position, Event& event) {
  if (readIndex_ >= (holding_ ? heldFrom_ : count_)) return false;
  const auto slot = static_cast<std::size_t>(readIndex_);
  if (offsets_[slot] > position) return false;
  event = {keys_[slot], velocities_[slot], offsets_[slot]};
  ++readIndex_;
  return true;
}

void NoteQueue::hold() {
  if (holding_) return;
  holding_ = true;
  heldFrom_ = count_;
}

void NoteQueue::endBlock() {
  if (!holding_) {
    count_ = 0;
    return;
  }
  // The held events move to the front, due as soon as they are let go.
  for (int64_t slot = heldFrom_; slot < count_; ++slot) {
    const auto from = static_cast<std::size_t>(slot);
    store(slot - heldFrom_, keys_[from], velocities_[from], 0);
  }
  count_ -= heldFrom_;
  heldFrom_ = 0;
}

void NoteQueue::reset() {
  holding_ = false;
  heldFrom_ = 0;
  keys_.fill(0);
  velocities_.fill(0);
  offsets_.fill(0);
  count_ = 0;
  readIndex_ = 0;
}
