/*
 * Drives a plug-in instance the way a host and the sound map would, and checks the texts,
 * identities, parameter values and presets that come back. Requests go out through the effect's
 * dispatcher or the plug-in's own interfaces, and the plug-in's calls to its host arrive in a
 * static callback that answers from the host object the fixture has made current. A test must
 * create the instance before it dispatches anything or builds the bank tree, since both work on
 * what the instance sets up. The sound map tests use the ISoundMapSupport side of the same object,
 * so a change made there is read back through the plug-in. The last test stands apart and reads
 * the output of the vsthost tool in a child process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "plugin/CKorvanav.h"
#include "plugin/ConversionUnites.h"
#include "plugin/ParametreTextes.h"
#include "presets/PresetTree.h"
#include "soundmap/CMorphEngine.h"
#include "soundmap/ProcessLockGuard.h"
#include "tests/plugin/CKorvanavTestHost.h"
#include "tests/plugin/OneMidiEvent.h"
#include "tests/support/ChildRun.h"
#include "tests/support/SignalAnalysis.h"

namespace services_test {

// The first character lands in the highest byte: "OstX" is 0x4F, 0x73, 0x74, 0x58 and gives
// 0x4F737458. The array reference of size 5 accepts only four characters and their terminator, so
// a literal of another length does not compile.
constexpr VstInt32 fourCharacters(const char (&code)[5]) {
  return (static_cast<VstInt32>(code[0]) << 24) | (static_cast<VstInt32>(code[1]) << 16) |
         (static_cast<VstInt32>(code[2]) << 8) | static_cast<VstInt32>(code[3]);
}

// A host that names itself as told and records what the plug-in tells it.
struct RecordingHost {
  // Left empty, this makes the callback answer 0 and leave the caller's buffer untouched, which is
  // how a host without such a string is played.
  std::string vendor;
  std::string product;
  // Holds the automation and edit notices in order of arrival. Version and identity queries are
  // answered but not kept, so a test may expect this to be empty after an edit that should stay
  // inside the plug-in.
  std::vector<std::pair<HostOpcode, VstInt32>> calls;

  // The callback is a plain function with no pointer to a host object, so it finds its host here.
  // Only one host can be current at a time, and with none set every opcode is answered with 0.
  static inline RecordingHost* current = nullptr;

  // Texts are read from the current host at the time of the call, so a test can change vendor or
  // product between two queries. Opcodes not listed get 0, as from a host that does not support
  // them.
  static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float) {
    if (current == nullptr) return 0;
    const auto code = static_cast<HostOpcode>(opcode);
    switch (code) {
      case HostOpcode::Version:
        return kVstVersion;
      case HostOpcode::GetVendorString:
        return copy(current->vendor, ptr);
      case HostOpcode::GetProductString:
        return copy(current->product, ptr);
      case HostOpcode::Automate:
      case HostOpcode::BeginEdit:
      case HostOpcode::EndEdit:
        current->calls.emplace_back(code, index);
        return 1;
      default:
        return 0;
    }
  }
  // Writes at most kVstMaxVendorStrLen bytes, terminator included, so a longer text is cut. The
  // same limit serves the product string.
  static VstIntPtr copy(const std::string& text, void* ptr) {
    if (text.empty()) return 0;
    std::snprintf(static_cast<char*>(ptr), kVstMaxVendorStrLen, "%s", text.c_str());
    return 1;
  }
  // True if the notice came at least once. Neither order nor repetition is looked at.
  bool told(HostOpcode code, VstInt32 index) const {
    return std::find(calls.begin(), calls.end(), std::make_pair(code, index)) != calls.end();
  }
};

// Members are destroyed in reverse order, so the data folder outlives both the host and the
// plug-in that may still use it.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { RecordingHost::current = &host; }
  void TearDown() override {
    // The plug-in goes first, while the host is still current, so that calls made during its
    // destruction still find the host they were made for.
    plugin.reset();
    RecordingHost::current = nullptr;
  }
  // Builds the instance after SetUp has made the host current, so that queries from the
  // constructor are answered too. The returned reference is valid until TearDown or another call,
  // which replaces the instance.
  CKorvanav& create() {
    plugin = std::make_unique<CKorvanav>(&RecordingHost::callback, kInstrumentIdentity);
    plugin->resume();
    return *plugin;
  }
  // Goes through the function pointer in the AEffect, as a host does, so the opcode handling is
  // tested along with the method behind it. The instance must exist, since plugin is dereferenced
  // unchecked.
  VstIntPtr dispatch(EffectOpcode opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt = 0.0f) {
    AEffect* effect = plugin->getAeffect();
    return effect->dispatcher(effect, static_cast<VstInt32>(opcode), index, value, ptr, opt);
  }
  // Two bank files: "Alpha" with "Leads" (one preset) and "Pads" (two), "Beta" with "Guitars" (one).
  static void makeTwoBanks() {
    PresetTree* tree = CKorvanav::ptree;
    // A failed ASSERT returns from this helper only; the calling test runs on and fails at its own
    // checks.
    ASSERT_NE(tree, nullptr);
    // Gives each name a writable buffer of the tree's full name size, whatever the length of the
    // text.
    const auto name = [](const char* text) {
      std::array<char, PresetTree::kNameBufferSize> buffer{};
      std::snprintf(buffer.data(), buffer.size(), "%s", text);
      return buffer;
    };
    auto alpha = name("Alpha"), leads = name("Leads"), lead1 = name("lead1");
    ASSERT_EQ(tree->CreerRepertoireFichier(alpha.data(), leads.data(), lead1.data()), 0);
    auto pads = name("Pads"), pad1 = name("pad1"), pad2 = name("pad2");
    // The trailing numbers are zero-based positions of the parent: 0 puts "Pads" under "Alpha",
    // and 0, 1 below puts "pad2" into "Pads", the second sub-bank of that file. The order of the
    // calls therefore decides the indices the tests expect.
    ASSERT_EQ(tree->CreerRepertoireBanque(pads.data(), pad1.data(), 0), 0);
    ASSERT_EQ(tree->CreerRepertoireInstrument(pad2.data(), 0, 1), 0);
    auto beta = name("Beta"), guitars = name("Guitars"), guitar1 = name("guitar1");
    ASSERT_EQ(tree->CreerRepertoireFichier(beta.data(), guitars.data(), guitar1.data()), 0);
  }

  TemporaryDataFolder dataFolder;
  RecordingHost host;
  std::unique_ptr<CKorvanav> plugin;
};

constexpr char kGuard = '#';

// A host buffer of `size` bytes followed by guard bytes that must survive the call.
struct GuardedBuffer {
  // The whole buffer is filled with the guard character, not just the 16 bytes behind it, so a
  // reply without a terminator shows up as trailing '#' in the text.
  explicit GuardedBuffer(size_t hostSize) : size(hostSize), bytes(hostSize + 16, kGuard) {}
  char* data() { return bytes.data(); }
  // The search for the terminator stops at the host's size, so an unterminated reply cannot lead
  // the test itself out of the buffer.
  std::string text() const { return std::string(bytes.data(), strnlen(bytes.data(), size)); }
  bool guardIntact() const { return std::all_of(bytes.begin() + static_cast<long>(size), bytes.end(), [](char c) { return c == kGuard; }); }
  size_t size;
  std::vector<char> bytes;
};

TEST_F(ServicesTest, HostTextsFitTheirBuffers) {
  create();
  plugin->setParameter(ParamId::VOLUME_GENERAL, 0.25f);
  struct Case {
    EffectOpcode opcode;
    VstInt32 index;
    size_t size;
    std::string expected;
  };
  // Index 200 lies beyond the automatable ids and gets a generic name: "Param 200" has nine
  // characters and loses its last to the limit of eight. The volume stored as 0.25 is displayed as
  // "25.0", with the percent sign in the separate label.
  const std::vector<Case> cases = {
      {EffectOpcode::GetParamName, 116, kVstMaxParamStrLen + 1, "GenVol"},
      {EffectOpcode::GetParamName, 200, kVstMaxParamStrLen + 1, "Param 20"},
      {EffectOpcode::GetParamLabel, 3, kVstMaxParamStrLen + 1, " %"},
      {EffectOpcode::GetParamDisplay, 116, kVstMaxParamStrLen + 1, "25.0"},
  };
  for (const Case& c : cases) {
    GuardedBuffer buffer(c.size);
    dispatch(c.opcode, c.index, 0, buffer.data());
    EXPECT_EQ(buffer.text(), c.expected) << c.index;
    EXPECT_TRUE(buffer.guardIntact()) << c.index;
  }
  // A stored value far outside 0..1 still fits the display.
  plugin->setParameter(ParamId::IN_AUDIO1_FILTER, 12.0f);
  GuardedBuffer display(kVstMaxParamStrLen + 1);
  plugin->getParameterDisplay(ParamId::IN_AUDIO1_FILTER, display.data());
  EXPECT_EQ(display.text(), "12.0000");
  EXPECT_TRUE(display.guardIntact());
}

TEST_F(ServicesTest, ProgrammeNamesAreCutToEachSide) {
  create();
  // The host's text is read up to its terminator, never past the interface's 24 bytes; each
  // buffer below is exactly as large as its text, so a read beyond it is a fault the memory
  // checker sees.
  struct Written {
    std::string bytes;
    std::string stored;
  };
  const std::string full(kVstMaxProgNameLen, 'x');
  const std::string oneShort(kVstMaxProgNameLen - 1, 'y');
  // The explicit length 4 keeps the terminator of "Pad" in the string. The second case fills all
  // 24 bytes and has no terminator, the third has it in the last of the 24, and the fourth has it
  // far beyond, after 59 characters, so the name must be cut to 24.
  const Written written[] = {{std::string("Pad", 4), "Pad"},
                             {full, full},
                             {oneShort + '\0', oneShort},
                             {std::string(59, 'z') + '\0', std::string(kVstMaxProgNameLen, 'z')}};
  for (const Written& w : written) {
    // A vector holds exactly the bytes given; a std::string would add a terminator of its own and
    // hide a read past the end.
    std::vector<char> hostText(w.bytes.begin(), w.bytes.end());
    dispatch(EffectOpcode::SetProgramName, 0, 0, hostText.data());
    EXPECT_EQ(std::string(plugin->getCurrentChunk().nom), w.stored);
  }

  std::string longName(60, 'n');
  // A distinct first character shows that the start of the name is kept: what is stored is 'A' and
  // 23 times 'n'.
  longName[0] = 'A';
  dispatch(EffectOpcode::SetProgramName, 0, 0, longName.data());
  EXPECT_EQ(std::string(plugin->getCurrentChunk().nom), longName.substr(0, kVstMaxProgNameLen));

  GuardedBuffer name(kVstMaxProgNameLen + 1);
  dispatch(EffectOpcode::GetProgramName, 0, 0, name.data());
  EXPECT_EQ(name.text(), longName.substr(0, kVstMaxProgNameLen));
  EXPECT_TRUE(name.guardIntact());

  GuardedBuffer indexed(kVstMaxProgNameLen + 1);
  EXPECT_EQ(dispatch(EffectOpcode::GetProgramNameIndexed, 0, 0, indexed.data()), 1);
  EXPECT_EQ(indexed.text(), longName.substr(0, kVstMaxProgNameLen));
  EXPECT_TRUE(indexed.guardIntact());
  // Programme 0 is the only one, so the indices on either side of it, 1 and -1, must be answered
  // with 0.
  GuardedBuffer none(kVstMaxProgNameLen + 1);
  EXPECT_EQ(dispatch(EffectOpcode::GetProgramNameIndexed, 1, 0, none.data()), 0);
  EXPECT_EQ(dispatch(EffectOpcode::GetProgramNameIndexed, -1, 0, none.data()), 0);
}

TEST_F(ServicesTest, PrivateSelectorAnswersCountIdentityAndLongNames) {
  create();
  const VstInt32 selector = fourCharacters("OstX");
  // The float argument picks the question: 0 asks for a count, -1 for an identity, 25 for the long
  // name of the parameter whose id is in the value. An unknown question such as 7, or another
  // selector, gets 0.
  EXPECT_EQ(dispatch(EffectOpcode::VendorSpecific, selector, 0, nullptr, 0.0f), 8);
  EXPECT_NE(dispatch(EffectOpcode::VendorSpecific, selector, 0, nullptr, -1.0f), 0);
  EXPECT_EQ(dispatch(EffectOpcode::VendorSpecific, selector, 0, nullptr, 7.0f), 0);
  EXPECT_EQ(dispatch(EffectOpcode::VendorSpecific, fourCharacters("OstY"), 0, nullptr, 0.0f), 0);

  // The second name has 25 characters, far more than the short host names allow, and still comes
  // back whole. Id 207 has an empty name, yet the query counts as answered and returns 1.
  const std::vector<std::pair<int, std::string>> names = {
      {3, "Amount FM1 Osc1"}, {66, "Amount AM 1-2 Volt. Proc."}, {253, "Mode"}, {207, ""}};
  for (const auto& [id, name] : names) {
    GuardedBuffer reply(32);
    EXPECT_EQ(dispatch(EffectOpcode::VendorSpecific, selector, id, reply.data(), 25.0f), 1) << id;
    EXPECT_EQ(reply.text(), name);
    EXPECT_TRUE(reply.guardIntact());
  }
}

TEST_F(ServicesTest, MidiProgramNameQueriesSayThereAreNone) {
  create();
  std::array<char, 256> record{};
  // The refusals differ by query: -1 for the two programme queries, 0 for the category, the change
  // flag and the key name. One common answer for all five would fail here.
  EXPECT_EQ(dispatch(EffectOpcode::GetMidiProgramName, 0, 0, record.data()), -1);
  EXPECT_EQ(dispatch(EffectOpcode::GetCurrentMidiProgram, 0, 0, record.data()), -1);
  EXPECT_EQ(dispatch(EffectOpcode::GetMidiProgramCategory, 0, 0, record.data()), 0);
  EXPECT_EQ(dispatch(EffectOpcode::HasMidiProgramsChanged, 0, 0, nullptr), 0);
  EXPECT_EQ(dispatch(EffectOpcode::GetMidiKeyName, 0, 0, record.data()), 0);
  // The capability query agrees with them.
  std::string capability = "midiProgramNames";
  EXPECT_EQ(dispatch(EffectOpcode::CanDo, 0, 0, capability.data()), -1);
}

TEST_F(ServicesTest, EditorTextsFollowTheCurrentProgramme) {
  create();
  // The range decides the unit in which the coarse tune is shown: at 0.7 a tune of 0.75 reads as
  // semitones, at 0.1 a tune of 0.5 reads in Hz. Each text is compared before the next change, as
  // it follows the current values.
  plugin->setParameter(ParamId::RANGE_OSC1, 0.7f);
  plugin->setParameter(ParamId::COARSE_TUNE_OSC1, 0.75f);
  EXPECT_STREQ(plugin->ParamToValue(ParamId::COARSE_TUNE_OSC1), "+12 semi-tones");
  plugin->setParameter(ParamId::RANGE_OSC1, 0.1f);
  plugin->setParameter(ParamId::COARSE_TUNE_OSC1, 0.5f);
  EXPECT_STREQ(plugin->ParamToValue(ParamId::COARSE_TUNE_OSC1), "1.0000 Hz");
  EXPECT_STREQ(plugin->ParamName(ParamId::COARSE_TUNE_OSC1), "Coarse Tune Osc1");
  EXPECT_EQ(plugin->ParamToValue(ParamId::MODE_AM1_VCA), nullptr);
}

TEST_F(ServicesTest, OnlyAutomatableIdsReachTheHost) {
  create();
  VstInstInterface& editor = *plugin;
  // 117 is the last id a host may automate. For 118 the value is stored just the same, as the
  // reads below show, but the host hears nothing of it.
  editor.setParameterAutomated(117, 0.3f);
  editor.setParameterAutomated(118, 0.9f);
  EXPECT_TRUE(host.told(HostOpcode::Automate, 117));
  EXPECT_FALSE(host.told(HostOpcode::Automate, 118));
  EXPECT_FLOAT_EQ(editor.getParameter(117), 0.3f);
  EXPECT_FLOAT_EQ(editor.getParameter(118), 0.9f);

  EXPECT_TRUE(editor.beginEdit(5));
  EXPECT_TRUE(editor.endEdit(5));
  EXPECT_TRUE(host.told(HostOpcode::BeginEdit, 5));
  EXPECT_TRUE(host.told(HostOpcode::EndEdit, 5));
  // Forgets the notices for parameter 5, so that an empty list afterwards speaks for id 200 alone.
  // Its edit calls still return true although no notice goes out.
  host.calls.clear();
  EXPECT_TRUE(editor.beginEdit(200));
  EXPECT_TRUE(editor.endEdit(200));
  EXPECT_TRUE(host.calls.empty());

  // Integer parameters hold nothing: the 7 is dropped and the read gives 0.
  editor.setIntParameter(3, 7);
  EXPECT_EQ(editor.getIntParameter(3), 0);
  // MIDI control reaches further than host automation: 177 is the last id accepted, against 117.
  EXPECT_TRUE(editor.TestParametreMidi(177));
  EXPECT_FALSE(editor.TestParametreMidi(178));
}

TEST_F(ServicesTest, HostIdentityIsAskedAnewEachTime) {
  create();
  EXPECT_TRUE(plugin->isRunningLogic());  // no product string
  EXPECT_FALSE(plugin->isRunningDXI());
  // Product and vendor are judged separately, so two of the queries can be true at once, as here.
  // The instance is not created again between the changes, so an answer remembered from its
  // construction would fail.
  host.product = "Logic Pro";
  host.vendor = "ProTools";
  EXPECT_TRUE(plugin->isRunningLogic());
  EXPECT_TRUE(plugin->isRunningRTAS());
  host.product = "Some Host";
  host.vendor = "OstrandAudioUnit";
  EXPECT_FALSE(plugin->isRunningLogic());
  EXPECT_FALSE(plugin->isRunningRTAS());
  EXPECT_TRUE(plugin->isRunningAudioUnit());
  host.vendor = "DigitalPerformer";
  EXPECT_TRUE(plugin->isRunningMAS());
  host.vendor = "FXpansion Audio";
  EXPECT_TRUE(plugin->isRunningDXI());
  EXPECT_FALSE(plugin->isRunningFL4());

  char vendor[kVstMaxVendorStrLen + 1];
  // Asks for the plug-in's own vendor, which must not be mixed up with the host's, still set to
  // another name at this point.
  EXPECT_TRUE(static_cast<VstInstInterface&>(*plugin).getVendorString(vendor));
  EXPECT_STREQ(vendor, "Ostrand");
}

TEST_F(ServicesTest, ViewPositionOutlivesTheEditor) {
  create();
  // Starting from -1 shows that the first call really writes 0 to both. No editor is opened in
  // this test, so the position has to be kept by the plug-in itself.
  int64_t x = -1, y = -1;
  plugin->getViewPosition(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_TRUE(plugin->setViewPosition(120, 340));
  plugin->getViewPosition(x, y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 340);
}

// --- The instrument as the sound map sees it.

TEST_F(ServicesTest, SoundMapWeightsAndMorphingMethods) {
  create();
  ISoundMapSupport& map = *plugin;
  // The weights expected of the ids from 178 to 252 are written as multiples of 1/63. Id 193, for
  // example, has 6/63, about 0.0952381, which is checked once more as a literal below.
  const float r = 1.0f / 63.0f;
  const std::vector<std::pair<int, float>> weights = {
      {0, 6.0f},     {24, 18.0f},   {26, 18.0f},    {3, 2.0f},     {36, 4.0f},    {40, 5.0f},
      {48, 1.5f},    {49, 1.0f},    {263, 1.0f},    {82, 3.0f},    {92, 0.5f},    {51, 0.0f},
      {117, 0.0f},   {207, 4.0f},   {215, 0.0f},    {264, 0.0f},   {-5, 0.0f},    {300, 0.0f},
      {178, 2.0f * r}, {193, 6.0f * r}, {201, 4.0f * r}, {213, 1.5f * r}, {216, 1.0f * r},
      {239, 3.0f * r}, {250, 0.5f * r}, {252, 0.0f},
  };
  // The comparison is exact, so a change in the order of the float operations that alters the last
  // bit is enough to fail it.
  for (const auto& [id, weight] : weights) EXPECT_EQ(map.getParameterWeight(id), weight) << id;
  EXPECT_EQ(map.getParameterWeight(193), 0.0952381045f);

  for (int id : {1, 9, 17, 178, 200, 252}) EXPECT_EQ(map.getMorphingMethod(id), ISoundMapSupport::kMorphHeaviest) << id;
  for (int id : {0, 8, 177, 253, 263}) EXPECT_EQ(map.getMorphingMethod(id), ISoundMapSupport::kMorphMean) << id;

  // -1 starts the walk and also ends it. The ids have a gap: 255 is followed directly by 263, and
  // nothing follows 264.
  EXPECT_EQ(map.getNextParameterID(-1), 0);
  EXPECT_EQ(map.getNextParameterID(255), 263);
  EXPECT_EQ(map.getNextParameterID(264), -1);
  EXPECT_TRUE(map.isParameterAutomated(117));
  EXPECT_FALSE(map.isParameterAutomated(118));

  // The 9.0 already in the vector shows that the values are appended: 258 come after it, so
  // parameter 24 is found at 1 + 24, multiplied by its weight of 18.
  std::vector<float> vector{9.0f};
  const ParamProgramme current = map.getCurrentChunk();
  map.getPresetVector(vector, &current);
  ASSERT_EQ(vector.size(), 1u + 258u);
  EXPECT_EQ(vector[1 + 24], map.getParameterValue(24, &current) * 18.0f);
  std::vector<float> cells;
  map.getMatrixCellVector(cells, &current);
  EXPECT_TRUE(cells.empty());
}

TEST_F(ServicesTest, MorphingFourProgrammesMixesAsTheInstrumentSays) {
  create();
  ISoundMapSupport& map = *plugin;
  std::array<ParamProgramme, 4> corners{};
  const std::array<float, 4> levels = {0.1f, 0.3f, 0.5f, 0.9f};
  const std::array<float, 4> sources = {3.0f, 10.0f, 20.0f, 40.0f};
  for (size_t j = 0; j < 4; ++j) {
    corners[j] = map.getDefaultChunk();
    map.setParameterValue(ParamId::VOLUME_GENERAL, &corners[j], levels[j]);
    map.setParameterValue(ParamId::FINE_TUNE_OSC2, &corners[j], levels[j]);
    map.setParameterValue(ParamId::IN_AUDIO1_FILTER, &corners[j], sources[j]);
  }
  std::array<ParamProgramme*, 4> pointers = {&corners[0], &corners[1], &corners[2], &corners[3]};
  // The pointer at distances 1, 2, 4 and 2 from the corners.
  const std::array<float, 4> weights = {1.0f, 0.5f, 0.25f, 0.5f};
  ParamProgramme result = corners[0];
  CMorphEngine engine(&map);
  engine.morph(&result, pointers.data(), weights.data(), 4);

  // Comes to 0.825 / 2.25, about 0.3667. The volume is averaged this way, while the fine tune and
  // the audio source take the value of the heaviest corner, the first with weight 1, because a
  // mean of source numbers would select an unrelated source.
  const float mean = (1.0f * 0.1f + 0.5f * 0.3f + 0.25f * 0.5f + 0.5f * 0.9f) / 2.25f;
  EXPECT_NEAR(map.getParameterValue(ParamId::VOLUME_GENERAL, &result), mean, 1e-6f);
  EXPECT_EQ(map.getParameterValue(ParamId::FINE_TUNE_OSC2, &result), 0.1f);
  EXPECT_EQ(map.getParameterValue(ParamId::IN_AUDIO1_FILTER, &result), 3.0f);

  // The instrument takes the result whole, under the process lock, as the morpher loads it.
  {
    ProcessLockGuard lock(*map.getProcessLock());
    map.setChunk(&result);
  }
  EXPECT_NEAR(plugin->getParameter(ParamId::VOLUME_GENERAL), mean, 1e-6f);
  EXPECT_EQ(plugin->getParameter(ParamId::IN_AUDIO1_FILTER), 3.0f);
}

// A morph hands over a mix whose selectors, path and name are one corner's; the instrument takes
// the sound and stays on the preset it had, so that the names shown and the next save agree.
TEST_F(ServicesTest, AProgrammeTheSoundMapSetsKeepsThePresetItIsFiledUnder) {
  create();
  makeTwoBanks();
  ISoundMapSupport& map = *plugin;
  // A preset id packs three one-based positions as file * 1000000 + sub-bank * 1000 + preset.
  // 1002002 is thus the second preset of the second sub-bank of the first file, and its zero-based
  // indices are 0, 1, 1.
  map.loadPreset(1002002);
  const ParamProgramme loaded = map.getCurrentChunk();
  ParamProgramme mix = map.readPresetChunk(2001001);
  map.setParameterValue(ParamId::VOLUME_GENERAL, &mix, 0.37f);
  std::snprintf(mix.chemin, sizeof mix.chemin, "%s", "Beta/Guitars/guitar1");
  std::snprintf(mix.nom, sizeof mix.nom, "%s", "guitar1");
  for (const int id : {ParamId::FICHIER_MENU, ParamId::BANQUE_MENU, ParamId::INSTRUMENT_MENU}) {
    // Points all three selectors at other values than those of a preset at 0, 1, 1, so that taking
    // them over from the mix would be noticed.
    map.setParameterValue(id, &mix, 0.0f);
  }
  {
    ProcessLockGuard lock(*map.getProcessLock());
    map.setChunk(&mix);
  }
  // Shows that the sound of the mix was accepted; without this check, ignoring the whole chunk
  // would satisfy the rest of the test.
  EXPECT_EQ(plugin->getParameter(ParamId::VOLUME_GENERAL), 0.37f);
  EXPECT_EQ(std::make_tuple(plugin->GetIndiceFichier(), plugin->GetIndiceBanque(), plugin->GetIndiceInstrument()),
            std::make_tuple(int64_t{0}, int64_t{1}, int64_t{1}));
  const ParamProgramme now = map.getCurrentChunk();
  EXPECT_EQ(std::string(now.chemin), "Alpha/Pads/pad2");
  // Compares the full name buffer, including the bytes behind the terminator.
  EXPECT_EQ(std::memcmp(now.nom, loaded.nom, sizeof now.nom), 0);
  for (const int id : {ParamId::FICHIER_MENU, ParamId::BANQUE_MENU, ParamId::INSTRUMENT_MENU}) {
    EXPECT_EQ(map.getParameterValue(id, nullptr), map.getParameterValue(id, &loaded)) << id;
  }
  std::array<std::array<char, 1024>, 3> names{};
  plugin->GetNouveauxNoms(names[0].data(), names[1].data(), names[2].data());
  EXPECT_EQ(std::string(names[2].data()), "pad2");
}

TEST_F(ServicesTest, ParameterValuesOfOtherProgrammesStayApart) {
  create();
  ISoundMapSupport& map = *plugin;
  ParamProgramme other = map.getDefaultChunk();
  EXPECT_EQ(other.idControlMap, 0);
  map.setParameterValue(ParamId::LEVEL_NOISE, &other, 0.8f);
  EXPECT_EQ(map.getParameterValue(ParamId::LEVEL_NOISE, &other), 0.8f);
  EXPECT_NE(map.getParameterValue(ParamId::LEVEL_NOISE, nullptr), 0.8f);
  // A null programme stands for the current one, so this write reaches the plug-in while the
  // separate copy keeps its 0.8.
  map.setParameterValue(ParamId::LEVEL_NOISE, nullptr, 0.6f);
  EXPECT_EQ(plugin->getParameter(ParamId::LEVEL_NOISE), 0.6f);
  EXPECT_EQ(map.getParameterValue(ParamId::LEVEL_NOISE, &other), 0.8f);
  EXPECT_EQ(map.getCurrentChunk().word(ParamProgramme::kNameWord), plugin->getCurrentChunk().word(ParamProgramme::kNameWord));
}

TEST_F(ServicesTest, SoundMapFilesLieInTheSaveFolder) {
  create();
  ISoundMapSupport& map = *plugin;
  EXPECT_EQ(map.getDefPresetCacheFName(), "save/presetCache.dat");
  // The flag chooses between a path relative to the data folder and the full path.
  EXPECT_EQ(map.getDefMapImageFName(false), "save/mapBackground.png");
  EXPECT_EQ(map.getDefMapImageFName(true), (dataFolder.path() / "save" / "mapBackground.png").string());
  EXPECT_EQ(map.getReserved1(), 0);
  EXPECT_EQ(map.getReserved2(), 0);
  EXPECT_EQ(map.getPluginSpecific(), plugin->getPluginSpecific());
}

TEST_F(ServicesTest, ThePresetWalkVisitsEveryPresetOnceAndStaysOutOfTheAllBank) {
  create();
  makeTwoBanks();
  ASSERT_EQ(plugin->GetNbrFichiers(), 3);  // and the "All" bank

  ISoundMapSupport& map = *plugin;
  struct Expected {
    int id;
    const char* author;
    const char* name;
    InstrumentType type;
  };
  const std::vector<Expected> expected = {
      {1001001, "Alpha", "lead1", kInstrumentLead},
      {1002001, "Alpha", "pad1", kInstrumentPad},
      {1002002, "Alpha", "pad2", kInstrumentPad},
      {2001001, "Beta", "guitar1", kInstrumentGuitar},
  };
  std::vector<int> walked;
  // The limit of 100 ends the loop if the walk ever runs in a circle; the size check then fails
  // instead of the test hanging.
  for (int id = map.getNextPresetID(-1); id >= 0 && walked.size() < 100; id = map.getNextPresetID(id)) walked.push_back(id);
  ASSERT_EQ(walked.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(walked[i], expected[i].id);
    EXPECT_EQ(map.getPresetAuthor(expected[i].id), expected[i].author);
    EXPECT_EQ(map.getPresetName(expected[i].id), expected[i].name);
    EXPECT_EQ(map.getPresetInstrument(expected[i].id), expected[i].type);
  }

  map.loadPreset(1002002);
  EXPECT_EQ(plugin->GetIndiceFichier(), 0);
  EXPECT_EQ(plugin->GetIndiceBanque(), 1);
  EXPECT_EQ(plugin->GetIndiceInstrument(), 1);
  // Whatever loading raises it must lower again, as a count left above zero would keep the audio
  // silent.
  EXPECT_EQ(map.getProcessLock()->load(), 0);
}

TEST_F(ServicesTest, ProcessLockSilencesTheAudioUntilEveryRaiseIsLowered) {
  create();
  ISoundMapSupport& map = *plugin;
  std::atomic<int>& counter = *map.getProcessLock();
  constexpr int kBlock = 441;
  std::vector<float> left(kBlock), right(kBlock), input(kBlock, 0.0f);
  float* outputs[] = {left.data(), right.data()};
  float* inputs[] = {input.data(), input.data()};
  // Returns the highest RMS of the left channel over the blocks. Taking the maximum lets a note
  // with a slow start count as heard, and makes a result of exactly 0.0 mean that every block was
  // silent.
  const auto renderBlocks = [&](int blocks) {
    double energy = 0.0;
    for (int b = 0; b < blocks; ++b) {
      // Prefilled with 0.5 so that silence has to be written: a processing call that returned
      // early without touching the outputs would give an RMS of 0.5.
      std::fill(left.begin(), left.end(), 0.5f);
      std::fill(right.begin(), right.end(), 0.5f);
      plugin->processReplacing(inputs, outputs, kBlock);
      energy = std::max(energy, SignalAnalysis::Rms(std::span<const float>(left.data(), left.size())));
    }
    return energy;
  };
  OneMidiEvent noteOn(0x90, 60, 100);
  plugin->processEvents(noteOn.events());
  EXPECT_GT(renderBlocks(60), 1e-3);

  {
    ProcessLockGuard outer(counter);
    {
      ProcessLockGuard inner(counter);
      EXPECT_EQ(renderBlocks(5), 0.0);
      EXPECT_TRUE(std::all_of(right.begin(), right.end(), [](float s) { return s == 0.0f; }));
    }
    // The inner guard is gone but the outer one still holds the count at 1. A plain flag in place
    // of the counter would let the sound back in here.
    EXPECT_EQ(renderBlocks(5), 0.0);
  }
  EXPECT_EQ(counter.load(), 0);
  // The engine restarts cleanly and plays again.
  plugin->processEvents(noteOn.events());
  EXPECT_GT(renderBlocks(60), 1e-3);
}

TEST(ServicesVsthostTest, HostSeesShortNamesAndPercentages) {
  TemporaryDataFolder dataFolder;
  const std::string command = std::string(KORVANA_BINARY_DIR) + "/bin/vsthost params " + KORVANA_BINARY_DIR +
                              "/lib/Korvanav2.so";
  const ToolRun run = runShell(command);
  ASSERT_EQ(run.exit, 0) << run.err;
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  // getline strips the newline, and it is put back because the field loop below closes the last
  // field on it; without it the label would be lost and only four fields found.
  for (std::string line; std::getline(out, line);) lines.push_back(line + "\n");
  ASSERT_EQ(lines.size(), 118u);
  for (int id = 0; id < 118; ++id) {
    // id, name, raw value, display, label; tab-separated.
    std::vector<std::string> fields;
    std::string field;
    for (char c : lines[static_cast<size_t>(id)]) {
      if (c == '\t' || c == '\n') {
        fields.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    ASSERT_EQ(fields.size(), 5u) << lines[static_cast<size_t>(id)];
    EXPECT_EQ(fields[0], std::to_string(id));
    char expectedName[kVstMaxParamStrLen + 1];
    ParametreTextes::hostName(id, expectedName);
    EXPECT_EQ(fields[1], expectedName);
    EXPECT_LE(fields[1].size(), kVstMaxParamStrLen);
    char expectedDisplay[32];
    // Computed from the raw value in the same line, so the test needs no table of defaults: 0.5
    // must be displayed as "50.0".
    std::snprintf(expectedDisplay, sizeof expectedDisplay, "%.1f", 100.0 * std::stod(fields[2]));
    EXPECT_EQ(fields[3], expectedDisplay) << id;
    EXPECT_EQ(fields[4], " %");
  }
  // The default oscillator width, stored as one half.
  EXPECT_EQ(lines[0], "0\tWidthO1\t0.5\t50.0\t %\n");
  // Twelve characters cover the id, the name and both tabs, and stop just before the value.
  EXPECT_EQ(lines[117].substr(0, 12), "117\tGenTune\t");
}

}  // namespace services_test
