#pragma once
// Drawing on a picture of the kit (a frame's, or an offscreen one), in integer pixels.
//
// Straight horizontal and vertical lines and rectangle fills land exactly on pixels; only diagonal
// lines, ellipses and text are anti-aliased. Rectangles follow CRect: fillRect covers left .. right
// − 1 and top .. bottom − 1, while drawRect strokes the outline through the four corners, so it
// covers the columns left and right and the rows top and bottom. Colours draw opaque whatever
// their alpha, except kTransparentCColor, which draws nothing.
//
// The context has an origin: every position given to it is moved by the offset before it lands
// on the picture (containers use it so their children draw in container coordinates). The clip
// rectangle, in the same coordinates, limits every drawing operation including bitmap copies.

#include <memory>
#include <string>

#include "platform/gui/CColor.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/CRect.h"

namespace korvana::kit {
class LineRasteriser;
class Painter;
class Surface;
}  // namespace korvana::kit

enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };
enum CDrawStyle { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };
enum CLineStyle { kLineSolid = 0 };

// One polyline of a band that drawPolylines draws: its width in pixels and its colour.
struct CPolylineLayer {
  int width = 1;
  CColor color;
};

class CDrawContext {
 public:
  // Draws on `surface`, which must outlive the context.
  explicit CDrawContext(korvana::kit::Surface& surface);
  virtual ~CDrawContext();
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  // Lines: the pen moves to a point, and lineTo draws from the pen to a point, which becomes the
  // pen's position. Both ends are drawn.
  virtual void moveTo(const CPoint& point);
  virtual void lineTo(const CPoint& point);
  void drawLine(const CPoint& from, const CPoint& to) {
    moveTo(from);
    lineTo(to);
  }
  // An open polyline through `count` points, joined smoothly.
  virtual void drawPolyline(const CPoint* points, int count);
  // Polylines through the same `count` points, drawn one over the other as drawPolyline draws them
  // one after the other with each layer's width and colour (solid lines), but working out each
  // pixel once: a band of shades is one call.
  virtual void drawPolylines(const CPoint* points, int count, const CPolylineLayer* layers, int layerCount);
  virtual void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
  virtual void fillRect(const CRect& rect);
  // The ellipse inside the rectangle (the outline's extreme points lie on its edges, as for
  // drawRect).
  virtual void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
  void fillEllipse(const CRect& rect) { drawEllipse(rect, kDrawFilled); }

  // One line of text, vertically centred in `rect` and aligned horizontally as asked; with
  // `opaque` the rectangle is filled with the fill colour first.
  virtual void drawString(const char* text, const CRect& rect, bool opaque = false,
                          CHoriTxtAlign alignment = kCenterText);
  // The width in pixels that drawString gives `text` with the current font.
  int getStringWidth(const char* text) const;

  void setFrameColor(const CColor& color) { frameColor_ = color; }
  const CColor& getFrameColor() const { return frameColor_; }
  void setFillColor(const CColor& color) { fillColor_ = color; }
  const CColor& getFillColor() const { return fillColor_; }
  void setFontColor(const CColor& color) { fontColor_ = color; }
  const CColor& getFontColor() const { return fontColor_; }
  void setLineWidth(int width) { lineWidth_ = width < 1 ? 1 : width; }
  int getLineWidth() const { return lineWidth_; }
  void setLineStyle(CLineStyle style) { lineStyle_ = style; }
  CLineStyle getLineStyle() const { return lineStyle_; }
  // The font's own size and style unless `size` (pixels) or `style` (CTxtFace bits) are given.
  void setFont(const CFontDesc* font, int size = 0, int style = -1);
  const CFontDesc* getFont() const { return font_; }
  int getFontSize() const { return fontSize_; }
  int getFontStyle() const { return fontStyle_; }

  void setClipRect(const CRect& clip);
  void getClipRect(CRect& clip) const;
  // The clip becomes the whole picture.
  void resetClipRect();

  void setOffset(const CPoint& offset);
  const CPoint& getOffset() const { return offset_; }

  korvana::kit::Surface& getSurface() const { return surface_; }
  korvana::kit::Painter& getPainter() const { return *painter_; }

 private:
  // The rectangle in picture coordinates.
  CRect toDevice(const CRect& rect) const { return CRect(rect).offset(offset_.x, offset_.y); }
  void fillDeviceRect(const CRect& rect, const CColor& color);
  void strokeSegment(const CPoint& from, const CPoint& to);

  korvana::kit::Surface& surface_;
  std::unique_ptr<korvana::kit::Painter> painter_;
  std::unique_ptr<korvana::kit::LineRasteriser> lines_;
  CRect deviceClip_;
  CColor frameColor_ = kBlackCColor;
  CColor fillColor_ = kWhiteCColor;
  CColor fontColor_ = kBlackCColor;
  int lineWidth_ = 1;
  CLineStyle lineStyle_ = kLineSolid;
  const CFontDesc* font_ = nullptr;
  int fontSize_ = 12;
  int fontStyle_ = kNormalFace;
  CPoint pen_;
  CPoint offset_;
};
