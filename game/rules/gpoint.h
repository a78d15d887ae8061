// A point of the field plane, in field units (the length unit is 1).
#pragma once

struct GPoint {
  double x = 0.0;
  double y = 0.0;

  GPoint() = default;
  GPoint(double ax, double ay) : x(ax), y(ay) {}
};

inline bool operator==(const GPoint& a, const GPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const GPoint& a, const GPoint& b) { return !(a == b); }
