/*
 * Remembers which parameter number is selected and reports the value that follows. Selecting an
 * RPN clears the NRPN and the reverse, so a value goes to one of them at most.
 */
#include "controlmaps/MidiNRPNHandler.h"

#include <algorithm>

namespace {
enum Controller : int {
  kDataEntryMsb = 6,
  kNrpnLsb = 98,
  kNrpnMsb = 99,
  kRpnLsb = 100,
  kRpnMsb = 101,
};
constexpr int kNrpnMsbWeight = 128;
}  // namespace

bool MidiNRPNHandler::handleNRPNCtrlMessage(int controller, int value) {
  const auto byte = static_cast<int8_t>(value & 0x7F);
  switch (controller) {
    case kRpnMsb:
    case kRpnLsb:
      (controller == kRpnMsb ? rpnMsb_ : rpnLsb_) = byte;
      nrpnMsb_ = nrpnLsb_ = kNotSet;
      return true;
    case kNrpnMsb:
    case kNrpnLsb:
      (controller == kNrpnMsb ? nrpnMsb_ : nrpnLsb_) = byte;
      rpnMsb_ = rpnLsb_ = kNotSet;
      return true;
    case kDataEntryMsb:
      // After 127 on both halves nothing is selected: the value is consumed but not reported.
      if (rpnSelected()) {
        if (rpnMsb_ == 0 && rpnLsb_ == 0) listener_->receivedPitchBendRange(std::clamp(value, 0, kMaxBendRange));
      } else if (nrpnSelected()) {
        // MSB 2 and LSB 5 give 2 * 128 + 5 = 261.
        listener_->receivedNRPN(nrpnMsb_ * kNrpnMsbWeight + nrpnLsb_, value);
      }
      return true;
    default:
      return false;
  }
}
