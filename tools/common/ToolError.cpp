/*
 * Wraps a tool's body so that the failures it knows become one line on the error stream and an
 * exit status, which a ToolError carries itself and the other two kinds get as kToolFailed.
 * Exceptions of other types pass through RunTool to its caller.
 */
#include "tools/common/ToolError.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <new>

namespace {
constexpr std::size_t kLongestQuote = 40;
constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';
}  // namespace

std::string ToolError::quoted(std::string_view text) {
  std::string shown = "'";
  // Works byte by byte, so a two-byte UTF-8 letter shows as two question marks; the limit of 40
  // counts bytes of input, not the quotes or dots.
  for (const char c : text.substr(0, kLongestQuote)) shown += c >= kFirstPrintable && c <= kLastPrintable ? c : '?';
  if (text.size() > kLongestQuote) shown += "...";
  return shown + "'";
}

bool WantsHelp(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(),
                     [](const std::string& argument) { return argument == "--help" || argument == "-h"; });
}

int RunTool(std::string_view name, const std::function<int()>& body) { return RunTool(name, std::cerr, body); }

int RunTool(std::string_view name, std::ostream& err, const std::function<int()>& body) {
  try {
    return body();
  } catch (const ToolError& error) {
    err << name << ": " << error.what() << std::endl;
    return error.exit();
  } catch (const std::filesystem::filesystem_error& error) {
    // A step of the library that reports no failure of its own still ends the run as one.
    err << name << ": cannot use " << error.path1().string() << ": " << error.code().message()
        << "; check that it and the folders above it are folders you may read and open" << std::endl;
    return kToolFailed;
  } catch (const std::bad_alloc&) {
    err << name << ": not enough memory; try smaller input or a shorter render" << std::endl;
    return kToolFailed;
  }
}
