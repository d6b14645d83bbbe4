/*
 * Gives a drawing context a picture of its own and copies parts of it, unscaled, into another
 * context's picture.
 */
#include "platform/gui/COffscreenContext.h"

#include <cstring>

#include "platform/gui/Surface.h"

COffscreenContext::COffscreenContext(int width, int height, const CColor& background)
    : COffscreenContext(std::make_unique<korvana::kit::Surface>(width, height, background)) {}

// The base class binds to the picture before the pointer moves into ownSurface_. Moving the
// pointer leaves the picture where it is, so that reference stays valid.
COffscreenContext::COffscreenContext(std::unique_ptr<korvana::kit::Surface> surface)
    : CDrawContext(*surface), ownSurface_(std::move(surface)) {}

COffscreenContext::~COffscreenContext() = default;

int COffscreenContext::getWidth() const { return ownSurface_->getWidth(); }
int COffscreenContext::getHeight() const { return ownSurface_->getHeight(); }

void COffscreenContext::copyFrom(CDrawContext* destination, CRect destRect, CPoint sourceOffset) {
  if (destination == nullptr) return;
  // Both rectangles in picture coordinates, cut to what both pictures (and the destination's
  // clip) hold, moving together.
  CRect target = CRect(destRect).offset(destination->getOffset().x, destination->getOffset().y);
  CRect source(sourceOffset, destRect.getWidth(), destRect.getHeight());
  CRect clip;
  destination->getClipRect(clip);
  // The clip comes back without the destination's offset, so it is moved to match target.
  clip.offset(destination->getOffset().x, destination->getOffset().y);
  const CRect allowedTarget = CRect(target).bound(clip).bound(destination->getSurface().bounds());
  const CRect allowedSource = CRect(source).bound(ownSurface_->bounds());
  // The four limits are relative to the rectangles' corners, so one set serves both pictures. A 50
  // pixel wide copy to column -10 from source column 0 gives left 10 and right 50: 40 columns go
  // from source column 10 to column 0.
  const int left = std::max(allowedTarget.left - target.left, allowedSource.left - source.left);
  const int top = std::max(allowedTarget.top - target.top, allowedSource.top - source.top);
  const int right = std::min(allowedTarget.right - target.left, allowedSource.right - source.left);
  const int bottom = std::min(allowedTarget.bottom - target.top, allowedSource.bottom - source.top);
  if (right <= left || bottom <= top) return;

  const juce::Image::BitmapData from(ownSurface_->image(), source.left + left, source.top + top, right - left,
                                     bottom - top, juce::Image::BitmapData::readOnly);
  const juce::Image::BitmapData to(destination->getSurface().image(), target.left + left, target.top + top,
                                   right - left, bottom - top, juce::Image::BitmapData::writeOnly);
  // Rows are copied as raw bytes, so both pictures must use the same pixel format.
  const size_t rowBytes = static_cast<size_t>(right - left) * static_cast<size_t>(from.pixelStride);
  for (int y = 0; y < bottom - top; ++y) std::memmove(to.getLinePointer(y), from.getLinePointer(y), rowBytes);
}
