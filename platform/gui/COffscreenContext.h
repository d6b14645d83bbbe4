#pragma once
// A drawing context on a picture of its own, to draw in the background and copy to the screen.

#include <memory>

#include "platform/gui/CDrawContext.h"

class COffscreenContext : public CDrawContext {
 public:
  // A width × height picture filled with `background`.
  COffscreenContext(int width, int height, const CColor& background = kBlackCColor);
  ~COffscreenContext() override;

  int getWidth() const;
  int getHeight() const;

  // Copies the part of this picture that starts at `sourceOffset` into `destination` at `destRect`
  // (the size copied is destRect's). Only what lies inside both pictures (and the destination's
  // clip) is copied; nothing else of the destination changes.
  void copyFrom(CDrawContext* destination, CRect destRect, CPoint sourceOffset = CPoint(0, 0));

 private:
  COffscreenContext(std::unique_ptr<korvana::kit::Surface> surface);
  std::unique_ptr<korvana::kit::Surface> ownSurface_;
};
