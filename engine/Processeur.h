#pragma once
// What the processor offers, for the inner loops built several times (plain, AVX2, AVX-512). Each
// file picks its build once, when the library loads, in a constant initialised from these; not
// through an ifunc, whose resolver would run before a sanitizer's runtime is up.

inline bool ProcesseurAvecAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

inline bool ProcesseurAvecAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
}
