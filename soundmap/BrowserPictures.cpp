/*
 * Finds an embedded PNG by name, decodes it on first use and hands out the image JUCE's cache
 * keeps; dress() fetches a button's pictures the same way. A picture that is absent or unreadable
 * comes back as an invalid image, with one log line per file name.
 */
#include "soundmap/BrowserPictures.h"

#include <mutex>
#include <set>
#include <string>

#include "platform/gui/PngReader.h"
#include "platform/os/DiagnosticLog.h"
#include "platform/os/EmbeddedResources.h"

// Keeps the embedded pictures in every binary that links the sound map.
extern "C" bool korvana_embedded_artwork_anchor();

namespace BrowserPictures {

namespace {
// A name is logged for its first failure alone, whatever the later reason: the static set keeps it
// between calls, and the mutex guards the set.
void reportMissing(const char* fileName, const std::string& why) {
  static std::mutex mutex;
  static std::set<std::string> reported;
  const std::lock_guard<std::mutex> lock(mutex);
  if (reported.insert(fileName).second) {
    DiagnosticLog::write("korvanav2: browser picture %s %s; rebuild the project\n", fileName, why.c_str());
  }
}
}  // namespace

juce::Image get(const char* fileName) {
  korvana_embedded_artwork_anchor();
  const korvana::EmbeddedResource* file = korvana::EmbeddedResources::find(fileName);
  if (file == nullptr) {
    reportMissing(fileName, "not embedded");
    return {};
  }
  // Decoded once while it is in use, as the toolkit's own cache does with pictures in memory.
  const auto key = static_cast<juce::int64>(reinterpret_cast<juce::pointer_sized_int>(file->begin));
  // The key is the address of the embedded bytes, distinct for each picture. The cache may drop a
  // picture no one holds, which is then decoded again.
  juce::Image picture = juce::ImageCache::getFromHashCode(key);
  if (picture.isValid()) return picture;
  std::string error;
  picture = korvana::kit::PngReader::decode(file->begin, file->bytes().size(), error);
  if (!picture.isValid()) {
    reportMissing(fileName, "cannot be read (" + error + ")");
    return {};
  }
  juce::ImageCache::addImageToCache(picture, key);
  return picture;
}

void dress(juce::ImageButton& button, const char* normal, const char* pressed, const ButtonLook& look) {
  const juce::Image normalPicture = get(normal);
  // Without a pressed picture the normal one stands in. The empty image passed below for the
  // mouse-over state makes JUCE draw the normal picture there too.
  const juce::Image pressedPicture = pressed != nullptr ? get(pressed) : normalPicture;
  button.setImages(false, true, look.keepProportions, normalPicture, 1.0f, juce::Colour(0x00000000), juce::Image(),
                   look.overOpacity, look.overOverlay, pressedPicture, 1.0f, look.downOverlay);
}

}  // namespace BrowserPictures
