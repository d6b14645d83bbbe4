/*
 * Loads a picture once, in the constructor, and draws the parts of it that lie within its bounds.
 * A picture found nowhere is kept as an invalid image, so the size and drawing methods need no
 * null test. The three drawing methods differ only in the image they choose, plain or with the
 * transparent colour taken out, and in opacity; all of them end in drawPart. The list of missing
 * ids is shared by all bitmaps and guarded by missingMutex.
 */
#include "platform/gui/CBitmap.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/gui/CDrawContext.h"
#include "platform/gui/Painter.h"
#include "platform/gui/Picture.h"
#include "platform/gui/PngReader.h"
#include "platform/os/DiagnosticLog.h"
#include "platform/os/EmbeddedResources.h"

namespace {

std::mutex missingMutex;
// The caller must hold missingMutex for as long as it uses the returned reference.
std::vector<long>& missingList() {
  static std::vector<long> ids;
  return ids;
}

// The picture of that name in the resource folder, when there is one that can be read; a damaged
// one is reported and left for the embedded picture.
juce::Image fromResourceFolder(const char* name) {
  const char* folder = std::getenv(CBitmap::kResourceDirVariable);
  // An empty variable counts as unset; joined with the name it would give a relative path, looked
  // up in the current directory.
  if (folder == nullptr || *folder == '\0') return {};
  const std::filesystem::path path = std::filesystem::path(folder) / name;
  std::error_code ignored;
  // The overload with an error code does not throw on a folder that cannot be examined; the
  // picture then counts as absent.
  if (!std::filesystem::exists(path, ignored)) return {};
  std::string error;
  juce::Image image = korvana::kit::PngReader::readFile(path, error);
  if (!image.isValid()) {
    DiagnosticLog::write("korvanav2: picture %s cannot be used (%s); the embedded one shows instead\n", path.c_str(),
                         error.c_str());
  }
  return image;
}

juce::Image loadPicture(long id) {
  char name[32];
  // Short ids are padded with zeros to five digits. Even the longest 64-bit id, 20 characters with
  // its sign, gives a name of 27 characters, which fits.
  std::snprintf(name, sizeof(name), "bmp%05ld.png", id);
  if (juce::Image image = fromResourceFolder(name); image.isValid()) return image;
  if (const auto* embedded = korvana::EmbeddedResources::find(name)) {
    std::string error;
    return korvana::kit::PngReader::decode(embedded->begin, embedded->bytes().size(), error);
  }
  return {};
}

void reportMissing(long id) {
  std::lock_guard<std::mutex> lock(missingMutex);
  auto& ids = missingList();
  if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  ids.push_back(id);
  DiagnosticLog::write("korvanav2: picture bmp%05ld.png not found (embedded pictures and %s)\n", id,
                       CBitmap::kResourceDirVariable);
}

// Draws the part of `image` that starts at `offset` into `destRect`, at the picture's own size.
void drawPart(CDrawContext* context, const juce::Image& image, const CRect& destRect, const CPoint& offset,
              float opacity) {
  if (context == nullptr || !image.isValid()) return;
  CRect source(offset, destRect.getWidth(), destRect.getHeight());
  // Bounding a copy leaves `source` with its own corner, from which the target position is
  // measured. With offset x -10 and a target from 50 to 90, the source runs from -10 to 30, the
  // part inside from 0 to 30, and it is drawn at 50 + 10 = 60.
  const CRect inside = CRect(source).bound({0, 0, image.getWidth(), image.getHeight()});
  if (inside.isEmpty()) return;
  const int x = destRect.left + (inside.left - source.left) + context->getOffset().x;
  const int y = destRect.top + (inside.top - source.top) + context->getOffset().y;
  juce::Graphics& g = context->getPainter().graphics;
  g.setOpacity(opacity);
  // The clipped image refers to the same pixels, so no copy of the part is made.
  g.drawImageAt(image.getClippedImage({inside.left, inside.top, inside.getWidth(), inside.getHeight()}), x, y);
  // The Graphics object belongs to the context and outlives this call, so the opacity must not be
  // left for the next drawing.
  g.setOpacity(1.0f);
}

}  // namespace

CBitmap::CBitmap(long resourceId) : resourceId_(resourceId) {
  juce::Image image = loadPicture(resourceId);
  if (!image.isValid()) reportMissing(resourceId);
  // Wrapped even when invalid: the other methods use picture_ without testing it.
  picture_ = std::make_unique<korvana::kit::Picture>(std::move(image));
}

// Defined here because the header only declares Picture, and unique_ptr needs the complete type to
// delete it.
CBitmap::~CBitmap() = default;

int CBitmap::getWidth() const { return picture_->image().getWidth(); }
int CBitmap::getHeight() const { return picture_->image().getHeight(); }
bool CBitmap::isLoaded() const { return picture_->image().isValid(); }

void CBitmap::setTransparentColor(const CColor& color) { transparentColor_ = color; }

void CBitmap::draw(CDrawContext* context, const CRect& destRect, const CPoint& offset) {
  drawPart(context, picture_->image(), destRect, offset, 1.0f);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& destRect, const CPoint& offset) {
  drawPart(context, picture_->withTransparent(transparentColor_), destRect, offset, 1.0f);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& destRect, const CPoint& offset, unsigned char alpha) {
  drawPart(context, picture_->withTransparent(transparentColor_), destRect, offset, alpha / 255.0f);
}

std::vector<long> CBitmap::missingIds() {
  std::lock_guard<std::mutex> lock(missingMutex);
  // The copy is made before the lock is released, so the caller's list is not touched by later
  // reports.
  return missingList();
}
