/*
 * Runs the instrument interface against a fake plug-in in both directions: requests must arrive as
 * the expected calls in the expected order, and queries must return what the plug-in holds. Each
 * test, and each forwarding case, makes its own plug-in, so no recorded call or stored value
 * carries over. The last test covers the lifetime of the text pointers that the interface returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tools/support/FakeInstrumentInterface.h"
#include "tools/support/FakeVstInstrument.h"

namespace instrument_interface_test {

// Turns the recorded calls into text, so a failed comparison prints readable lines.
std::vector<std::string> described(const std::vector<FakeVstInstrument::Call>& calls) {
  std::vector<std::string> lines;
  for (const auto& call : calls) lines.push_back(FakeVstInstrument::describe(call));
  return lines;
}

struct ForwardCase {
  const char* what;
  std::function<void(InstrumentInterface&)> act;
  std::vector<std::string> calls;
};

TEST(InstrumentInterface, ForwardsToThePlugIn) {
  // The expected lists are complete, so an additional call fails a case too. A note off arrives as
  // a note whose second number is 0, and the last argument of the note calls does not appear in
  // the record.
  const ForwardCase cases[] = {
      {"edit", [](InstrumentInterface& i) { i.setParameter(12, 0.5f); }, {"automated 12=0.5"}},
      {"int", [](InstrumentInterface& i) { i.setIntParameter(3, 4); }, {"int 3=4"}},
      {"note on", [](InstrumentInterface& i) { i.sendNoteOn(60, 100, 7); }, {"note 60 100"}},
      {"note off", [](InstrumentInterface& i) { i.sendNoteOff(60, 7); }, {"note 60 0"}},
      {"gesture",
       [](InstrumentInterface& i) {
         // The write has to fall between begin and end for the plug-in to see one gesture.
         i.beginParameterAutomated(9);
         i.setParameter(9, 0.25f);
         i.endParameterAutomated(9);
       },
       {"begin 9", "automated 9=0.25", "end 9"}},
      {"window", [](InstrumentInterface& i) { EXPECT_TRUE(i.setFrameSize(920, 567)); }, {"size 920x567"}},
      {"learn", [](InstrumentInterface& i) { i.startMidiLearn(33); }, {"learn 33"}},
      {"stop learn", [](InstrumentInterface& i) { i.stopMidiLearn(33); }, {"stop-learn"}},
  };
  for (const ForwardCase& c : cases) {
    FakeVstInstrument plugin;
    FakeInstrumentInterface instrument(&plugin);
    c.act(instrument);
    EXPECT_EQ(described(plugin.calls()), c.calls) << c.what;
  }
}

TEST(InstrumentInterface, AnswersWithThePlugInsValues) {
  FakeVstInstrument plugin;
  FakeInstrumentInterface instrument(&plugin);
  plugin.setParameter(40, 0.75f);
  plugin.setParameter(260, 1.0f);
  plugin.setLed(3, 1);

  EXPECT_FLOAT_EQ(instrument.getParameter(40), 0.75f);
  EXPECT_FLOAT_EQ(instrument.getParameter(260), 0.0f);  // the plug-in does not read curves back
  // The integer reading is separate from the float one: parameter 40 holds 0.75 and still reads 0
  // here.
  EXPECT_EQ(instrument.getIntParameter(40), 0);
  // Both start with values that differ from the expected ones, so the checks pass only if the call
  // fills in both.
  float value = -1.0f;
  bool multiple = true;
  instrument.getMultiParameter(40, value, multiple);
  EXPECT_FLOAT_EQ(value, 0.75f);
  EXPECT_FALSE(multiple);
  EXPECT_EQ(instrument.getEtatLed(3), 1);
  EXPECT_EQ(instrument.getEtatLed(4), 0);
  // The neighbours 177 and 178 mark an edge of the controllable range.
  EXPECT_TRUE(instrument.isMidiControlable(177));
  EXPECT_FALSE(instrument.isMidiControlable(178));
  EXPECT_EQ(instrument.getKnobMode(), 2);
  EXPECT_FALSE(instrument.isParameterAutomatable(0));
  EXPECT_TRUE(instrument.isHoverPopupEnabled());
  EXPECT_TRUE(instrument.isDragPopupEnabled());
}

TEST(InstrumentInterface, NameAndValueShareOneBufferSoTheNameIsCopiedFirst) {
  FakeVstInstrument plugin;
  FakeInstrumentInterface instrument(&plugin);
  plugin.setParameter(40, 0.5f);
  plugin.setParamName(40, "Cutoff");

  const char* name = instrument.ParamName(40);
  // Must come before the next call: `ParamToValue` overwrites the buffer that `name` points to,
  // after which `name` reads "0.500".
  const std::string copied = name;
  const char* value = instrument.ParamToValue(40);
  EXPECT_EQ(copied, "Cutoff");
  EXPECT_STREQ(value, "0.500");
  // Compares addresses, not text.
  EXPECT_EQ(name, value);
  EXPECT_STREQ(instrument.ParamName(270), "");
  // Parameter 270 has an empty name but a null value text, so callers need a null check before
  // they build a string from it.
  EXPECT_EQ(instrument.ParamToValue(270), nullptr);
}

}  // namespace instrument_interface_test
