/*
 * Drives effects as a host does, through the function pointers and the dispatcher of their AEffect
 * record, and checks what arrives on both sides. Probe subclasses note the calls that reach the
 * effect or its editor, while fakeHost notes the opcodes that go back to the host. The callback
 * finds its log through the global gHost, which the fixture sets before a test's body makes an
 * effect and clears afterwards. Effects made with new end with the Close opcode, which destroys
 * them, so a record must not be used after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os/DiagnosticLog.h"
#include "platform/vst/AudioEffectX.h"
#include "platform/vst/HostText.h"
#include "tests/support/ScopedEnvironment.h"

namespace audio_effect_x_test {

// What the pretended host answers with, and the opcodes it was asked, in order of arrival.
struct HostLog {
  std::string vendor = "Some Host";
  std::vector<VstInt32> opcodes;
  VstTimeInfo timeInfo{};
};
// Must point to a log whenever an effect can call its host, since fakeHost uses it without a
// check.
HostLog* gHost = nullptr;

VstIntPtr fakeHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  // Noted before the switch, so opcodes that get no real answer are in the log too.
  gHost->opcodes.push_back(opcode);
  switch (static_cast<HostOpcode>(opcode)) {
    case HostOpcode::GetVendorString:
      std::strcpy(static_cast<char*>(ptr), gHost->vendor.c_str());
      return 1;
    case HostOpcode::GetTime:
      // Gives the address of the log's own member, which lets a test check by pointer that the
      // answer came through unchanged.
      return reinterpret_cast<VstIntPtr>(&gHost->timeInfo);
    default:
      return 0;
  }
}

class ProbeEditor : public AEffEditor {
 public:
  using AEffEditor::AEffEditor;
  bool getRect(ERect** rect) override {
    *rect = &rect_;
    // The caller gets a pointer into the editor, valid only as long as the editor lives.
    return true;
  }
  void idle() override { ++idles; }
  int idles = 0;

 private:
  ERect rect_{0, 0, 300, 400};
};

class ProbeEffect : public AudioEffectX {
 public:
  // One program and four parameters, the counts that the record is checked for.
  ProbeEffect(HostCallback host, bool* destroyed) : AudioEffectX(host, 1, 4), destroyed_(destroyed) {}
  // Tells a test that the effect is gone, which it could not ask the effect itself.
  ~ProbeEffect() override { *destroyed_ = true; }
  void processReplacing(float**, float**, VstInt32 frames) override { lastFrames = frames; }
  void resume() override { ++resumes; }
  void suspend() override { ++suspends; }
  bool getEffectName(char* name) override {
    // The text has 48 characters, so the copy has to cut it.
    copyHostText(name, "An effect name longer than thirty-two characters", kVstMaxEffectNameLen);
    return true;
  }
  // 1 stands for yes and -1 for a definite no; 0 would mean that the effect does not know.
  VstInt32 canDo(char* text) override { return std::string(text) == "receiveVstEvents" ? 1 : -1; }
  void setParameter(VstInt32 index, float value) override { lastParameter = {index, value}; }

  // Starts at -1 so that a call with 0 frames would differ from no call at all.
  VstInt32 lastFrames = -1;
  int resumes = 0;
  int suspends = 0;
  std::pair<VstInt32, float> lastParameter{-1, 0.0f};

 private:
  // Belongs to the test and has to outlive the effect, whose destructor writes to it.
  bool* destroyed_;
};

class AudioEffectXTest : public ::testing::Test {
 protected:
  void SetUp() override { gHost = &host; }
  void TearDown() override { gHost = nullptr; }

  VstIntPtr dispatch(AEffect* effect, EffectOpcode opcode, VstInt32 index = 0, VstIntPtr value = 0,
                     void* ptr = nullptr, float opt = 0.0f) {
    // Calls through the record's pointer, not a C++ method, so each test passes the same entry
    // point a host uses.
    return effect->dispatcher(effect, static_cast<VstInt32>(opcode), index, value, ptr, opt);
  }

  HostLog host;
  bool destroyed = false;
};

TEST_F(AudioEffectXTest, RecordCarriesMagicCountsAndEntryPoints) {
  auto* effect = new ProbeEffect(&fakeHost, &destroyed);
  AEffect* record = effect->getAeffect();
  EXPECT_EQ(record->magic, kEffectMagic);
  EXPECT_EQ(record->numPrograms, 1);
  EXPECT_EQ(record->numParams, 4);
  // The way back from the plain record to the C++ object.
  EXPECT_EQ(AudioEffectX::fromAeffect(record), effect);

  float left[8];
  float right[8];
  float* outputs[] = {left, right};
  // Null inputs will do because the probe never looks at them.
  record->processReplacing(record, nullptr, outputs, 8);
  EXPECT_EQ(effect->lastFrames, 8);
  record->setParameter(record, 3, 0.25f);
  EXPECT_EQ(effect->lastParameter, std::make_pair(3, 0.25f));

  // Close destroys the effect. The flag lives in the fixture and can still be read, unlike effect
  // and record.
  EXPECT_EQ(dispatch(record, EffectOpcode::Close), 1);
  EXPECT_TRUE(destroyed);
}

TEST_F(AudioEffectXTest, DispatcherRoutesOpcodes) {
  auto* effect = new ProbeEffect(&fakeHost, &destroyed);
  AEffect* record = effect->getAeffect();
  // The sample rate travels in the float argument, the block size below in the integer value.
  dispatch(record, EffectOpcode::SetSampleRate, 0, 0, nullptr, 48000.0f);
  dispatch(record, EffectOpcode::SetBlockSize, 0, 333);
  // A value of 1 resumes the effect and 0 suspends it, so this pair leaves one of each.
  dispatch(record, EffectOpcode::MainsChanged, 0, 1);
  dispatch(record, EffectOpcode::MainsChanged, 0, 0);
  EXPECT_EQ(effect->getSampleRate(), 48000.0f);
  EXPECT_EQ(effect->getBlockSize(), 333);
  EXPECT_EQ(effect->resumes, 1);
  EXPECT_EQ(effect->suspends, 1);
  char canDo[] = "receiveVstEvents";
  char cannotDo[] = "offline";
  EXPECT_EQ(dispatch(record, EffectOpcode::CanDo, 0, 0, canDo), 1);
  // The effect's -1 reaches the host as it is and is not turned into 0.
  EXPECT_EQ(dispatch(record, EffectOpcode::CanDo, 0, 0, cannotDo), -1);
  EXPECT_EQ(dispatch(record, EffectOpcode::GetVstVersion), kVstVersion);
  EXPECT_EQ(dispatch(record, EffectOpcode::GetPlugCategory), kPlugCategEffect);
  effect->isSynth(true);
  EXPECT_EQ(dispatch(record, EffectOpcode::GetPlugCategory), kPlugCategSynth);
  // An opcode that nothing handles is answered with 0.
  EXPECT_EQ(dispatch(record, static_cast<EffectOpcode>(9999)), 0);
  dispatch(record, EffectOpcode::Close);
}

TEST_F(AudioEffectXTest, TextsIntoHostBuffersStayWithinTheirSize) {
  auto* effect = new ProbeEffect(&fakeHost, &destroyed);
  // Filled with 'x' so that a write past the allowed end would show.
  std::vector<char> buffer(256, 'x');
  EXPECT_EQ(dispatch(effect->getAeffect(), EffectOpcode::GetEffectName, 0, 0, buffer.data()), 1);
  EXPECT_EQ(std::strlen(buffer.data()), kVstMaxEffectNameLen);
  // The name fills indexes 0 to kVstMaxEffectNameLen - 1 and the terminator takes the next one, so
  // this is the first byte that must be untouched.
  EXPECT_EQ(buffer[kVstMaxEffectNameLen + 1], 'x');
  dispatch(effect->getAeffect(), EffectOpcode::Close);
}

TEST_F(AudioEffectXTest, HostTextCopyIsBoundedAndTerminated) {
  struct Case {
    const char* text;
    std::size_t maxLength;
    const char* expected;
  };
  // maxLength does not count the terminator. "Oscillator" with 8 keeps "Oscillat" and puts the
  // zero at index 8, so index 9 must still hold 'x'. "12345678" fits exactly and loses nothing.
  const Case cases[] = {{"Volume", 8, "Volume"}, {"Oscillator", 8, "Oscillat"}, {"", 8, ""}, {"12345678", 8, "12345678"}};
  for (const Case& c : cases) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    copyHostText(buffer, c.text, c.maxLength);
    EXPECT_STREQ(buffer, c.expected) << c.text;
    EXPECT_EQ(buffer[c.maxLength + 1], 'x') << c.text;
  }
}

TEST_F(AudioEffectXTest, HostVendorDecidesTheHostIdentityFlags) {
  struct Case {
    const char* vendor;
    bool standalone;
    bool audioUnit;
  };
  const Case cases[] = {{"OstrandStandalone", true, false}, {"OstrandAudioUnit", false, true}, {"Other", false, false}};
  for (const Case& c : cases) {
    // Set before the effect is made, so a question asked during construction already gets this
    // name.
    host.vendor = c.vendor;
    bool gone = false;
    // Lives on the stack, so it must not be sent Close, which would destroy it a second time.
    ProbeEffect effect(&fakeHost, &gone);
    EXPECT_EQ(effect.hostIsStandalone(), c.standalone) << c.vendor;
    EXPECT_EQ(effect.hostIsAudioUnit(), c.audioUnit) << c.vendor;
  }
  bool gone = false;
  // With no callback the effect cannot ask anything: the identity flags are false and there is no
  // time info.
  ProbeEffect withoutHost(nullptr, &gone);
  EXPECT_FALSE(withoutHost.hostIsStandalone());
  EXPECT_EQ(withoutHost.getTimeInfo(kVstTempoValid), nullptr);
}

TEST_F(AudioEffectXTest, HostCallsReachTheCallback) {
  auto* effect = new ProbeEffect(&fakeHost, &destroyed);
  // Drops whatever construction asked the host, so that only the calls below are compared.
  host.opcodes.clear();
  EXPECT_EQ(effect->getTimeInfo(kVstTempoValid), &host.timeInfo);
  effect->wantEvents();
  // Does two things: sets the effect's own parameter and tells the host with Automate.
  effect->setParameterAutomated(2, 0.5f);
  EXPECT_EQ(effect->lastParameter, std::make_pair(2, 0.5f));
  const std::vector<VstInt32> expected = {static_cast<VstInt32>(HostOpcode::GetTime),
                                          static_cast<VstInt32>(HostOpcode::WantMidi),
                                          static_cast<VstInt32>(HostOpcode::Automate)};
  EXPECT_EQ(host.opcodes, expected);
  dispatch(effect->getAeffect(), EffectOpcode::Close);
}

TEST_F(AudioEffectXTest, EditorOpcodesReachTheEditorWhenThereIsOne) {
  auto* effect = new ProbeEffect(&fakeHost, &destroyed);
  AEffect* record = effect->getAeffect();
  ERect* rect = nullptr;
  // Without an editor the call is answered with 0, and the flag that announces one is not set.
  EXPECT_EQ(dispatch(record, EffectOpcode::EditGetRect, 0, 0, &rect), 0);
  EXPECT_EQ(record->flags & effFlagsHasEditor, 0);

  auto* editor = new ProbeEditor(effect);
  effect->setEditor(editor);
  // setEditor itself raises the flag in the record, where the host looks for it.
  EXPECT_NE(record->flags & effFlagsHasEditor, 0);
  EXPECT_EQ(dispatch(record, EffectOpcode::EditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right, 400);
  int window = 0;
  EXPECT_EQ(dispatch(record, EffectOpcode::EditOpen, 0, 0, &window), 1);
  EXPECT_TRUE(editor->isOpen());
  dispatch(record, EffectOpcode::EditIdle);
  EXPECT_EQ(editor->idles, 1);
  dispatch(record, EffectOpcode::EditClose);
  EXPECT_FALSE(editor->isOpen());
  dispatch(record, EffectOpcode::Close);
}

// The editor hooks an editor layer sees, in order, beside the editor's own calls.
class HookEditor : public AEffEditor {
 public:
  // The log is held by reference, so the test's vector must outlive the editor, which may still
  // write to it while the effect closes.
  HookEditor(AudioEffectX* effect, std::vector<std::string>& sink) : AEffEditor(effect), log(sink) {}
  bool open(void* parentWindow) override {
    // Reads an int through the window pointer, so tests must pass the address of one; its value
    // tells the windows apart in the log.
    log.push_back("open " + std::to_string(*static_cast<int*>(parentWindow)));
    // The base class is still called, as it keeps the state that isOpen() reports.
    return AEffEditor::open(parentWindow);
  }
  void close() override {
    log.push_back("close");
    AEffEditor::close();
  }
  void idle() override { log.push_back("idle"); }
  bool onKeyDown(VstKeyCode&) override {
    log.push_back("key");
    // False tells the caller that the key was not used.
    return false;
  }
  void hostWillOpen() override { log.push_back("will open"); }
  void hostDidClose() override { log.push_back("did close"); }
  void hostWillIdle() override { log.push_back("will idle"); }
  void hostWillCall() override { log.push_back("will call"); }

  std::vector<std::string>& log;
};

TEST_F(AudioEffectXTest, ASecondOpenClosesTheFirstWindowAndEveryEditorCallIsAnnounced) {
  auto* effect = new ProbeEffect(&fakeHost, &destroyed);
  AEffect* record = effect->getAeffect();
  std::vector<std::string> log;
  effect->setEditor(new HookEditor(effect, log));
  int first = 1;
  int second = 2;
  EXPECT_EQ(dispatch(record, EffectOpcode::EditOpen, 0, 0, &first), 1);
  dispatch(record, EffectOpcode::EditIdle);
  EXPECT_EQ(dispatch(record, EffectOpcode::EditOpen, 0, 0, &second), 1);
  dispatch(record, EffectOpcode::EditKeyDown, 'a');
  dispatch(record, EffectOpcode::EditClose);
  EXPECT_EQ(dispatch(record, EffectOpcode::EditOpen, 0, 0, &first), 1);
  // The instance goes with its editor open.
  dispatch(record, EffectOpcode::Close);
  // The second open is announced first, then closes window 1 and opens window 2, with no "did
  // close" between. Key and close each follow a "will call", and only the explicit close ends with
  // "did close". The final Close finds the editor open and adds just a "will call".
  const std::vector<std::string> expected = {"will open", "open 1",    "will idle", "idle",      "will open",
                                             "close",     "open 2",    "will call", "key",       "will call",
                                             "close",     "did close", "will open", "open 1",    "will call"};
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(destroyed);
}

// An open that throws midway (a host callback of the open threw) takes down what it made and
// gives back what the editor layer lent it: the next open starts afresh and opens.
TEST_F(AudioEffectXTest, AnOpenThatThrowsLeavesTheEditorClosedAndTheNextOpenOpens) {
  class OnceThrowingEditor : public HookEditor {
   public:
    using HookEditor::HookEditor;
    bool open(void* parentWindow) override {
      // The base open runs first, so the editor already counts as open when the exception comes
      // and there is something to take down.
      HookEditor::open(parentWindow);
      if (throwOnce) {
        // Cleared before the throw, as nothing after it would run; the second open then succeeds.
        throwOnce = false;
        throw std::runtime_error("the host's window cannot take that size");
      }
      return true;
    }
    bool throwOnce = true;
  };
  auto* effect = new ProbeEffect(&fakeHost, &destroyed);
  AEffect* record = effect->getAeffect();
  std::vector<std::string> log;
  auto* editor = new OnceThrowingEditor(effect, log);
  effect->setEditor(editor);
  int window = 1;
  // The exception does not reach the host, which gets 0 as for an open that failed.
  EXPECT_EQ(dispatch(record, EffectOpcode::EditOpen, 0, 0, &window), 0);
  EXPECT_FALSE(editor->isOpen());
  EXPECT_EQ(dispatch(record, EffectOpcode::EditOpen, 0, 0, &window), 1);
  EXPECT_TRUE(editor->isOpen());
  dispatch(record, EffectOpcode::EditClose);
  // After the throw, "close" and "did close" follow at once, without a "will call", because the
  // cleanup is part of the open that was already announced. The later close by the host has its
  // own "will call".
  const std::vector<std::string> expected = {"will open", "open 1", "close",     "did close", "will open",
                                             "open 1",    "will call", "close", "did close"};
  EXPECT_EQ(log, expected);
  dispatch(record, EffectOpcode::Close);
  EXPECT_TRUE(destroyed);
}

// An effect and editor whose every call throws, as a fault or a throwing host callback would.
class ThrowingEditor : public AEffEditor {
 public:
  using AEffEditor::AEffEditor;
  bool getRect(ERect**) override { throw std::runtime_error("rect fault"); }
  bool open(void*) override { throw std::runtime_error("open fault"); }
};

class ThrowingEffect : public ProbeEffect {
 public:
  using ProbeEffect::ProbeEffect;
  // Leaves the block half done, so the test can tell a silenced block from one that was merely
  // abandoned.
  void processReplacing(float**, float** outputs, VstInt32) override {
    outputs[0][0] = 0.5f;  // part of the block written before the fault
    throw std::runtime_error("render fault");
  }
  void process(float**, float** outputs, VstInt32) override {
    // Adds to the host's signal, as the accumulating call must, so clearing the buffer afterwards
    // would lose sound that is not the effect's.
    outputs[0][0] += 0.5f;
    throw std::bad_alloc();
  }
  void setParameter(VstInt32, float) override { throw std::runtime_error("set fault"); }
  // An int has no what() to report, so this needs a handler beyond the one for standard exceptions
  // and gets its own wording in the log.
  float getParameter(VstInt32) override { throw 42; }
  VstInt32 canDo(char*) override { throw std::runtime_error("canDo fault"); }
};

// No exception leaves the module: every host call answers as one it did not carry out, a replacing
// block is silent, and the developers' log names the call and the exception.
TEST_F(AudioEffectXTest, ACallThatThrowsStopsAtTheBoundary) {
  // Turns the log on for this test; the expected lines would not be there to compare otherwise.
  const ScopedEnvironment diagnostics(DiagnosticLog::kVariable, "1");
  auto* effect = new ThrowingEffect(&fakeHost, &destroyed);
  AEffect* record = effect->getAeffect();
  effect->setEditor(new ThrowingEditor(effect));
  // Starts at 1 so that silence has to be written and cannot be left over.
  float left[4] = {1, 1, 1, 1};
  float right[4] = {1, 1, 1, 1};
  float* outputs[] = {left, right};
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* logged;
  };
  char text[] = "receiveVstEvents";
  ERect* rect = nullptr;
  int window = 0;
  const Case cases[] = {
      {"canDo", [&] { EXPECT_EQ(dispatch(record, EffectOpcode::CanDo, 0, 0, text), 0); },
       "korvanav2: dispatcher opcode 51 ended in an exception, stopped at the plug-in's boundary: canDo fault\n"},
      {"editor rect", [&] { EXPECT_EQ(dispatch(record, EffectOpcode::EditGetRect, 0, 0, &rect), 0); },
       "korvanav2: dispatcher opcode 13 ended in an exception, stopped at the plug-in's boundary: rect fault\n"},
      {"editor open", [&] { EXPECT_EQ(dispatch(record, EffectOpcode::EditOpen, 0, 0, &window), 0); },
       "korvanav2: dispatcher opcode 14 ended in an exception, stopped at the plug-in's boundary: open fault\n"},
      {"processReplacing",
       [&] {
         record->processReplacing(record, nullptr, outputs, 4);
         // Neither the 0.5 from the broken render nor the ones in the other samples may remain.
         for (int i = 0; i < 4; ++i) EXPECT_EQ(left[i] + right[i], 0.0f) << i;
       },
       "korvanav2: processReplacing frames 4 ended in an exception, stopped at the plug-in's boundary: render fault\n"},
      {"process",
       [&] {
         // The replacing case has just silenced the buffer, so it gets a known signal again: 0.25
         // from the host plus 0.5 from the effect gives the 0.75 expected below.
         std::fill_n(left, 4, 0.25f);
         record->process(record, nullptr, outputs, 4);
         EXPECT_EQ(left[0], 0.75f) << "an accumulating block keeps the host's sum";
       },
       "korvanav2: process frames 4 ended in an exception, stopped at the plug-in's boundary: std::bad_alloc\n"},
      {"setParameter", [&] { record->setParameter(record, 3, 0.5f); },
       "korvanav2: setParameter index 3 ended in an exception, stopped at the plug-in's boundary: set fault\n"},
      {"getParameter", [&] { EXPECT_EQ(record->getParameter(record, 2), 0.0f); },
       "korvanav2: getParameter index 2 ended in an exception of no standard type, stopped at the plug-in's "
       "boundary\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Captured for each call alone and compared as a whole, so a second line or a missing one
    // fails as well.
    testing::internal::CaptureStderr();
    c.call();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.logged);
  }
  // The instance still closes, the way it always does.
  EXPECT_EQ(dispatch(record, EffectOpcode::Close), 1);
  EXPECT_TRUE(destroyed);
}

}  // namespace audio_effect_x_test
