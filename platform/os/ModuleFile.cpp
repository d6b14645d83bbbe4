#include "platform/os/ModuleFile.h"

#include <dlfcn.h>

#include <system_error>

namespace {

// An address inside this module, for the loader to tell which module holds it.
void anchor() {}

}  // namespace

std::filesystem::path ModuleFile::path() {
  Dl_info info{};
  std::filesystem::path file;
  if (dladdr(reinterpret_cast<void*>(&anchor), &info) != 0 && info.dli_fname != nullptr) file = info.dli_fname;
  // The loader names the main program by an empty name.
  if (file.empty()) file = "/proc/self/exe";
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(file, error);
  return error ? std::filesystem::path() : resolved;
}
