/*
 * Makes each typeface once, on first use, and builds sized fonts from it; textWidth measures with
 * those fonts, and fittedText shortens a string until its measured width is small enough.
 */
#include "platform/gui/KitFonts.h"

#include <string_view>

#include "platform/os/DiagnosticLog.h"
#include "platform/os/EmbeddedResources.h"
#include "platform/os/Utf8Bytes.h"

// Keeps the embedded font files in every binary that links the kit.
extern "C" bool korvana_embedded_fonts_anchor();

namespace korvana::kit {

namespace {
juce::Typeface::Ptr embeddedTypeface(std::string_view name) {
  korvana_embedded_fonts_anchor();
  const EmbeddedResource* file = EmbeddedResources::find(name);
  if (file == nullptr) {
    DiagnosticLog::write("korvanav2: embedded font %.*s missing; rebuild the project\n",
                         static_cast<int>(name.size()), name.data());
    return {};
  }
  return juce::Typeface::createSystemTypefaceFor(file->begin, file->bytes().size());
}
}  // namespace

juce::Typeface::Ptr regularTypeface() {
  // A failed lookup is kept too: the null face stays, kitFont falls back each time, and the log
  // gets one report per face.
  static const juce::Typeface::Ptr face = embeddedTypeface("DejaVuSans.ttf");
  return face;
}

juce::Typeface::Ptr boldTypeface() {
  static const juce::Typeface::Ptr face = embeddedTypeface("DejaVuSans-Bold.ttf");
  return face;
}

juce::Font kitFont(int size, bool bold) {
  juce::Typeface::Ptr face = bold ? boldTypeface() : regularTypeface();
  if (face == nullptr) return juce::Font(static_cast<float>(size));
  // Point height is the em size; JUCE's plain font height spans ascent plus descent.
  return juce::Font(face).withPointHeight(static_cast<float>(size));
}

int textWidth(const std::string& text, int size, bool bold) {
  return juce::roundToInt(kitFont(size, bold).getStringWidthFloat(juce::String::fromUTF8(text.c_str())));
}

std::string fittedText(const std::string& text, int width, int size, bool bold) {
  if (textWidth(text, size, bold) <= width) return text;
  static const std::string kEllipsis = "\u2026";
  std::string kept = text;
  do {
    // One character goes before the first measurement, as the whole text is known to be too wide.
    // An empty string ends the loop whatever the ellipsis measures.
    Utf8Bytes::removeLastCharacter(kept);
  } while (!kept.empty() && textWidth(kept + kEllipsis, size, bold) > width);
  return kept + kEllipsis;
}

}  // namespace korvana::kit
