/*
 * Host and plug-in share one AEffect: the host calls through its function pointers, and the
 * plug-in calls back through a HostCallback of the same shape. In both directions an opcode
 * chooses the request, and index, value, ptr and opt mean what that request makes of them. Events,
 * transport, pins and window sizes travel as pointers to the records here. The two sides are
 * compiled apart, so field order, widths and enum numbers must not change; the asserts at the end
 * stop a build whose layout has moved.
 */
#pragma once
// The VST 2.4 binary interface as hosts on Linux x86-64 see it: records, callbacks, opcodes and
// flags. Written from the published layout; every offset that a host relies on is checked below.

#include <cstddef>
#include <cstdint>

using VstInt32 = int32_t;
using VstIntPtr = intptr_t;

struct AEffect;

// Host callback and plug-in dispatcher share one signature.
using HostCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                   void* ptr, float opt);
using DispatcherProc = HostCallback;
using ProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, VstInt32 frames);
using ProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, VstInt32 frames);
using SetParameterProc = void (*)(AEffect* effect, VstInt32 index, float value);
using GetParameterProc = float (*)(AEffect* effect, VstInt32 index);

// 'VstP', the first word of every AEffect.
constexpr VstInt32 kEffectMagic = 0x56737450;
// 2400 means 2.4; AudioEffectX::getVstVersion answers it unless overridden.
constexpr VstInt32 kVstVersion = 2400;

// Buffer sizes the hosts allocate for texts, without the terminating zero.
constexpr std::size_t kVstMaxParamStrLen = 8;
constexpr std::size_t kVstMaxProgNameLen = 24;
constexpr std::size_t kVstMaxEffectNameLen = 32;
constexpr std::size_t kVstMaxVendorStrLen = 64;
constexpr std::size_t kVstMaxProductStrLen = 64;
constexpr std::size_t kVstMaxLabelLen = 64;
constexpr std::size_t kVstMaxShortLabelLen = 8;

// Natural alignment makes the gaps: magic takes bytes 0 to 3 and dispatcher, an 8-byte pointer,
// starts at 8; flags ends at 60 and reserved1 starts at 64. Reordering or packing the fields would
// make the host jump through a wrong address.
struct AEffect {
  VstInt32 magic;
  DispatcherProc dispatcher;
  ProcessProc process;  // accumulating
  SetParameterProc setParameter;
  GetParameterProc getParameter;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 numInputs;
  VstInt32 numOutputs;
  VstInt32 flags;
  VstIntPtr reserved1;
  VstIntPtr reserved2;
  VstInt32 initialDelay;
  VstInt32 realQualities;
  VstInt32 offQualities;
  float ioRatio;
  void* object;
  void* user;
  VstInt32 uniqueID;
  VstInt32 version;
  ProcessProc processReplacing;
  ProcessDoubleProc processDoubleReplacing;
  char future[56];
};

// Bits of AEffect::flags, joined by or: an editor, replacing and synth give 1 + 16 + 256 = 273.
enum EffectFlags : VstInt32 {
  effFlagsHasEditor = 1 << 0,
  effFlagsCanMono = 1 << 3,
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
};

// Requests from the host to the plug-in (AEffect::dispatcher).
enum class EffectOpcode : VstInt32 {
  Open = 0,
  Close = 1,
  SetProgram = 2,
  GetProgram = 3,
  SetProgramName = 4,
  GetProgramName = 5,
  GetParamLabel = 6,
  GetParamDisplay = 7,
  GetParamName = 8,
  GetVu = 9,
  SetSampleRate = 10,
  SetBlockSize = 11,
  MainsChanged = 12,
  // ptr is an ERect**: the plug-in stores the address of a rectangle it keeps, so the rectangle
  // must outlive the call.
  EditGetRect = 13,
  EditOpen = 14,
  EditClose = 15,
  EditIdle = 19,
  // The plug-in stores the address of its data through ptr and returns the size in bytes; the
  // memory stays the plug-in's.
  GetChunk = 23,
  SetChunk = 24,
  ProcessEvents = 25,
  CanBeAutomated = 26,
  GetProgramNameIndexed = 29,
  CopyProgram = 30,
  GetInputProperties = 33,
  GetOutputProperties = 34,
  GetPlugCategory = 35,
  GetEffectName = 45,
  GetVendorString = 47,
  GetProductString = 48,
  GetVendorVersion = 49,
  VendorSpecific = 50,
  CanDo = 51,
  GetTailSize = 52,
  GetParameterProperties = 56,
  GetVstVersion = 58,
  EditKeyDown = 59,
  EditKeyUp = 60,
  SetEditKnobMode = 61,
  GetMidiProgramName = 62,
  GetCurrentMidiProgram = 63,
  GetMidiProgramCategory = 64,
  HasMidiProgramsChanged = 65,
  GetMidiKeyName = 66,
  StartProcess = 71,
  StopProcess = 72,
};

