// MIDI input: notes are queued for the audio callback, everything else is applied at once.

#include <algorithm>

#include "gui/editor/KorvanavEditor.h"
#include "plugin/CKorvanav.h"
#include "presets/Parametres.h"

namespace {

enum MidiKind : int {
  kNoteOff = 0x80,
  kNoteOn = 0x90,
  kPolyPressure = 0xA0,
  kController = 0xB0,
  kProgramChange = 0xC0,
  kChannelPressure = 0xD0,
  kPitchBend = 0xE0,
};

enum MidiController : long {
  kBankSelect = 0,
  kModulationWheel = 1,
  kBankSelectLsb = 32,
  kSustainPedal = 64,
  kFirstAllNotesOff = 123,
  kLastAllNotesOff = 127,
};

constexpr int kDataMask = 0x7F;
constexpr int kChannelMask = 0x0F;
constexpr int kKindMask = 0xF0;
constexpr float kInverse127 = 0.00787401572f;
constexpr float kBendSteps = 16384.0f;
constexpr int kBendMsbShift = 7;
constexpr int kBendMsbMask = 0x3F80;
constexpr long kSustainThreshold = 63;
constexpr int kMaxBendRange = 48;
constexpr int kNrpnNumberOffset = 128;
constexpr int kAllVoices = -1;

}  // namespace

VstInt32 CKorvanav::processEvents(VstEvents* events) {
  const EngineQueue::AudioCall call(engineQueue_);
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* event = eventAt(*events, i);
    if (event == nullptr || event->type != kVstMidiType) continue;
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
    const int status = static_cast<unsigned char>(midi->midiData[0]);
    const int data1 = midi->midiData[1] & kDataMask;
    const int data2 = midi->midiData[2] & kDataMask;
    const int filter = conversion_.GetMidiChannel();
    if (filter >= 1 && filter <= Conversion::kMidiChannelLast && (status & kChannelMask) != filter - 1) continue;
    switch (status & kKindMask) {
      case kNoteOff:
      case kNoteOn:
        midiActivity_ = true;
        notes_.append(data1, (status & kKindMask) == kNoteOn ? data2 : 0, midi->deltaFrames);
        break;
      case kController:
        midiActivity_ = true;
        if (controlManager_.handleNRPNCtrlMessage(data1, data2)) break;
        if (data1 >= kFirstAllNotesOff && data1 <= kLastAllNotesOff) {
          notes_.append(NoteQueue::kAllNotesOffKey, 0, midi->deltaFrames);
          break;
        }
        if (data1 == kModulationWheel) setParameter(ParamId::MOD_WHEEL, static_cast<float>(data2) * kInverse127);
        ProgrammationControler(data1, data2);
        break;
      case kPolyPressure:
      case kChannelPressure: {
        midiActivity_ = true;
        ParamKorvana message;
        const bool perKey = (status & kKindMask) == kPolyPressure;
        message.Note = perKey ? data1 : kAllVoices;
        message.Pression = static_cast<float>(perKey ? data2 : data1) * kInverse127;
        sendEngineMessage(message, kCodePression);
        break;
      }
      case kPitchBend: {
        midiActivity_ = true;
        const int value = ((data2 << kBendMsbShift) & kBendMsbMask) | data1;
        setParameter(ParamId::BEND_WHEEL, static_cast<float>(value) / kBendSteps);
        break;
      }
      case kProgramChange: {
        midiActivity_ = true;
        const Conversion::Selection selection = conversion_.selection();
        // Without presets to choose from there is nothing to load.
        if (selection.presetCount <= 0) break;
        const RequestedSelection::Indices wanted{selection.file, selection.subBank,
                                                 std::min<int64_t>(data1, selection.presetCount - 1)};
        // Only the whole address of the preset that plays, with no load on its way, is "already
        // selected": a bank or sub-bank select before the change moves the address, not the preset
        // selector. A number beyond the last preset never is: it selects the last one again.
        const bool beyondLast = data1 >= selection.presetCount;
        if (!beyondLast && wanted == playingSelection_.load() && !presetLoader_.outstanding()) break;
        // The load reads what this change asked for, not the selectors: a load still under way
        // rewrites them with its own preset when it ends.
        requestedSelection_.store(wanted);
        conversion_.setLoadOnSelect(true);
        setParameter(ParamId::INSTRUMENT_MENU, static_cast<float>(wanted.preset) / static_cast<float>(selection.presetCount));
        // The notes after the change are for the new preset: they wait for its load, which
        // restarts the engine when it arrives.
        notes_.hold(presetLoader_.lastRequest());
        // Offline, the load is done before the events that follow the change: no gap.
        if (call.holdsEngine()) finishRequestedLoadsOffline();
        break;
      }
      default:
        break;
    }
  }
  return 1;
}

void CKorvanav::selectIndex(int selectorId, int64_t index, int64_t count) {
  // Without entries to choose from there is nothing to select (and no count to divide by).
  if (count <= 0) return;
  const float target = static_cast<float>(index) / static_cast<float>(count);
  // While loads are under way the selector may show one that a later request has overtaken.
  if (getParameter(selectorId) == target && !presetLoader_.outstanding()) return;
  const int64_t chosen = std::min(index, count - 1);
  setParameter(selectorId, static_cast<float>(chosen) / static_cast<float>(count));
  programChanged();
}

void CKorvanav::ProgrammationControler(long controller, long value) {
  const Conversion::Selection selection = conversion_.selection();
  switch (controller) {
    case kBankSelectLsb:
      selectIndex(ParamId::BANQUE_MENU, value - 1, selection.subBankCount);
      return;
    case kBankSelect:
      selectIndex(ParamId::FICHIER_MENU, value - 1, selection.fileCount);
      return;
    case kSustainPedal: {
      ParamKorvana message;
      message.Etat = value > kSustainThreshold ? 1 : 0;
      sendEngineMessage(message, kCodePedale);
      return;
    }
    default:
      // Every other controller, NRPNs as number + 128, belongs to the control maps.
      controlManager_.handleController(static_cast<int>(controller), static_cast<int>(value));
      return;
  }
}

void CKorvanav::receivedNRPN(int number, int value) { ProgrammationControler(number + kNrpnNumberOffset, value); }

void CKorvanav::receivedPitchBendRange(int semitones) {
  setParameter(ParamId::COARSE_BENDER_OSC, static_cast<float>(std::min(semitones, kMaxBendRange)) / kMaxBendRange);
}

void CKorvanav::handleControl(int parameter, float value) { setParameter(parameter, value); }

void CKorvanav::TraitEvenement(int key, int velocity, int) {
  ParamKorvana message;
  message.Note = key;
  message.Velocite = velocity;
  message.Etat = velocity != 0 ? kEtatNoteOn : kEtatNoteOff;
  sendEngineMessage(message, kCodeNote);
  if (korEditor_ == nullptr) return;
  if (message.Etat == kEtatNoteOn) {
    korEditor_->sendNoteOn(key);
  } else {
    korEditor_->sendNoteOff(key);
  }
}

int64_t CKorvanav::GetEtatMidi() { return midiActivity_.exchange(false) ? 1 : 0; }
