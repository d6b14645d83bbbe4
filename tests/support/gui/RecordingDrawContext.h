#pragma once
// A drawing context that records what is drawn on it and where, so that tests can assert on the
// painting without comparing pictures. It also draws, on a picture of its own.
//
// Rectangles are recorded in picture coordinates (the context's offset applied), each with the
// clip rectangle in force when it was drawn.

#include <string>
#include <vector>

#include "platform/gui/COffscreenContext.h"

class RecordingDrawContext : public COffscreenContext {
 public:
  struct Drawn {
    std::string what;  // "fill", "frame", "text", "line", "polyline", "ellipse"
    CRect rect;        // for a line: its two ends as (from.x, from.y, to.x, to.y)
    CRect clip;
    CColor color;
    std::string text;
    // The part of the rectangle inside the clip (empty when it is all outside).
    CRect visible() const { return CRect(rect).bound(clip); }
  };

  RecordingDrawContext(int width, int height) : COffscreenContext(width, height) {}

  const std::vector<Drawn>& drawn() const { return drawn_; }
  void forget() { drawn_.clear(); }
  // The visible parts of the filled rectangles, in drawing order.
  std::vector<CRect> filledAreas() const;

  void moveTo(const CPoint& point) override;
  void lineTo(const CPoint& point) override;
  void drawPolyline(const CPoint* points, int count) override;
  void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked) override;
  void fillRect(const CRect& rect) override;
  void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked) override;
  void drawString(const char* text, const CRect& rect, bool opaque = false,
                  CHoriTxtAlign alignment = kCenterText) override;

 private:
  void add(const char* what, CRect rect, const CColor& color, std::string text = {});

  std::vector<Drawn> drawn_;
  CPoint pen_;
};
