#pragma once
// Note events of one host block, kept by processEvents until the audio callback reaches their
// sample offset. Events can also be held back over several blocks, while the preset load that a
// program change asked for is on its way: they wait, in order, and are due from the start of the
// block in which they are let go. The events of a block that is not rendered wait for the next one
// that is. Touched by the audio thread only.

#include <array>
#include <cstdint>
#include <optional>

class NoteQueue {
 public:
  static constexpr int64_t kSlots = 128;
  // Slot 127 only ever holds an event about to be overwritten: at most 127 events per block.
  static constexpr int64_t kCapacity = kSlots - 1;
  static constexpr int64_t kAllNotesOffKey = -1;

  struct Event {
    int64_t key;       // 0..127, or kAllNotesOffKey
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
  // The events queued from now on are held until `ticket` is served (letGoServed). A hold while
  // events are held already starts a second stretch, whose ticket each further hold replaces:
  // those events are for the latest load asked for, while the first stretch still goes with the
  // load it waits for, so that a stream of changes cannot hold notes back for ever.
  void hold(uint32_t ticket);
  // Every held stretch whose ticket is `served` or an earlier one is let go: its events are due
  // at their offsets in this block, or from its start when they were held over from earlier ones.
  void letGoServed(uint32_t served);
  // End of a rendered block: what was dispatched is gone; held events wait for the next block.
  void endBlock();
  // End of a block that was not rendered: its events are late, due from the start of the next
  // rendered block (or of the one that lets them go), whatever that block's length. Events due at
  // one moment keep for each key only its last, none before an all-notes-off: a run of such blocks,
  // however long, leaves at most one event per key, and the notes that come after it find room.
  void skipBlock();
  // Every event is gone, the held ones included.
  void clear();
  // Forgets every event and empties every slot.
  void reset();
  int64_t count() const { return count_; }

 private:
  void store(int64_t slot, int64_t key, int64_t velocity, int64_t offset);
  bool makeRoomForRelease();
  // Of the events in [from, to), all due at one moment, keeps each key's last and those after the
  // last all-notes-off, in order; what follows moves down. Answers how many events went.
  int64_t keepLastOfEachKey(int64_t from, int64_t to);

  std::array<int64_t, kSlots> keys_{};
  std::array<int64_t, kSlots> velocities_{};
  std::array<int64_t, kSlots> offsets_{};
  // A stretch of held events: from its first event to the next stretch or the end of the queue.
  struct Held {
    int64_t from;
    uint32_t ticket;
  };

  int64_t count_ = 0;
  int64_t readIndex_ = 0;
  std::optional<Held> held_;
  std::optional<Held> heldLater_;
};
