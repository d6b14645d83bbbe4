#pragma once
// Makes one chosen allocation of the engine modules fail, so a test can walk an Init through every
// allocation failure in turn.

#include <cstdint>

#include "engine/OutilsModules.h"

class EchecAllocation {
 public:
  // Allocation number `rang` (counting from 0) from now on fails.
  explicit EchecAllocation(int64_t rang) {
    s_avantEchec = rang;
    s_declenche = false;
    OutilsModules::RefusAllocation = &Refuse;
  }
  ~EchecAllocation() { OutilsModules::RefusAllocation = nullptr; }
  EchecAllocation(const EchecAllocation&) = delete;
  EchecAllocation& operator=(const EchecAllocation&) = delete;

  // Whether the chosen allocation was reached (and refused).
  bool Declenche() const { return s_declenche; }

 private:
  static bool Refuse() {
    if (s_avantEchec-- != 0) return false;
    s_declenche = true;
    return true;
  }
  static inline int64_t s_avantEchec = -1;
  static inline bool s_declenche = false;
};
