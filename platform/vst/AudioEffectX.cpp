/*
 * Turns the host's calls on an AEffect record into calls on the C++ effect object, and the
 * effect's requests into calls of the host's callback. The static entry functions find the object
 * through the record and run it inside ModuleBoundary::run; opcodes go on through closeOrDispatch
 * and dispatch to dispatchEditor. The instance lives by a count, holds_: the host's own hold plus
 * those of editor calls and pending closes, and the last release deletes it. Opens, idles, keys
 * and window closes pass the editor's gate, while ended_ and editorCloses_ tell a call that waited
 * there what happened meanwhile.
 */
#include "platform/vst/AudioEffectX.h"

#include <algorithm>
#include <string_view>

#include "platform/vst/HostText.h"
#include "platform/vst/ModuleBoundary.h"

namespace {
constexpr float kVuScale = 32767.0f;
constexpr std::string_view kStandaloneHostVendor = "OstrandStandalone";
constexpr std::string_view kAudioUnitHostVendor = "OstrandAudioUnit";
}  // namespace

// Fills the record through which the host reaches this object. The host is asked for its name
// last, because the callback is handed the address of effect_ and may read it.
AudioEffectX::AudioEffectX(HostCallback host, VstInt32 programCount, VstInt32 parameterCount)
    : host_(host) {
  effect_.magic = kEffectMagic;
  effect_.dispatcher = &AudioEffectX::dispatchEntry;
  effect_.process = &AudioEffectX::processEntry;
  effect_.setParameter = &AudioEffectX::setParameterEntry;
  effect_.getParameter = &AudioEffectX::getParameterEntry;
  effect_.numPrograms = programCount;
  effect_.numParams = parameterCount;
  effect_.numInputs = 1;
  effect_.numOutputs = 2;
  effect_.ioRatio = 1.0f;
  effect_.object = this;
  effect_.version = 1;
  effect_.processReplacing = &AudioEffectX::processReplacingEntry;
  if (host_ != nullptr) recordHostIdentity();
}

// The editor belongs to the effect from setEditor on; deleting null is harmless when there is
// none.
AudioEffectX::~AudioEffectX() { delete editor_; }

AudioEffectX* AudioEffectX::fromAeffect(AEffect* effect) {
  return effect == nullptr ? nullptr : static_cast<AudioEffectX*>(effect->object);
}

void AudioEffectX::recordHostIdentity() {
  // A host that writes nothing leaves the single space, which matches neither known name.
  char vendor[kVstMaxVendorStrLen + 1] = " ";
  callHost(HostOpcode::GetVendorString, 0, 0, vendor);
  // A host may fill the whole buffer without a terminator; the view built next needs one.
  vendor[kVstMaxVendorStrLen] = '\0';
  const std::string_view name(vendor);
  hostIsStandalone_ = name == kStandaloneHostVendor;
  if (!hostIsStandalone_) hostIsAudioUnit_ = name == kAudioUnitHostVendor;
}

// Without a host callback the answer is 0, which the wrappers below pass on as false, version 0 or
// a null time record.
VstIntPtr AudioEffectX::callHost(HostOpcode opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (host_ == nullptr) return 0;
  return host_(&effect_, static_cast<VstInt32>(opcode), index, value, ptr, opt);
}

// The effect takes the value before the host hears of it, so a host that reads the parameter back
// during the callback gets the new one.
void AudioEffectX::setParameterAutomated(VstInt32 index, float value) {
  setParameter(index, value);
  callHost(HostOpcode::Automate, index, 0, nullptr, value);
}

VstPlugCategory AudioEffectX::getPlugCategory() {
  return (effect_.flags & effFlagsIsSynth) != 0 ? kPlugCategSynth : kPlugCategEffect;
}

bool AudioEffectX::beginEdit(VstInt32 index) { return callHost(HostOpcode::BeginEdit, index) != 0; }

bool AudioEffectX::endEdit(VstInt32 index) { return callHost(HostOpcode::EndEdit, index) != 0; }

