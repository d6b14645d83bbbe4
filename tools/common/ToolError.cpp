#include "tools/common/ToolError.h"

#include <cstdio>
#include <new>

namespace {
constexpr std::size_t kLongestQuote = 40;
constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';
}  // namespace

std::string ToolError::quoted(std::string_view text) {
  std::string shown = "'";
  for (const char c : text.substr(0, kLongestQuote)) shown += c >= kFirstPrintable && c <= kLastPrintable ? c : '?';
  if (text.size() > kLongestQuote) shown += "...";
  return shown + "'";
}

int RunTool(std::string_view name, const std::function<int()>& body) {
  try {
    return body();
  } catch (const ToolError& error) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(), error.what());
    return error.exit();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%.*s: not enough memory; try smaller input or a shorter render\n",
                 static_cast<int>(name.size()), name.data());
    return kToolFailed;
  }
}