// Requests from the plug-in to the host (the host callback).
enum class HostOpcode : VstInt32 {
  Automate = 0,
  Version = 1,
  CurrentId = 2,
  Idle = 3,
  WantMidi = 6,
  GetTime = 7,
  ProcessEvents = 8,
  IoChanged = 13,
  // 15 is EditClose in the other direction; the two scoped enums keep such equal numbers from
  // being mixed.
  SizeWindow = 15,
  GetSampleRate = 16,
  GetBlockSize = 17,
  GetCurrentProcessLevel = 23,
  GetVendorString = 32,
  GetProductString = 33,
  GetVendorVersion = 34,
  CanDo = 37,
  GetLanguage = 38,
  UpdateDisplay = 42,
  BeginEdit = 43,
  EndEdit = 44,
};

// What the host is doing when it calls: the answers to HostOpcode::GetCurrentProcessLevel.
enum VstProcessLevels : VstInt32 {
  kVstProcessLevelUnknown = 0,
  kVstProcessLevelUser = 1,
  kVstProcessLevelRealtime = 2,
  kVstProcessLevelPrefetch = 3,
  kVstProcessLevelOffline = 4,
};

enum VstPlugCategory : VstInt32 {
  kPlugCategUnknown = 0,
  kPlugCategEffect = 1,
  kPlugCategSynth = 2,
};

enum VstEventTypes : VstInt32 { kVstMidiType = 1, kVstSysExType = 6 };

// The common head of every event: type decides how the rest is read. A kVstMidiType entry is the
// same 32 bytes seen as VstMidiEvent, so cast only after checking type.
struct VstEvent {
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  char data[16];
};

struct VstMidiEvent {
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 noteLength;
  VstInt32 noteOffset;
  // The status byte comes first, then its data bytes. Plain char is signed on x86-64 Linux, so go
  // through unsigned char before comparing: 0x90 would read as -112.
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

// The host allocates the list with as many pointers as it sends; read them with eventAt.
struct VstEvents {
  VstInt32 numEvents;
  VstIntPtr reserved;
  VstEvent* events[2];
};

// The declared two pointers are only a minimum, so this walks on from the first: index 5 is read
// at byte 16 + 5 * 8 = 56 of the list. The caller keeps index within 0 to numEvents - 1.
inline VstEvent* eventAt(const VstEvents& list, VstInt32 index) {
  VstEvent* const* first = &list.events[0];
  return first[index];
}

enum VstTimeInfoFlags : VstInt32 {
  kVstTransportChanged = 1 << 0,
  kVstTransportPlaying = 1 << 1,
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstTimeSigValid = 1 << 13,
};

// samplePos and sampleRate always count; a field with a validity bit counts only when that is set,
// so test flags & kVstTempoValid (1024) before reading tempo.
struct VstTimeInfo {
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  // In quarter notes, like ppqPos: with ppqPos 9.5 and barStartPos 8, the transport is 1.5 quarter
  // notes into the bar.
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  VstInt32 timeSigNumerator;
  VstInt32 timeSigDenominator;
  VstInt32 smpteOffset;
  VstInt32 smpteFrameRate;
  VstInt32 samplesToNextClock;
  VstInt32 flags;
};

enum VstPinPropertiesFlags : VstInt32 { kVstPinIsActive = 1 << 0, kVstPinIsStereo = 1 << 1 };

struct VstPinProperties {
  // Here the array includes the zero, so a label has 63 characters at most. A text of 64 copied
  // with copyHostText and limit 64 would put its zero into flags.
  char label[kVstMaxLabelLen];
  VstInt32 flags;
  VstInt32 arrangementType;
  char shortLabel[kVstMaxShortLabelLen];
  char future[48];
};

// Width is right - left and height is bottom - top; 16 bits limit each edge to 32767.
struct ERect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

struct VstKeyCode {
  VstInt32 character;
  unsigned char virt;
  unsigned char modifier;
};

static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, reserved1) == 64);
static_assert(offsetof(AEffect, reserved2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);

static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiEvent, deltaFrames) == 8);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, noteOffset) == 20);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);

static_assert(offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16);

// Eight doubles fill 64 bytes and six 4-byte integers 24, hence 88, with flags last at 84.
static_assert(sizeof(VstTimeInfo) == 88);
static_assert(offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, flags) == 84);

static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);

static_assert(sizeof(ERect) == 8);
static_assert(sizeof(VstKeyCode) == 8);
