/*
 * Tests one map by itself: its bindings and ranges, the requests to learn a control, copying, and
 * the XML it saves and loads. A value enters through processControl, which scales it to the range
 * of each bound parameter and sets a target in a ControlMapSmoothingState; processMapping then
 * passes the moved values to a handler. Learn requests take another path: they wait in a ring
 * until handleAssignmentRequest turns them into bindings.
 */
#include "controlmaps/ControlMap.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "controlmaps/ControlMapSmoothingState.h"
#include "tests/controlmaps/ControlMapFixtures.h"

namespace control_map_test {
// Targets a map hands to a smoothing state, read back through one step from rest at 0: the
// smoothing moves by a known fraction, so the target is recovered from the first step.
struct TargetProbe {
  ControlMapSmoothingState state;
  RecordingHandler handler;
  explicit TargetProbe(std::initializer_list<int> parameters) {
    // The parameters are tracked before a value is processed, so that the state has a place for
    // each target.
    for (int parameter : parameters) state.insert(parameter);
  }
};

TEST(ControlMap, OneControllerDrivesItsParametersInBindingOrder) {
  ControlMap map(0, "m");
  // Two orders are at work here: getEntries returns 12 before 3, as they were bound, while the
  // handler is called for 3 before 12.
  map.addEntry(Type::cc, 7, 12);
  map.addEntry(Type::cc, 7, 3);
  const auto entries = map.getEntries(Type::cc, 7);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].getParameter(), 12);
  EXPECT_EQ(entries[1].getParameter(), 3);

  TargetProbe probe{12, 3};
  map.processControl(&probe.state, Type::cc, 7, 0.5f);
  probe.state.processMapping(probe.handler);
  ASSERT_EQ(probe.handler.calls.size(), 2u);  // both moved, parameters in id order
  EXPECT_EQ(probe.handler.calls[0].first, 3);
  EXPECT_EQ(probe.handler.calls[1].first, 12);
}

TEST(ControlMap, RebindingMovesTheParameterAndResetsItsRange) {
  ControlMap map(0, "m");
  map.addEntry(Type::cc, 7, 5);
  map.setMin(Type::cc, 7, 5, 0.3f);
  map.addEntry(Type::cc, 7, 5);  // same control: range kept
  EXPECT_FLOAT_EQ(map.getMin(Type::cc, 7, 5), 0.3f);

  // A parameter has one control at a time, so binding 5 to cc 10 takes it away from cc 7. The
  // minimum of 0.3 does not move along; the range starts again at 0 to 1.
  map.addEntry(Type::cc, 10, 5);
  EXPECT_FALSE(map.hasEntry(Type::cc, 7, 5));
  EXPECT_TRUE(map.getEntries(Type::cc, 7).empty());
  EXPECT_TRUE(map.hasEntry(Type::cc, 10, 5));
  EXPECT_FLOAT_EQ(map.getMin(Type::cc, 10, 5), 0.0f);
  EXPECT_FLOAT_EQ(map.getMax(Type::cc, 10, 5), 1.0f);
  EXPECT_EQ(map.getKey(5), (ControlKey{Type::cc, 10}));
}

