/*
 * Feeds controller sequences to a handler and checks, in order, what its listener hears: 99 and 98
 * select an NRPN, 101 and 100 an RPN, and 6 delivers a value to the latest selection.
 */
#include "controlmaps/MidiNRPNHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace midi_nrpn_handler_test {
class Recorder : public MidiNRPNListener {
 public:
  void receivedNRPN(int number, int value) override { heard.push_back("nrpn " + std::to_string(number) + "=" + std::to_string(value)); }
  void receivedPitchBendRange(int semitones) override { heard.push_back("bend " + std::to_string(semitones)); }
  std::vector<std::string> heard;
};

TEST(MidiNRPNHandler, DecodesSequences) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> controllers;
    std::vector<std::string> heard;
  };
  // 99 and 98 combine as 1 * 128 + 2 = 130. Where only 99 follows an RPN, the low half counts as
  // 127, which gives 0 * 128 + 127.
  const Case cases[] = {
      {"pitch-bend range", {{101, 0}, {100, 0}, {6, 24}}, {"bend 24"}},
      {"range clamped", {{101, 0}, {100, 0}, {6, 120}}, {"bend 96"}},
      {"other RPN ignored", {{101, 0}, {100, 1}, {6, 5}}, {}},
      {"NRPN", {{99, 1}, {98, 2}, {6, 100}}, {"nrpn 130=100"}},
      {"NRPN cancels RPN", {{101, 0}, {100, 0}, {99, 0}, {6, 3}}, {"nrpn 127=3"}},
      {"RPN cancels NRPN", {{99, 1}, {98, 2}, {101, 0}, {100, 0}, {6, 3}}, {"bend 3"}},
      {"nothing selected", {{6, 3}}, {}},
  };
  for (const auto& c : cases) {
    // A fresh handler per case, so no selection carries over.
    Recorder recorder;
    MidiNRPNHandler handler(&recorder);
    for (const auto& [controller, value] : c.controllers)
      EXPECT_TRUE(handler.handleNRPNCtrlMessage(controller, value)) << c.what;
    EXPECT_EQ(recorder.heard, c.heard) << c.what;
  }
  Recorder recorder;
  MidiNRPNHandler handler(&recorder);
  // These are not consumed, whereas those in the table return true even when nothing is heard.
  for (int controller : {7, 38, 96, 97}) EXPECT_FALSE(handler.handleNRPNCtrlMessage(controller, 1)) << controller;
}
}  // namespace midi_nrpn_handler_test
