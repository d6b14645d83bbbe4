#pragma once
// What drives a binding: a kind of control and its number. NRPN ids are offset by 128 so that
// they can never collide with controller numbers in one ordered key space.

#include <compare>
#include <cstdint>

enum class Type : int32_t { none = 0, cc = 1, nrpn = 2 };

struct ControlKey {
  static constexpr int kMaxControllerId = 127;
  static constexpr int kNrpnIdOffset = 128;
  static constexpr int kMaxNrpnNumber = 16383;
  static constexpr int kMaxNrpnId = kNrpnIdOffset + kMaxNrpnNumber;

  Type type = Type::none;
  int32_t id = -1;

  friend auto operator<=>(const ControlKey&, const ControlKey&) = default;

  // Whether a live control can ever arrive with this key.
  bool canFire() const {
    switch (type) {
      case Type::cc:
        return id >= 0 && id <= kMaxControllerId;
      case Type::nrpn:
        return id >= kNrpnIdOffset && id <= kMaxNrpnId;
      default:
        return false;
    }
  }
};
