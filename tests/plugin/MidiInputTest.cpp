/*
 * Drives the plug-in with raw MIDI messages and checks what they change: parameters, the keys held
 * by the engine's voices, and the preset selection. The fixture creates a fresh instance for each
 * test. Controller, bend and program messages go in through send() and are checked without
 * rendering, while note tests also render a block before they read the voices.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "presets/Parametres.h"
#include "tests/plugin/CKorvanavTestHost.h"

namespace midi_input_test {

constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kController = 0xB0;
constexpr unsigned char kPitchBend = 0xE0;
constexpr unsigned char kProgramChange = 0xC0;

class MidiInputTest : public CKorvanavFixture {
 protected:
  void SetUp() override {
    CKorvanavFixture::SetUp();
    create();
  }

  // Packs the events into host MIDI records in the order given, which matters to the tests that
  // select a parameter number before its data entry. It renders nothing itself.
  void send(const std::vector<TimedEvent>& events) {
    std::vector<VstMidiEvent> midi;
    for (const TimedEvent& e : events) {
      VstMidiEvent event{};
      event.type = kVstMidiType;
      event.byteSize = sizeof event;
      event.deltaFrames = static_cast<VstInt32>(e.frame);
      event.midiData[0] = static_cast<char>(e.status);
      event.midiData[1] = static_cast<char>(e.data1);
      event.midiData[2] = static_cast<char>(e.data2);
      midi.push_back(event);
    }
    sendEvents(midi);
  }

  // Keys of the voices whose keyboard gate is open.
  std::vector<int64_t> heldKeys() const {
    std::vector<int64_t> keys;
    const CKorvana& engine = plugin->engine();
    for (int64_t voice = 0; voice < engine.NbVoix(); ++voice) {
      if (engine.EtatGate(voice) != 0) keys.push_back(engine.ToucheVoix(voice));
    }
    // Voice order need not follow key order, so the keys are sorted for comparison with a fixed
    // list. Two open voices on one key would list it twice.
    std::sort(keys.begin(), keys.end());
    return keys;
  }
};

TEST_F(MidiInputTest, RpnZeroSetsTheBendRange) {
  struct Case {
    unsigned char value;
    float expected;
  };
  // 96 and 120 both give 1.0, so the parameter tops out instead of leaving its range.
  for (const Case& c : {Case{24, 0.5f}, Case{96, 1.0f}, Case{120, 1.0f}, Case{0, 0.0f}}) {
    send({{0, kController, 101, 0}, {0, kController, 100, 0}, {0, kController, 6, c.value}});
    EXPECT_FLOAT_EQ(plugin->getParameter(ParamId::COARSE_BENDER_OSC), c.expected) << int(c.value);
  }
}

TEST_F(MidiInputTest, DataEntryAfterAnotherRpnOrAnNrpnLeavesTheBendRangeAlone) {
  // Sets 0.5 first. If either later data entry of 96 reached the bend range, it would read 1.0.
  send({{0, kController, 101, 0}, {0, kController, 100, 0}, {0, kController, 6, 24}});
  send({{0, kController, 101, 0}, {0, kController, 100, 1}, {0, kController, 6, 96}});
  send({{0, kController, 99, 1}, {0, kController, 98, 2}, {0, kController, 6, 96}});
  EXPECT_FLOAT_EQ(plugin->getParameter(ParamId::COARSE_BENDER_OSC), 0.5f);
}

TEST_F(MidiInputTest, ModulationWheelAndPitchBendSetTheirParameters) {
  send({{0, kController, 1, 127}});
  EXPECT_FLOAT_EQ(plugin->getParameter(ParamId::MOD_WHEEL), 1.0f);
  struct Case {
    unsigned char lsb, msb;
    float expected;
  };
  // The expected value is (msb * 128 + lsb) / 16384: 0x40 and 0x00 give 8192 / 16384 = 0.5, and
  // the highest position stays just under 1.0.
  for (const Case& c : {Case{0x00, 0x40, 0.5f}, Case{0x7F, 0x7F, 16383.0f / 16384.0f}, Case{0, 0, 0.0f}}) {
    send({{0, kPitchBend, c.lsb, c.msb}});
    EXPECT_FLOAT_EQ(plugin->getParameter(ParamId::BEND_WHEEL), c.expected);
  }
  // Reading the state clears it, so the second call returns 0.
  EXPECT_EQ(plugin->GetEtatMidi(), 1);
  EXPECT_EQ(plugin->GetEtatMidi(), 0);
}

TEST_F(MidiInputTest, ChannelFilterSkipsOtherChannels) {
  // The parameter counts channels from 1: a value of 2 accepts status nibble 1, so key 64 sounds
  // and key 60 is dropped.
  plugin->setParameter(ParamId::MIDI_CHANNEL, 2.0f);
  send({{0, kNoteOn | 0x00, 60, 100}, {0, kNoteOn | 0x01, 64, 100}});
  render(256, 256);
  EXPECT_EQ(heldKeys(), (std::vector<int64_t>{64}));
}

TEST_F(MidiInputTest, NoteOnWithVelocityZeroReleasesTheKey) {
  render(256, 256, {{10, kNoteOn, 67, 100}});
  EXPECT_EQ(heldKeys(), (std::vector<int64_t>{67}));
  render(256, 256, {{5, kNoteOn, 67, 0}});
  EXPECT_TRUE(heldKeys().empty());
}

TEST_F(MidiInputTest, AllNotesOffControllersReleaseEveryKey) {
  for (unsigned char controller = 123; controller <= 127; ++controller) {
    render(256, 256, {{0, kNoteOn, 60, 100}});
    // Also shows that the previous controller left no key held.
    ASSERT_EQ(heldKeys().size(), 1u);
    render(256, 256, {{100, kController, controller, 0}});
    EXPECT_TRUE(heldKeys().empty()) << int(controller);
  }
}

TEST_F(MidiInputTest, SelectionWithNothingToChooseFromIsIgnored) {
  const float preset = plugin->getParameter(ParamId::INSTRUMENT_MENU);
  const float subBank = plugin->getParameter(ParamId::BANQUE_MENU);
  const float file = plugin->getParameter(ParamId::FICHIER_MENU);
  send({{0, kProgramChange, 5, 0}, {0, kController, 32, 3}, {0, kController, 0, 2}});
  EXPECT_EQ(plugin->getParameter(ParamId::INSTRUMENT_MENU), preset);
  EXPECT_EQ(plugin->getParameter(ParamId::BANQUE_MENU), subBank);
  EXPECT_EQ(plugin->getParameter(ParamId::FICHIER_MENU), file);
  // An ignored selection must not leave a load request pending either.
  EXPECT_FALSE(plugin->presetLoadOutstanding());
}

}  // namespace midi_input_test
