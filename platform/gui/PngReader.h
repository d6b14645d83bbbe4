#pragma once
// Every PNG picture the plug-in and the tools read goes through here: the editor's pictures, the
// sound map's background, the browser's pictures, pictures named on a command line. The bytes may
// come from anyone, so libpng decodes them under its own error handling (a damaged file ends the
// decode with an error, it never jumps through our stack), and a picture wider or taller than
// kMostSide pixels is refused from its header, before any pixel is allocated. A caller that shows
// a picture at a known size passes that size as the bound instead, so that nothing is decoded
// larger than it is shown: a small file can declare a picture whose pixels take hundreds of
// megabytes and seconds to decode.

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace korvana::kit {

class PngReader {
 public:
  static constexpr int kMostSide = 8192;
  // Our largest picture is a few megabytes; a file far larger is not one of ours.
  static constexpr std::size_t kMostFileBytes = 32u << 20;

  // The picture as ARGB pixels, or an invalid image with `error` saying why there is none; a
  // picture wider or taller than mostSide pixels (kMostSide at most) is refused from its header.
  static juce::Image decode(const void* bytes, std::size_t size, std::string& error, int mostSide = kMostSide);
  // The same from a regular file of at most kMostFileBytes.
  static juce::Image readFile(const std::filesystem::path& path, std::string& error, int mostSide = kMostSide);
};

}  // namespace korvana::kit
