#include <gtest/gtest.h>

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

}  // namespace note_queue_test
