#pragma once
// Note events of one host block, kept by processEvents until the audio callback reaches their
// sample offset. Events can also be held back over several blocks (while a preset load a program
// change asked for is on its way): they then wait, in order, and are due from the start of the
// block in which they are let go. Touched by the audio thread only.

#include <array>
#include <cstdint>

class NoteQueue {
 public:
  static constexpr int64_t kSlots = 128;
  // Slot 127 only ever holds an event about to be overwritten: at most 127 events per block.
  static constexpr int64_t kCapacity = kSlots - 1;
  static constexpr int64_t kAllNotesOffKey = -1;

  struct Event {
    int64_t key;
    int64_t velocity;  // 0 = note off
    int64_t offset;    // sample offset within the host block
  };

  // Queues one event. When the queue is full a note-on is lost, but a release never is: it takes
  // the place of the last queued note-on, or, when only releases are queued, turns the last one
  // into an all-notes-off so that no note is left hanging.
  void append(int64_t key, int64_t velocity, int64_t offset);

  // Start of a rendered block: dispatch starts again from the first event.
  void rewind() { readIndex_ = 0; }
  // The next event whose offset has been reached at this position, in queue order; none of the
  // held events.
  bool takeDue(int64_t position, Event& event);
  // The events queued from now on are held until letGo.
  void hold();
  // The held events are due again: at their offsets in this block, from its start when they
  // were held over from earlier blocks.
  void letGo() { holding_ = false; }
  bool holding() const { return holding_; }
  // End of a rendered block: what was dispatched is gone; held events wait for the next block.
  void endBlock();
  // Every event is gone, the held ones included.
  void clear() {
    count_ = 0;
    heldFrom_ = 0;
  }
  // Forgets every event and empties every slot.
  void reset();
  int64_t count() const { return count_; }

 private:
  void store(int64_t slot, int64_t key, int64_t velocity, int64_t offset);
  bool makeRoomForRelease();

  std::array<int64_t, kSlots> keys_{};
  std::array<int64_t, kSlots> velocities_{};
  std::array<int64_t, kSlots> offsets_{};
  int64_t count_ = 0;
  int64_t readIndex_ = 0;
  bool holding_ = false;
  int64_t heldFrom_ = 0;  // while holding: the first held event
};
