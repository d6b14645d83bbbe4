#pragma once
// A rectangle of the drawing kit: integer pixels, left and top inside, right and bottom just
// outside (a rectangle from (0, 0) to (10, 10) covers 10 × 10 pixels). A rectangle whose right
// is not past its left, or whose bottom is not past its top, is empty and covers nothing.

#include <algorithm>

#include "platform/gui/CPoint.h"

struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  constexpr CRect(const CPoint& topLeft, int width, int height)
      : left(topLeft.x), top(topLeft.y), right(topLeft.x + width), bottom(topLeft.y + height) {}

  constexpr int getWidth() const { return right - left; }
  constexpr int getHeight() const { return bottom - top; }
  void setWidth(int width) { right = left + width; }
  void setHeight(int height) { bottom = top + height; }
  CPoint getTopLeft() const { return {left, top}; }
  bool isEmpty() const { return right <= left || bottom <= top; }

  CRect& offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
  }
  // Moves the rectangle so that its top-left corner lies at (x, y); the size stays.
  CRect& moveTo(int x, int y) { return offset(x - left, y - top); }

  bool pointInside(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool rectOverlap(const CRect& other) const {
    return !isEmpty() && !other.isEmpty() && left < other.right && other.left < right && top < other.bottom &&
           other.top < bottom;
  }
  // Shrinks this rectangle to the part that also lies in `other` (empty when they do not meet).
  CRect& bound(const CRect& other) {
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::max(left, std::min(right, other.right));
    bottom = std::max(top, std::min(bottom, other.bottom));
    return *this;
  }

  bool operator==(const CRect&) const = default;
};
