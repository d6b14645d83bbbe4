#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "plugin/NoteQueue.h"

namespace note_queue_test {

std::vector<NoteQueue::Event> drainAt(NoteQueue& queue, int64_t position) {
  std::vector<NoteQueue::Event> events;
  NoteQueue::Event event{};
  while (queue.takeDue(position, event)) events.push_back(event);
  return events;
}

TEST(NoteQueueTest, EventsLeaveInQueueOrderOnceTheirOffsetIsReached) {
  NoteQueue queue;
  queue.append(60, 100, 0);
  queue.append(64, 90, 30);
  queue.append(60, 0, 100);
  queue.rewind();
  ASSERT_EQ(drainAt(queue, 0).size(), 1u);
  EXPECT_TRUE(drainAt(queue, 29).empty());
  const auto atThirty = drainAt(queue, 44);
  ASSERT_EQ(atThirty.size(), 1u);
  EXPECT_EQ(atThirty[0].key, 64);
  EXPECT_EQ(atThirty[0].offset, 30);
  const auto last = drainAt(queue, 256);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].velocity, 0);
}

TEST(NoteQueueTest, AnEarlyEventBehindALateOneWaitsForIt) {
  NoteQueue queue;
  queue.append(60, 100, 50);
  queue.append(62, 100, 10);
  queue.rewind();
  EXPECT_TRUE(drainAt(queue, 20).empty());
  EXPECT_EQ(drainAt(queue, 50).size(), 2u);
}

TEST(NoteQueueTest, AtMost127NoteOnsPerBlock) {
  NoteQueue queue;
  for (int i = 0; i < 130; ++i) queue.append(i % 128, 100, i);
  EXPECT_EQ(queue.count(), NoteQueue::kCapacity);
  queue.rewind();
  const auto events = drainAt(queue, 1000);
  ASSERT_EQ(events.size(), 127u);
  EXPECT_EQ(events.back().offset, 126);
}

TEST(NoteQueueTest, AReleaseIntoAFullQueueReplacesTheLastNoteOn) {
  NoteQueue queue;
  for (int i = 0; i < 127; ++i) queue.append(i, 100, i);
  queue.append(10, 0, 200);
  queue.rewind();
  const auto events = drainAt(queue, 1000);
  ASSERT_EQ(events.size(), 127u);
  EXPECT_EQ(events[125].key, 125);  // key 126, the last note-on, made room
  EXPECT_EQ(events.back().key, 10);
  EXPECT_EQ(events.back().velocity, 0);
  EXPECT_EQ(events.back().offset, 200);
}

TEST(NoteQueueTest, AReleaseIntoAQueueOfReleasesReleasesEverything) {
  NoteQueue queue;
  for (int i = 0; i < 127; ++i) queue.append(i, 0, i);
  queue.append(127, 0, 300);
  queue.rewind();
  const auto events = drainAt(queue, 1000);
  ASSERT_EQ(events.size(), 127u);
  EXPECT_EQ(events.back().key, NoteQueue::kAllNotesOffKey);
  EXPECT_EQ(events.back().offset, 300);
}

TEST(NoteQueueTest, ClearForgetsTheBlocksEvents) {
  NoteQueue queue;
  queue.append(60, 100, 0);
  queue.clear();
  queue.rewind();
  EXPECT_TRUE(drainAt(queue, 100).empty());
  queue.append(61, 100, 0);
  queue.rewind();
  ASSERT_EQ(drainAt(queue, 0).size(), 1u);
}

// Events held for a preset load wait over blocks, in order, and are due from the start of the block
// in which they are let go; the events queued before the hold are dispatched as usual.
TEST(NoteQueueTest, HeldEventsWaitOverBlocksAndFollowInOrderOnceLetGo) {
  NoteQueue queue;
  queue.append(60, 0, 5);
  queue.hold(7);
  queue.append(64, 100, 20);
  queue.rewind();
  const auto first = drainAt(queue, 1000);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].key, 60);
  queue.endBlock();

  queue.append(64, 0, 30);
  queue.letGoServed(6);
  queue.rewind();
  EXPECT_TRUE(drainAt(queue, 1000).empty());
  queue.endBlock();

  queue.append(67, 100, 40);
  queue.letGoServed(7);
  queue.rewind();
  const auto atStart = drainAt(queue, 0);
  ASSERT_EQ(atStart.size(), 2u);
  EXPECT_EQ(atStart[0].key, 64);
  EXPECT_EQ(atStart[0].velocity, 100);
  EXPECT_EQ(atStart[1].velocity, 0);
  EXPECT_EQ(drainAt(queue, 40).size(), 1u);
  queue.endBlock();
  queue.rewind();
  EXPECT_TRUE(drainAt(queue, 1000).empty());
}

