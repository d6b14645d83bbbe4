#pragma once
// A point of the drawing kit: integer pixels, x to the right and y downwards.

struct CPoint {
  int x = 0;
  int y = 0;

  constexpr CPoint() = default;
  constexpr CPoint(int px, int py) : x(px), y(py) {}

  CPoint& offset(int dx, int dy) {
    x += dx;
    y += dy;
    return *this;
  }
  bool operator==(const CPoint&) const = default;
};
