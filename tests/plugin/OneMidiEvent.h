#pragma once
// One MIDI message laid out as a host hands it to processEvents: a VstEvents list whose only
// pointer names the message. Not copyable, as the list points into the object.

#include "platform/vst/VstAbi.h"

class OneMidiEvent {
 public:
  OneMidiEvent(int status, int data1, int data2, int offset = 0) {
    event_.type = kVstMidiType;
    event_.byteSize = sizeof event_;
    event_.deltaFrames = offset;
    event_.midiData[0] = static_cast<char>(status);
    event_.midiData[1] = static_cast<char>(data1);
    event_.midiData[2] = static_cast<char>(data2);
    events()->numEvents = 1;
    list_[2] = reinterpret_cast<VstIntPtr>(&event_);
  }
  OneMidiEvent(const OneMidiEvent&) = delete;
  OneMidiEvent& operator=(const OneMidiEvent&) = delete;

  VstEvents* events() { return reinterpret_cast<VstEvents*>(list_); }

 private:
  VstMidiEvent event_{};
  VstIntPtr list_[3] = {};
};