// Changes that keep coming while notes are held never hold the first ones for ever: they go with
// the load they wait for, the later ones with the latest load asked for.
TEST(NoteQueueTest, ALaterChangeHoldsOnlyTheNotesAfterIt) {
  NoteQueue queue;
  queue.hold(1);
  queue.hold(2);  // nothing held yet: the first stretch waits for the later load instead
  queue.append(60, 100, 0);
  queue.hold(3);
  queue.append(62, 100, 10);
  queue.hold(4);
  queue.append(64, 100, 20);
  queue.letGoServed(1);
  queue.rewind();
  EXPECT_TRUE(drainAt(queue, 1000).empty());
  queue.letGoServed(3);
  queue.rewind();
  const auto firstStretch = drainAt(queue, 1000);
  ASSERT_EQ(firstStretch.size(), 1u);
  EXPECT_EQ(firstStretch[0].key, 60);
  queue.endBlock();
  queue.letGoServed(4);
  queue.rewind();
  const auto later = drainAt(queue, 0);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[0].key, 62);
  EXPECT_EQ(later[1].key, 64);
}

// A release that makes room in a full queue by dropping a note-on from before the hold keeps the
// line between dispatched and held events where it was.
TEST(NoteQueueTest, MakingRoomForAReleaseKeepsTheHeldEventsHeld) {
  NoteQueue queue;
  for (int i = 0; i < 100; ++i) queue.append(i, 100, 0);
  queue.hold(1);
  for (int i = 0; i < 27; ++i) queue.append(i, 0, 0);
  queue.append(99, 0, 0);
  queue.rewind();
  const auto dispatched = drainAt(queue, 1000);
  ASSERT_EQ(dispatched.size(), 99u);
  EXPECT_EQ(dispatched.back().velocity, 100);
  queue.endBlock();
  queue.letGoServed(1);
  queue.rewind();
  const auto held = drainAt(queue, 0);
  ASSERT_EQ(held.size(), 28u);
  for (const auto& event : held) EXPECT_EQ(event.velocity, 0);
}

// The events of a block that was not rendered are due at the start of the next one, whatever
// their offsets; events due together keep each key's last event and those after the last
// all-notes-off, in order; each stretch held for a load is kept apart from the others and from
// what is due at once.
TEST(NoteQueueTest, ABlockNotRenderedLeavesEachKeysLastEventDueAtTheNextStart) {
  using Keys = std::vector<std::pair<int64_t, int64_t>>;  // key, velocity
  struct Case {
    const char* what;
    std::vector<NoteQueue::Event> sent;  // an event of key kHold: a hold, its velocity the ticket
    Keys due;
    Keys afterLoad1;
    Keys afterLoad2;
  };
  constexpr int64_t kHold = -2;
  const int64_t off = NoteQueue::kAllNotesOffKey;
  const Case cases[] = {
      {"late offsets", {{60, 100, 2048}, {64, 90, 3000}, {62, 80, 10}}, {{60, 100}, {64, 90}, {62, 80}}, {}, {}},
      {"a key struck and released", {{60, 100, 5}, {64, 100, 6}, {60, 0, 7}}, {{64, 100}, {60, 0}}, {}, {}},
      {"a key struck again", {{60, 100, 5}, {60, 0, 6}, {60, 50, 7}}, {{60, 50}}, {}, {}},
      {"an all-notes-off", {{60, 100, 5}, {62, 0, 6}, {off, 0, 7}, {64, 100, 8}}, {{off, 0}, {64, 100}}, {}, {}},
      {"a hold", {{60, 100, 5}, {kHold, 1, 0}, {60, 0, 6}, {62, 100, 7}, {62, 0, 8}}, {{60, 100}}, {{60, 0}, {62, 0}}, {}},
      {"two holds",
       {{kHold, 1, 0}, {60, 100, 5}, {60, 0, 6}, {kHold, 2, 0}, {60, 100, 7}, {62, 100, 8}, {60, 0, 9}},
       {},
       {{60, 0}},
       {{62, 100}, {60, 0}}},
  };
  const auto keysOf = [](const std::vector<NoteQueue::Event>& events) {
    Keys keys;
    for (const auto& event : events) keys.emplace_back(event.key, event.velocity);
    return keys;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoteQueue queue;
    for (const auto& event : c.sent) {
      if (event.key == kHold) {
        queue.hold(static_cast<uint32_t>(event.velocity));
      } else {
        queue.append(event.key, event.velocity, event.offset);
      }
    }
    queue.skipBlock();
    const std::pair<uint32_t, Keys> steps[] = {{0, c.due}, {1, c.afterLoad1}, {2, c.afterLoad2}};
    for (const auto& [ticket, expected] : steps) {
      queue.letGoServed(ticket);
      queue.rewind();
      EXPECT_EQ(keysOf(drainAt(queue, 0)), expected) << "let go up to " << ticket;
      queue.endBlock();
    }
  }
}

// Blocks left unrendered one after another, as many as a suspend's thread may wait for its turn,
// never fill the queue: the key struck after them still finds room.
TEST(NoteQueueTest, ARunOfBlocksNotRenderedNeverFillsTheQueue) {
  NoteQueue queue;
  for (int block = 0; block < 10000; ++block) {
    queue.append(60 + block % 3, block % 2 == 0 ? 100 : 0, 2048);
    queue.skipBlock();
  }
  EXPECT_EQ(queue.count(), 3);
  queue.append(72, 100, 256);
  queue.rewind();
  EXPECT_EQ(drainAt(queue, 0).size(), 3u);
  const auto struck = drainAt(queue, 256);
  ASSERT_EQ(struck.size(), 1u);
  EXPECT_EQ(struck[0].key, 72);
}

}  // namespace note_queue_test
