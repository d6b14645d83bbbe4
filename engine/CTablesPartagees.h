#pragma once
// The lookup tables the engine shares with its oscillators, filter and LFO: built once per process,
// by the first engine's Init, read by every engine and handed to the modules through their
// parameter records.

#include <cstdint>

struct CTablesPartagees {
  static constexpr int64_t kTailleSinus = 8192;        // over [0, 2*pi), plus one guard entry
  static constexpr int64_t kTailleExp = 8192;          // exponent range [-3, 3)
  static constexpr float kExpMin = -3.0f;
  static constexpr float kExpMax = 3.0f;
  static constexpr int64_t kTailleDemiTons = 1017;     // entry i = 2^((i - 508)/12)
  static constexpr int64_t kCentreDemiTons = 508;
  static constexpr int64_t kTailleTangente = 8192;     // over [0, pi/2)

  float* Sinus = nullptr;     // kTailleSinus + 1 entries
  float* Exp512 = nullptr;    // entry i = base^(-3 + 6 i / 8192)
  float* Exp8 = nullptr;
  float* Exp64 = nullptr;
  float* Exp10 = nullptr;
  float* Exp16 = nullptr;
  float* DemiTons = nullptr;
  float* Tangente = nullptr;

  CTablesPartagees() = default;
  ~CTablesPartagees() { Fin(); }
  CTablesPartagees(const CTablesPartagees&) = delete;
  CTablesPartagees& operator=(const CTablesPartagees&) = delete;

  // Allocates and fills every table; 0 on success, 1 after freeing everything.
  int64_t Init();
  void Fin();

  // The process's tables, built on the first call (any thread but the audio thread); null when
  // their memory could not be had. They live until the program or the library ends.
  static const CTablesPartagees* Communes();
};
