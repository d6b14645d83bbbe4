#pragma once
// A picture of the editor, loaded by resource id from the file "bmp%05d.png" (bmp01000.png for
// id 1000): first from the folder named by KORVANAV2_RESOURCE_DIR when that is set, then from the
// pictures embedded in the binary. A file there that cannot be read as a picture (damaged, too
// large) is reported in the developers' log (DiagnosticLog) and the embedded picture shows instead.
// A picture that is found nowhere gives an empty bitmap (0 × 0, drawing nothing), is reported once
// per id in the developers' log and listed by missingIds().
//
// Drawing copies the part of the picture that starts at `offset` into `destRect` of the context
// at the picture's own size, pixel for pixel; parts outside the picture are left alone.

#include <memory>
#include <vector>

#include "platform/gui/CBaseObject.h"
#include "platform/gui/CColor.h"
#include "platform/gui/CRect.h"

class CDrawContext;
namespace korvana::kit {
class Picture;
}

class CBitmap : public CBaseObject {
 public:
  static constexpr const char* kResourceDirVariable = "KORVANAV2_RESOURCE_DIR";

  explicit CBitmap(long resourceId);

  long getResourceId() const { return resourceId_; }
  int getWidth() const;
  int getHeight() const;
  bool isLoaded() const;

  // Pixels of this colour (red, green and blue compared) are skipped by drawTransparent and
  // drawAlphaBlend; kTransparentCColor (the default) marks none.
  void setTransparentColor(const CColor& color);
  const CColor& getTransparentColor() const { return transparentColor_; }

  // Copies the picture; pixels carry the picture's own alpha.
  void draw(CDrawContext* context, const CRect& destRect, const CPoint& offset = CPoint(0, 0));
  // The same, skipping the transparent colour.
  void drawTransparent(CDrawContext* context, const CRect& destRect, const CPoint& offset = CPoint(0, 0));
  // The same, laid over what is there with the opacity alpha / 255.
  void drawAlphaBlend(CDrawContext* context, const CRect& destRect, const CPoint& offset = CPoint(0, 0),
                      unsigned char alpha = 128);

  // Resource ids asked for and found nowhere, in the order of the first request.
  static std::vector<long> missingIds();

  const korvana::kit::Picture& getPicture() const { return *picture_; }

 protected:
  ~CBitmap() override;

 private:
  long resourceId_;
  CColor transparentColor_ = kTransparentCColor;
  std::unique_ptr<korvana::kit::Picture> picture_;
};