// `text` must have room for kVstMaxVendorStrLen + 1 bytes, as the last of them is written whatever
// the host answers. It reads as empty when the host writes nothing.
bool AudioEffectX::getHostVendorString(char* text) {
  text[0] = '\0';
  const bool answered = callHost(HostOpcode::GetVendorString, 0, 0, text) != 0;
  text[kVstMaxVendorStrLen] = '\0';
  return answered;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height) {
  return callHost(HostOpcode::SizeWindow, width, height) != 0;
}

VstInt32 AudioEffectX::getMasterVersion() {
  const VstIntPtr version = callHost(HostOpcode::Version);
  return static_cast<VstInt32>(version);
}

VstInt32 AudioEffectX::getCurrentProcessLevel() {
  return static_cast<VstInt32>(callHost(HostOpcode::GetCurrentProcessLevel));
}

void AudioEffectX::wantEvents(VstInt32 filter) { callHost(HostOpcode::WantMidi, 0, filter); }

// The host's answer is itself the pointer, carried as an integer. It may be null, so callers check
// it before reading.
VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter) {
  return reinterpret_cast<VstTimeInfo*>(callHost(HostOpcode::GetTime, 0, filter));
}

bool AudioEffectX::updateDisplay() { return callHost(HostOpcode::UpdateDisplay) != 0; }

// Takes ownership of the editor and deletes the one before it. Setting the same editor again must
// not delete it, hence the comparison; null removes the editor and clears the flag that tells the
// host there is one.
void AudioEffectX::setEditor(AEffEditor* editor) {
  if (editor_ != editor) {
    delete editor_;
    editorOpen_ = false;
  }
  editor_ = editor;
  if (editor_ != nullptr) gate_ = editor_->hostCallGate();
  setFlag(effFlagsHasEditor, editor_ != nullptr);
}

void AudioEffectX::setFlag(VstInt32 flag, bool state) {
  if (state) {
    effect_.flags |= flag;
  } else {
    effect_.flags &= ~flag;
  }
}

// The host's calls: each one's body runs within the module's boundary.
VstIntPtr AudioEffectX::dispatchEntry(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                      void* ptr, float opt) {
  // The third argument is the fallback answer: for the dispatcher 0, which is also what an unknown
  // opcode gets.
  return ModuleBoundary::run("dispatcher opcode", opcode, VstIntPtr{0},
                             [&] { return closeOrDispatch(effect, opcode, index, value, ptr, opt); });
}

void AudioEffectX::processEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
  AudioEffectX* self = fromAeffect(effect);
  // An accumulating block that ends early adds nothing more; the host's sum stays.
  ModuleBoundary::run("process frames", frames, false, [&] {
    self->process(inputs, outputs, frames);
    return true;
  });
}

void AudioEffectX::processReplacingEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
  AudioEffectX* self = fromAeffect(effect);
  // The body itself answers true, so false is the fallback and means that the block was not
  // finished.
  const bool rendered = ModuleBoundary::run("processReplacing frames", frames, false, [&] {
    self->processReplacing(inputs, outputs, frames);
    return true;
  });
  // A replacing block may be left half written, with old samples in the rest of the host's
  // buffers, so the whole block is cleared.
  if (!rendered) self->writeSilence(outputs, frames);
}

void AudioEffectX::setParameterEntry(AEffect* effect, VstInt32 index, float value) {
  ModuleBoundary::run("setParameter index", index, false, [&] {
    fromAeffect(effect)->setParameter(index, value);
    return true;
  });
}

float AudioEffectX::getParameterEntry(AEffect* effect, VstInt32 index) {
  return ModuleBoundary::run("getParameter index", index, 0.0f,
                             [&] { return fromAeffect(effect)->getParameter(index); });
}

// Covers the channels the record announces and skips those for which the host gave no buffer.
void AudioEffectX::writeSilence(float** outputs, VstInt32 frames) const {
  if (outputs == nullptr || frames <= 0) return;
  for (VstInt32 channel = 0; channel < effect_.numOutputs; ++channel) {
    if (outputs[channel] != nullptr) std::fill_n(outputs[channel], frames, 0.0f);
  }
}

