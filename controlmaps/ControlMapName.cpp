/*
 * Decides which texts may serve as configuration names. fromBytes and check both end in isValid,
 * so the rules stand in one place, and only the way of refusing differs: false or an exception.
 */
#include "controlmaps/ControlMapName.h"

#include "controlmaps/ControlMapInvalidName.h"
#include "platform/os/Utf8Bytes.h"

namespace {
constexpr juce::juce_wchar kFirstPrintable = 0x20;
constexpr juce::juce_wchar kDelete = 0x7F;

bool isControl(juce::juce_wchar c) { return c < kFirstPrintable || c == kDelete; }
}  // namespace

bool ControlMapName::isValid(const juce::String& name) {
  if (name.isEmpty() || name.containsAnyOf("/\\")) return false;
  for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
    if (isControl(*p)) return false;
  // The limit counts UTF-8 bytes with the extension: 255 less the 4 of ".xml" leaves 251 for the
  // name.
  return static_cast<int>(fileNameOf(name).getNumBytesAsUTF8()) <= kMaxFileNameBytes;
}

bool ControlMapName::fromBytes(std::string_view bytes, juce::String& name) {
  // NUL is searched for in the raw bytes, because a juce::String would end at the first one.
  if (!Utf8Bytes::isValid(bytes) || bytes.find('\0') != std::string_view::npos) return false;
  name = juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size()));
  return isValid(name);
}

void ControlMapName::check(const juce::String& name) {
  if (!isValid(name)) throw ControlMapInvalidName(kInvalidNameMessage);
}