TEST(ControlMap, LookupsOfUnboundParametersAndRemovals) {
  ControlMap map(0, "m");
  // Asking for a binding that does not exist is allowed and gives the full range, 0 to 1.
  EXPECT_FLOAT_EQ(map.getMin(Type::cc, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(map.getMax(Type::cc, 1, 1), 1.0f);
  map.addEntry(Type::cc, 1, 1);
  map.addEntry(Type::cc, 1, 2);
  map.addEntry(Type::nrpn, 130, 3);
  map.removeEntry(Type::cc, 1, 2);
  EXPECT_FALSE(map.isMapped(2));
  EXPECT_TRUE(map.isMapped(1));
  // A parameter of -1 stands for whatever is still bound to the control, here parameter 1.
  map.removeEntry(Type::cc, 1, -1);
  EXPECT_FALSE(map.isMapped(1));
  map.removeParameter(3);
  EXPECT_FALSE(map.isMapped(3));
  map.addEntry(Type::cc, 4, 4);
  map.clear();
  EXPECT_EQ(map.getKey(4), ControlMap::kNullKey);
  EXPECT_EQ(map.getControlType(4), Type::none);
  EXPECT_EQ(map.getControlId(4), -1);
}

TEST(ControlMap, RangeScalesTheValueAndAReversedRangeInverts) {
  ControlMap map(0, "m");
  map.addEntry(Type::cc, 7, 1);
  // The minimum may lie above the maximum. The target is min + (max - min) * value, so 1.0 gives
  // 0.2 and 0.25 gives 0.8 - 0.15 = 0.65.
  map.setMin(Type::cc, 7, 1, 0.8f);
  map.setMax(Type::cc, 7, 1, 0.2f);
  ControlMapSmoothingState state;
  state.insert(1);
  map.processControl(&state, Type::cc, 7, 1.0f);
  ASSERT_NE(state.find(1), nullptr);
  EXPECT_FLOAT_EQ(state.find(1)->target, 0.2f);
  map.processControl(&state, Type::cc, 7, 0.25f);
  EXPECT_FLOAT_EQ(state.find(1)->target, 0.8f - 0.6f * 0.25f);
}

TEST(ControlMap, ValueIsDroppedWhileAnotherThreadHoldsTheLock) {
  ControlMap map(0, "m");
  map.addEntry(Type::cc, 7, 1);
  ControlMapSmoothingState state;
  state.insert(1);
  std::promise<void> locked;
  std::promise<void> release;
  // The lock has to be held by another thread, because the mutex is recursive and this thread
  // could simply lock it again.
  std::thread holder([&] {
    std::lock_guard<std::recursive_mutex> lock(gControlMapMutex);
    locked.set_value();
    release.get_future().wait();
  });
  // Waits until the holder owns the mutex. It is released only after processControl has returned,
  // so a call that waited for the lock would hang the test instead of dropping the value.
  locked.get_future().wait();
  map.processControl(&state, Type::cc, 7, 1.0f);
  release.set_value();
  holder.join();
  EXPECT_FALSE(state.find(1)->active);
}

TEST(ControlMap, LearnRingHoldsSixteenRequestsAndDrainsInOrder) {
  ControlMap map(0, "m");
  // Requests 0 to 15 fill the ring. The seventeenth, for parameter 16, finds it full and is
  // dropped.
  for (int i = 0; i < 17; ++i) map.requestForAssignment(Type::cc, i, i, 0.5f);
  ControlMapSmoothingState state;
  map.handleAssignmentRequest(&state);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(map.hasEntry(Type::cc, i, i)) << i;
  EXPECT_FALSE(map.isMapped(16));
  // Nothing was inserted into the state by hand, so draining the ring also starts tracking the
  // parameters it binds.
  EXPECT_EQ(state.getTrackedCount(), 16);
  // The value that raised the request is not applied.
  EXPECT_FALSE(state.find(0)->active);

  // Draining has freed the ring, so a request made after the overflow is accepted again.
  map.requestForAssignment(Type::cc, 20, 20, 0.5f);
  map.handleAssignmentRequest(&state);
  EXPECT_TRUE(map.hasEntry(Type::cc, 20, 20));
}

TEST(ControlMap, CopyCarriesBindingsAndWaitingRequests) {
  ControlMap map(4, "m");
  map.addEntry(Type::cc, 7, 1);
  map.requestForAssignment(Type::cc, 8, 2, 0.0f);
  ControlMap copy(map);
  // The requests can be drained without a state; the bindings are still made. The original keeps
  // its own ring, so parameter 2 stays unbound there.
  copy.handleAssignmentRequest(nullptr);
  EXPECT_EQ(copy.getId(), 4);
  EXPECT_TRUE(copy.hasEntry(Type::cc, 7, 1));
  EXPECT_TRUE(copy.hasEntry(Type::cc, 8, 2));
  EXPECT_FALSE(map.isMapped(2));
}

TEST(ControlMap, SavesTheDocumentFormat) {
  TempFolder folder;
  ControlMap map(3, "Keys");
  // The nrpn control is bound first but comes second in the file, because controls are written in
  // key order and not in the order of binding.
  map.addEntry(Type::nrpn, 258, 2);
  map.addEntry(Type::cc, 7, 0);
  map.setMin(Type::cc, 7, 0, 0.1f);
  map.setMax(Type::cc, 7, 0, 0.75f);
  ASSERT_TRUE(map.save(folder.file("Keys.xml")));
  // JUCE's writer ends lines with CR LF.
  EXPECT_EQ(readText(folder.path() / "Keys.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
            "<map name=\"Keys\" id=\"3\">\r\n"
            "  <map name=\"map\">\r\n"
            "    <control type=\"cc\" id=\"7\">\r\n"
            "      <entry param=\"0\" min=\"0.100000001\" max=\"0.75\"/>\r\n"
            "    </control>\r\n"
            "    <control type=\"nrpn\" id=\"258\">\r\n"
            "      <entry param=\"2\" min=\"0\" max=\"1\"/>\r\n"
            "    </control>\r\n"
            "  </map>\r\n"
            "</map>\r\n");
  // Nothing but the map is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

  // Starts with an id and a name that differ from the file, so both must come from loading.
  ControlMap reread(-1, "");
  ASSERT_TRUE(reread.load(folder.file("Keys.xml")));
  EXPECT_EQ(reread.getName(), "Keys");
  EXPECT_EQ(reread.getId(), 3);
  EXPECT_FLOAT_EQ(reread.getMin(Type::cc, 7, 0), 0.1f);
  EXPECT_FLOAT_EQ(reread.getMax(Type::cc, 7, 0), 0.75f);
  EXPECT_TRUE(reread.hasEntry(Type::nrpn, 258, 2));
}

TEST(ControlMap, LoadingReadsWhatTheFormatAllows) {
  struct Case {
    const char* what;
    const char* text;
    bool parsed;
    const char* name;
    int id;
  };
  // With another root element the binding inside is ignored, though name and id are taken. An id
  // that is not a number reads as 0. A file that does not parse changes nothing: the map keeps
  // "keep" and 6, not the N and 2 in the text.
  const Case cases[] = {
      {"other root sets name and id only",
       "<config name=\"N\" id=\"9\"><map name=\"map\"><control type=\"cc\" id=\"1\"><entry param=\"1\"/></control>"
       "</map></config>",
       true, "N", 9},
      {"non-numeric id", "<map name=\"N\" id=\"x\"/>", true, "N", 0},
      {"not well-formed", "<map name=\"N\" id=\"2\"><map>", false, "keep", 6},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    writeText(folder.path() / "f.xml", c.text);
    ControlMap map(6, "keep");
    EXPECT_EQ(map.load(folder.file("f.xml")), c.parsed) << c.what;
    EXPECT_EQ(map.getName(), c.name) << c.what;
    EXPECT_EQ(map.getId(), c.id) << c.what;
    EXPECT_TRUE(map.getMappedParameters().empty()) << c.what;
  }
}

TEST(ControlMap, EntryWithoutMaxMovesDownToZeroAndLoadingAddsToBindings) {
  TempFolder folder;
  // Only the inner map named "map" is read, so parameter 2 under "other" is skipped. The entry
  // leaves out its maximum, which loads as 0 and not as the 1 of a new binding, giving a reversed
  // range from 0.5 down to 0.
  writeText(folder.path() / "f.xml",
            "<map name=\"N\"><map name=\"other\"><control type=\"cc\" id=\"2\"><entry param=\"2\"/></control></map>"
            "<map name=\"map\"><control type=\"cc\" id=\"1\"><entry param=\"1\" min=\"0.5\"/></control></map></map>");
  ControlMap map(0, "m");
  map.addEntry(Type::cc, 9, 9);
  ASSERT_TRUE(map.load(folder.file("f.xml")));
  EXPECT_TRUE(map.hasEntry(Type::cc, 9, 9));
  EXPECT_FALSE(map.isMapped(2));
  EXPECT_FLOAT_EQ(map.getMin(Type::cc, 1, 1), 0.5f);
  EXPECT_FLOAT_EQ(map.getMax(Type::cc, 1, 1), 0.0f);
}
}  // namespace control_map_test
