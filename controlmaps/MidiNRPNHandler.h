#pragma once
// Decodes RPN and NRPN sequences from controller messages (99/98 select an NRPN, 101/100 an
// RPN, 6 enters the value). Only RPN 0, the pitch-bend sensitivity, is understood among the RPNs.

#include <cstdint>

#include "controlmaps/MidiNRPNListener.h"

class MidiNRPNHandler {
 public:
  static constexpr int8_t kNotSet = 127;
  static constexpr int kMaxBendRange = 96;

  explicit MidiNRPNHandler(MidiNRPNListener* listener) : listener_(listener) {}
  virtual ~MidiNRPNHandler() = default;

  // True when the controller belongs to an RPN/NRPN sequence and is consumed.
  bool handleNRPNCtrlMessage(int controller, int value);

 private:
  bool rpnSelected() const { return !(rpnMsb_ == kNotSet && rpnLsb_ == kNotSet); }
  bool nrpnSelected() const { return !(nrpnMsb_ == kNotSet && nrpnLsb_ == kNotSet); }

  MidiNRPNListener* listener_;
  int8_t rpnMsb_ = kNotSet;
  int8_t rpnLsb_ = kNotSet;
  int8_t nrpnMsb_ = kNotSet;
  int8_t nrpnLsb_ = kNotSet;
};
