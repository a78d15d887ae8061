// A point of the field plane, in field units (the length unit is 1).
#pragma once

struct GPoint {
  double x = 0.0;
  double y = 0.0;
  GPoint() = default;
  GPoint(double px, double py) : x(px), y(py) {}
};
