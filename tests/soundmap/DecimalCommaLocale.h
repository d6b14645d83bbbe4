#pragma once
// Switches the whole process to a locale that writes numbers with a decimal comma, for as long as
// it lives, the way a host may do before loading the plug-in. When no such locale is installed it
// makes one from the system's locale sources under TMPDIR (localedef); available() is false when
// that fails too.

#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/ChildRun.h"

class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    if (trySwitch()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "korvanav2-locale-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (runShell(command).exit < 0) return;
    setenv("LOCPATH", folder_.c_str(), 1);
    trySwitch();
  }
  ~DecimalCommaLocale() {
    setlocale(LC_ALL, "C");
    if (folder_.empty()) return;
    unsetenv("LOCPATH");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  bool available() const { return switched_; }

 private:
  bool trySwitch() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR", "nl_NL.UTF-8",
                             "it_IT.UTF-8", "es_ES.UTF-8", "ru_RU.UTF-8"}) {
      if (setlocale(LC_ALL, name) != nullptr && std::strcmp(localeconv()->decimal_point, ",") == 0) {
        switched_ = true;
        return true;
      }
    }
    setlocale(LC_ALL, "C");
    return false;
  }

  bool switched_ = false;
  std::filesystem::path folder_;  // the locale made here, if any
};