// Close is kept out of dispatch because it may delete the instance: after endInstance neither
// `self` nor the record inside it may be touched, so the answer is a constant.
VstIntPtr AudioEffectX::closeOrDispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void* ptr, float opt) {
  AudioEffectX* self = fromAeffect(effect);
  if (self == nullptr) return 0;
  if (opcode == static_cast<VstInt32>(EffectOpcode::Close)) {
    self->endInstance();
    return 1;
  }
  return self->dispatch(static_cast<EffectOpcode>(opcode), index, value, ptr, opt);
}

// Keeps the instance alive for one scope. Its destructor may be the release that deletes the
// effect, so it must be declared before anything that still needs the effect when the scope ends.
class AudioEffectX::Hold {
 public:
  explicit Hold(AudioEffectX& effect) : effect_(effect) { ++effect_.holds_; }
  ~Hold() { effect_.release(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  AudioEffectX& effect_;
};

// Gives up the host's hold, once per instance. The deletion happens here only if nobody else holds
// the instance; otherwise the last release does it.
void AudioEffectX::endInstance() {
  // Set before anything else, so that an editor call still waiting at the gate finds it on getting
  // in and leaves the editor alone.
  ended_ = true;
  // A closed window and no call of the editor on any thread: nothing of the instance is on the
  // editors' thread, and it ends at once, whatever another instance's editor is doing.
  if (aloneWithAClosedWindow(0)) {
    release();
    return;
  }
  // Else its end waits for the editor call in progress (an open, an idle, a menu it holds), inside
  // the gate, or is handed to the thread inside; a call that gets in after it does nothing.
  runEditorClose([this] { release(); });
}

// Asks for the window to be closed, perhaps later and on another thread. The local hold covers
// this function only.
void AudioEffectX::closeEditor() {
  const Hold hold(*this);
  // Counted before the early return, so that an open which has already read the old count takes
  // its window down: with 3 read at the start and 4 found at the end, openWindow closes it again.
  ++editorCloses_;
  // The instance's end closes the window.
  if (ended_ || aloneWithAClosedWindow(1)) return;
  // The window may be in the making on another thread: it goes once that open has ended.
  ++holds_;
  // The steps may run after this function has returned and its local hold is gone. The extra hold
  // taken above keeps the instance for them, and they give it back as their last act, since that
  // may delete it.
  runEditorClose([this] {
    closeWindow();
    release();
  });
}

// The caller says how many holds are its own. closeEditor has one, so it expects 2; an idle at
// work on another thread makes it 3, and the close has to go through the gate.
bool AudioEffectX::aloneWithAClosedWindow(int callerHolds) const {
  constexpr int kHostHold = 1;
  return !editorOpen_ && holds_ == kHostHold + callerHolds;
}

// Drops one hold, and with the last one closes and deletes the effect. A caller must not touch a
// member after it unless it has another hold.
void AudioEffectX::release() {
  if (--holds_ > 0) return;
  if (!editorOpen_) {
    close();
    delete this;
    return;
  }
  // An open window goes with the instance, inside the gate, which outlives the editor deleted here.
  runEditorClose([this] {
    editor_->hostWillCall();
    close();
    delete this;
  });
}

// Does nothing for a closed window, so a close that comes twice is harmless. Callers are inside
// the gate already, when there is one.
void AudioEffectX::closeWindow() {
  if (!editorOpen_) return;
  editor_->hostWillCall();
  // Cleared before the editor closes, so that a closeWindow reached again from within that close
  // returns at once.
  editorOpen_ = false;
  editor_->close();
  editor_->hostDidClose();
}

// Runs closing steps through the gate, or at once on this thread when the editor has none. With a
// gate the steps may outlast the caller, so they must bring their own hold and capture no locals
// by reference.
void AudioEffectX::runEditorClose(std::function<void()> steps) {
  if (gate_ == nullptr) {
    steps();
    return;
  }
  // The second callback gets the editor's pointer instead of `this`, so that it does not read a
  // member of the effect to find it.
  AEffEditor* editor = editor_;
  gate_->runClose(std::move(steps), [editor] { editor->endModalLoops(); });
}

// The common way in for opens, idles and keys. It returns 0 without running `work` when the
// instance has ended, there is no editor, or the gate does not let the call in within the given
// wait.
VstIntPtr AudioEffectX::editorCall(HostCallGate::Wait wait, const std::function<VstIntPtr()>& work) {
  // Declared before the pass, so it is destroyed after it: the gate is left first, and only then
  // may this release delete the instance.
  const Hold hold(*this);
  if (ended_ || editor_ == nullptr) return 0;
  const HostCallGate::Pass pass(gate_, wait);
  // The host may have ended the instance while this call waited at the gate.
  if (!pass || ended_) return 0;
  return editor_->runHostCall(work);
}

// Runs inside the gate. `closesBefore` is the close count from before the wait there, so a close
// that arrived during the wait or the open is noticed at the end.
VstIntPtr AudioEffectX::openWindow(void* parentWindow, int closesBefore) {
  editor_->hostWillOpen();
  // One window at a time: a second open without a close takes the first window down.
  if (editorOpen_) editor_->close();
  try {
    editorOpen_ = editor_->open(parentWindow);
  } catch (...) {
    // What the open made goes with it (a host callback threw midway), so that the next open
    // starts afresh.
    editorOpen_ = false;
    editor_->close();
    editor_->hostDidClose();
    // On the way up, editorCall's pass and hold are given back by their destructors, so a failed
    // open keeps neither the gate nor the instance.
    throw;
  }
  if (!editorOpen_) {
    // Answers the hostWillOpen above: an editor layer that prepared for the window learns that
    // none came.
    editor_->hostDidClose();
    return 0;
  }
  // The host closed the editor on another thread while this open waited at the gate or ran.
  if (editorCloses_ != closesBefore) closeWindow();
  return 1;
}

// Unpacks the host's generic arguments for each opcode; their meaning changes with it, so `ptr`
// may be text to read, a buffer to fill or a record. Text pointers are checked for null before
// use, as the methods behind them expect a buffer. Opcodes not listed answer 0.
VstIntPtr AudioEffectX::dispatch(EffectOpcode opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case EffectOpcode::Open:
      open();
      return 0;
    case EffectOpcode::SetProgram:
      setProgram(static_cast<VstInt32>(value));
      return 0;
    case EffectOpcode::GetProgram:
      return getProgram();
    case EffectOpcode::SetProgramName:
      if (text != nullptr) setProgramName(text);
      return 0;
    case EffectOpcode::GetProgramName:
      if (text != nullptr) getProgramName(text);
      return 0;
    case EffectOpcode::GetParamLabel:
      if (text != nullptr) getParameterLabel(index, text);
      return 0;
    case EffectOpcode::GetParamDisplay:
      if (text != nullptr) getParameterDisplay(index, text);
      return 0;
    case EffectOpcode::GetParamName:
      if (text != nullptr) getParameterName(index, text);
      return 0;
    case EffectOpcode::GetVu:
      // Scales the level to an integer, as the answer has no fraction: 1.0 gives 32767, and 0.5
      // gives 16383 after truncation.
      return static_cast<VstIntPtr>(getVu() * kVuScale);
    case EffectOpcode::SetSampleRate:
      setSampleRate(opt);
      return 0;
    case EffectOpcode::SetBlockSize:
      setBlockSize(static_cast<VstInt32>(value));
      return 0;
    case EffectOpcode::MainsChanged:
      // Any value but 0 switches processing on.
      if (value != 0) {
        resume();
      } else {
        suspend();
      }
      return 0;
    case EffectOpcode::GetChunk:
      // `ptr` is where the effect puts the address of its data, and the answer is the size in
      // bytes. A nonzero index asks for the current program alone, 0 for the whole bank.
      return ptr == nullptr ? 0 : getChunk(static_cast<void**>(ptr), index != 0);
    case EffectOpcode::SetChunk:
      return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    case EffectOpcode::ProcessEvents:
      return ptr == nullptr ? 0 : processEvents(static_cast<VstEvents*>(ptr));
    case EffectOpcode::CanBeAutomated:
      return canParameterBeAutomated(index) ? 1 : 0;
    case EffectOpcode::GetProgramNameIndexed:
      return text != nullptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
    case EffectOpcode::CopyProgram:
      return copyProgram(index) ? 1 : 0;
    case EffectOpcode::GetInputProperties:
      return ptr != nullptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case EffectOpcode::GetOutputProperties:
      return ptr != nullptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case EffectOpcode::GetPlugCategory:
      return getPlugCategory();
    case EffectOpcode::GetEffectName:
      return text != nullptr && getEffectName(text) ? 1 : 0;
    case EffectOpcode::GetVendorString:
      return text != nullptr && getVendorString(text) ? 1 : 0;
    case EffectOpcode::GetProductString:
      return text != nullptr && getProductString(text) ? 1 : 0;
    case EffectOpcode::GetVendorVersion:
      return getVendorVersion();
    case EffectOpcode::VendorSpecific:
      return vendorSpecific(index, value, ptr, opt);
    case EffectOpcode::CanDo:
      return text == nullptr ? 0 : canDo(text);
    case EffectOpcode::GetTailSize:
      return getTailSize();
    case EffectOpcode::GetVstVersion:
      return getVstVersion();
    case EffectOpcode::GetMidiProgramName:
      return getMidiProgramName(index, ptr);
    case EffectOpcode::GetCurrentMidiProgram:
      return getCurrentMidiProgram(index, ptr);
    case EffectOpcode::GetMidiProgramCategory:
      return getMidiProgramCategory(index, ptr);
    case EffectOpcode::HasMidiProgramsChanged:
      return hasMidiProgramsChanged(index) ? 1 : 0;
    case EffectOpcode::GetMidiKeyName:
      return getMidiKeyName(index, ptr) ? 1 : 0;
    case EffectOpcode::StartProcess:
      return startProcess();
    case EffectOpcode::StopProcess:
      return stopProcess();
    case EffectOpcode::EditGetRect:
    case EffectOpcode::EditOpen:
    case EffectOpcode::EditClose:
    case EffectOpcode::EditIdle:
    case EffectOpcode::EditKeyDown:
    case EffectOpcode::EditKeyUp:
    case EffectOpcode::SetEditKnobMode:
      return dispatchEditor(opcode, index, value, ptr, opt);
    default:
      return 0;
  }
}

// Handles the opcodes that need an editor and answers 0 without one. Each case takes a hold,
// directly or through the method it calls, so that an end of the instance on another thread cannot
// delete it midway.
VstIntPtr AudioEffectX::dispatchEditor(EffectOpcode opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                       float opt) {
  if (editor_ == nullptr) return 0;
  switch (opcode) {
    case EffectOpcode::EditGetRect: {
      // The size is asked outside the gate, so the answer does not wait for an editor call in
      // progress.
      const Hold hold(*this);
      return ptr != nullptr && editor_->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    }
    case EffectOpcode::EditOpen: {
      // Read before editorCall, which may wait at the gate; read inside the work, it would miss a
      // close that came during the wait.
      const int closesBefore = editorCloses_;
      return editorCall(HostCallGate::Wait::Briefly, [&] { return openWindow(ptr, closesBefore); });
    }
    case EffectOpcode::EditClose:
      // Does not go through editorCall, which drops its work when the gate does not open in time;
      // a close must not be lost. The answer is 1 even if the window goes later, on the thread
      // inside.
      closeEditor();
      return 1;
    case EffectOpcode::EditIdle:
      // Another thread inside: this idle is skipped.
      return editorCall(HostCallGate::Wait::Never, [&] {
        editor_->hostWillIdle();
        editor_->idle();
        return VstIntPtr{1};
      });
    case EffectOpcode::SetEditKnobMode: {
      // Like the size, the knob mode is set outside the gate, under a hold alone.
      const Hold hold(*this);
      return editor_->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    }
    case EffectOpcode::EditKeyDown:
    case EffectOpcode::EditKeyUp:
      return editorCall(HostCallGate::Wait::Briefly, [&] {
        editor_->hostWillCall();
        // The character comes in `index`, the virtual key in `value` and the modifier bits in
        // `opt`, a float: 3.0 becomes the bits 1 and 2.
        VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
        const bool used = opcode == EffectOpcode::EditKeyDown ? editor_->onKeyDown(key) : editor_->onKeyUp(key);
        return VstIntPtr{used ? 1 : 0};
      });
    default:
      return 0;
  }
}
