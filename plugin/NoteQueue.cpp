/*
 * Buffers key events in arrival order in parallel fixed-size arrays and gives each out once the
 * position asked for reaches its offset; velocity 0 marks a release. Up to two stretches at the
 * tail can be withheld under tickets: takeDue stops where the first begins, and letGoServed opens
 * them as tickets are served. endBlock carries withheld events into the next block, while
 * skipBlock thins out an unplayed block.
 */
#include "plugin/NoteQueue.h"

#include <cstddef>

namespace {
constexpr std::size_t kMidiKeys = 128;
}  // namespace

void NoteQueue::store(int64_t slot, int64_t key, int64_t velocity, int64_t offset) {
  keys_[static_cast<std::size_t>(slot)] = key;
  velocities_[static_cast<std::size_t>(slot)] = velocity;
  offsets_[static_cast<std::size_t>(slot)] = offset;
}

// When full, a new press is dropped, but a release takes the place of a queued press, since losing
// it could leave its note sounding.
void NoteQueue::append(int64_t key, int64_t velocity, int64_t offset) {
  const bool isRelease = velocity == 0;
  if (count_ == kCapacity) {
    if (!isRelease) return;
    if (!makeRoomForRelease()) {
      // Only releases are queued: the last one releases everything, this one included.
      keys_[kCapacity - 1] = kAllNotesOffKey;
      // The slot already holds a release, so its velocity is 0 and stays as it is.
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
    for (std::optional<Held>* stretch : {&held_, &heldLater_}) {
      // A stretch behind the removed slot moves down with its events: removing slot 3 turns a
      // start of 5 into 4.
      if (*stretch && slot < (*stretch)->from) --(*stretch)->from;
    }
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
  if (readIndex_ >= (held_ ? held_->from : count_)) return false;
  const auto slot = static_cast<std::size_t>(readIndex_);
  if (offsets_[slot] > position) return false;
  event = {keys_[slot], velocities_[slot], offsets_[slot]};
  ++readIndex_;
  return true;
}

void NoteQueue::hold(uint32_t ticket) {
  if (!held_ || held_->from == count_) {
    held_ = Held{count_, ticket};
    heldLater_.reset();
  } else if (!heldLater_ || heldLater_->from == count_) {
    heldLater_ = Held{count_, ticket};
  } else {
    // With both stretches occupied, a third hold joins the second, whose events then wait for the
    // newer ticket.
    heldLater_->ticket = ticket;
  }
}

// Ticket 1 against served 0xFFFFFFFF gives 2 and stays held; the reverse gives -2 and is let go.
void NoteQueue::letGoServed(uint32_t served) {
  // Tickets count on and wrap: the distance tells which one is older.
  while (held_ && static_cast<int32_t>(held_->ticket - served) <= 0) {
    held_ = heldLater_;
    heldLater_.reset();
  }
}

void NoteQueue::endBlock() {
  if (!held_) {
    count_ = 0;
    return;
  }
  // The held events move to the front, due as soon as they are let go.
  const int64_t first = held_->from;
  for (int64_t slot = first; slot < count_; ++slot) {
    const auto from = static_cast<std::size_t>(slot);
    store(slot - first, keys_[from], velocities_[from], 0);
  }
  count_ -= first;
  held_->from = 0;
  if (heldLater_) heldLater_->from -= first;
}

void NoteQueue::skipBlock() {
  for (int64_t slot = 0; slot < count_; ++slot) offsets_[static_cast<std::size_t>(slot)] = 0;
  // What is due in the next block and each held stretch are let go at different moments: each
  // keeps its own events.
  const int64_t dueGone = keepLastOfEachKey(0, held_ ? held_->from : count_);
  if (!held_) return;
  // Each thinning shifts everything behind it, so the starts are corrected before the next range
  // is used.
  held_->from -= dueGone;
  if (!heldLater_) {
    keepLastOfEachKey(held_->from, count_);
    return;
  }
  heldLater_->from -= dueGone;
  heldLater_->from -= keepLastOfEachKey(held_->from, heldLater_->from);
  keepLastOfEachKey(heldLater_->from, count_);
}

// Press 60, press 64, release 60 becomes press 64, release 60, and 1 is returned. Nothing before
// an all-notes-off is kept.
int64_t NoteQueue::keepLastOfEachKey(int64_t from, int64_t to) {
  std::array<bool, kMidiKeys> keyLater{};
  bool allOffLater = false;
  // Walks back from the end, moving each kept event to the end of the kept ones.
  int64_t kept = to;
  for (int64_t slot = to - 1; slot >= from && !allOffLater; --slot) {
    const auto at = static_cast<std::size_t>(slot);
    const int64_t key = keys_[at];
    if (key == kAllNotesOffKey) {
      allOffLater = true;
    } else {
      // Any other key must lie in 0..127; it is not checked here.
      if (keyLater[static_cast<std::size_t>(key)]) continue;
      keyLater[static_cast<std::size_t>(key)] = true;
    }
    --kept;
    store(kept, key, velocities_[at], offsets_[at]);
  }
  const int64_t gone = kept - from;
  if (gone == 0) return 0;
  for (int64_t slot = kept; slot < count_; ++slot) {
    const auto at = static_cast<std::size_t>(slot);
    store(slot - gone, keys_[at], velocities_[at], offsets_[at]);
  }
  count_ -= gone;
  return gone;
}

// Holds survive with their tickets, so events appended afterwards are still withheld.
void NoteQueue::clear() {
  count_ = 0;
  for (std::optional<Held>* stretch : {&held_, &heldLater_}) {
    if (*stretch) (*stretch)->from = 0;
  }
}

void NoteQueue::reset() {
  held_.reset();
  heldLater_.reset();
  keys_.fill(0);
  velocities_.fill(0);
  offsets_.fill(0);
  count_ = 0;
  readIndex_ = 0;
}
