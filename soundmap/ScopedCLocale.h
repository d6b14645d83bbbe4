#pragma once
// While it lives, the calling thread writes and reads numbers (printf, scanf) the C way, with a
// decimal point, whatever locale the host gave the process. Only this thread is affected: the
// process locale is never touched.

#include <locale.h>

class ScopedCLocale {
 public:
  ScopedCLocale();
  ~ScopedCLocale();
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t previous_;
};
