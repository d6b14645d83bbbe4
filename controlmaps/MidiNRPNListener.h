#pragma once
// What the RPN/NRPN decoder reports.

class MidiNRPNListener {
 public:
  virtual ~MidiNRPNListener() = default;
  virtual void receivedNRPN(int number, int value) = 0;
  virtual void receivedPitchBendRange(int semitones) = 0;
};
