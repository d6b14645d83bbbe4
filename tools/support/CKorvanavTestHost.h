#pragma once
// A host for in-process plug-in objects: answers the version query, gives a transport with a
// chosen tempo and tells the process level; and the identities of the two builds.

#include "plugin/CKorvanav.h"

struct CKorvanavTestHost {
  VstIntPtr version = kVstVersion;
  VstIntPtr processLevel = kVstProcessLevelUnknown;
  bool giveTime = false;
  VstTimeInfo time{};

  static inline CKorvanavTestHost* current = nullptr;

  static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (current == nullptr) return 0;
    switch (static_cast<HostOpcode>(opcode)) {
      case HostOpcode::Version:
        return current->version;
      case HostOpcode::GetTime:
        return current->giveTime ? reinterpret_cast<VstIntPtr>(&current->time) : 0;
      case HostOpcode::GetCurrentProcessLevel:
        return current->processLevel;
      default:
        return 0;
    }
  }

  void setTempo(double tempo) {
    giveTime = true;
    time.tempo = tempo;
    time.sampleRate = 44100.0;
    time.flags = kVstTempoValid | kVstTransportPlaying;
  }
};

inline constexpr BuildIdentity kInstrumentIdentity{('K' << 24) | ('O' << 16) | ('R' << 8) | 'V', true, "Korvanav2"};
inline constexpr BuildIdentity kEffectIdentity{('K' << 24) | ('O' << 16) | ('E' << 8) | 'F', false, "Korvanav2 Efx"};
