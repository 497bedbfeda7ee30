/*
 * Makes shapes as closures that return a signed distance for a point, combines them with min and
 * max, and paints them onto a Picture. Composites capture their child Shapes by value, so one
 * Shape can be reused in several places. FillWith is the only routine that writes pixels; Fill and
 * Outline reach it by wrapping the ink or the shape. Pixels outside a shape are never touched, so
 * later fills paint over earlier ones.
 */
#include "assets/art/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace art {
namespace {

// Projects p onto the line through a and b and clamps t to 0..1, so the segment's ends act as
// round caps; a zero-length segment gives t = 0, the distance to a. Example: a (0,0), b (10,0), p
// (15,3) gives t = 1.5, clamped to 1, so the distance is hypot(5,3), about 5.83.
double SegmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double lengthSquared = dx * dx + dy * dy;
  double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

Shape Circle(Point c, double r) {
  return [=](Point p) { return std::hypot(p.x - c.x, p.y - c.y) - r; };
}

Shape Ellipse(Point c, double rx, double ry) {
  // Scaled circle distance: exact enough for filling and thin outlines.
  const double k = std::min(rx, ry);
  return [=](Point p) { return (std::hypot((p.x - c.x) / rx, (p.y - c.y) / ry) - 1.0) * k; };
}

Shape Capsule(Point a, Point b, double r) {
  return [=](Point p) { return SegmentDistance(p, a, b) - r; };
}

Shape TaperedCapsule(Point a, Point b, double ra, double rb) {
  // In the segment's own frame (y along it, x across, mirrored) the shape is
  // two circles joined by their common tangents.
  const double bx = b.x - a.x, by = b.y - a.y;
  const double h = bx * bx + by * by;
  // The square root is clamped at zero so that when one end circle contains the other the result
  // is 0 instead of NaN.
  const double slope = ra - rb, tangentLength = std::sqrt(std::max(h - slope * slope, 0.0));
  return [=](Point p) {
    const double px = p.x - a.x, py = p.y - a.y;
    // Dividing by h, the squared length, measures both coordinates in segment lengths: qy runs
    // from 0 at a to 1 at b, and qx is the mirrored distance across the segment.
    const double qx = std::fabs(px * by - py * bx) / h, qy = (px * bx + py * by) / h;
    const double k = tangentLength * qy - slope * qx;  // which part of the outline is nearest
    const double m = tangentLength * qx + slope * qy;
    const double n = qx * qx + qy * qy;
    // Points behind a are measured to a's circle: sqrt(h * n) is the distance from a in pixels.
    if (k < 0) return std::sqrt(h * n) - ra;
    // Points past b are measured to b's circle: n + 1 - 2qy is the squared distance from b in
    // segment lengths.
    if (k > tangentLength) return std::sqrt(h * (n + 1 - 2 * qy)) - rb;
    return m - ra;
  };
}

// The half-sizes are shrunk by cornerRadius, and the result subtracts it again, which rounds the
// corners without moving the straight edges.
Shape Box(double x0, double y0, double x1, double y1, double cornerRadius) {
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const double hx = (x1 - x0) / 2 - cornerRadius, hy = (y1 - y0) / 2 - cornerRadius;
  return [=](Point p) {
    const double qx = std::fabs(p.x - cx) - hx, qy = std::fabs(p.y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    // The outside term applies only beyond the inner box; inside it, the larger negative offset
    // gives the depth. Example: box 0..10 by 0..10, radius 0, point (5,5): qx = qy = -5, so the
    // result is -5.
    return outside + std::min(std::max(qx, qy), 0.0) - cornerRadius;
  };
}

Shape Polygon(std::vector<Point> v) {
  return [v = std::move(v)](Point p) {
    double best = std::numeric_limits<double>::max();
    bool inside = false;
    // j starts at the last corner so the closing edge is included; each edge crossing a rightward
    // ray from p flips inside (even-odd rule).
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
      best = std::min(best, SegmentDistance(p, v[j], v[i]));
      if ((v[i].y > p.y) != (v[j].y > p.y) &&
          p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
        inside = !inside;
    }
    // The magnitude is the distance to the nearest edge and the sign comes from the crossing
    // parity.
    return inside ? -best : best;
  };
}

Shape Stroke(const std::vector<Point>& path, double r) {
  return [=](Point p) {
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i + 1 < path.size(); ++i) best = std::min(best, SegmentDistance(p, path[i], path[i + 1]));
    // With one point the loop never runs and the stroke becomes a dot; an empty path leaves best
    // at the largest double, so it fills nothing.
    if (path.size() == 1) best = std::hypot(p.x - path[0].x, p.y - path[0].y);
    return best - r;
  };
}

Shape HalfPlane(Point on, Point inward) {
  const double n = std::hypot(inward.x, inward.y);
  // Dividing by the length of inward lets it have any size; the distance is negative on the side
  // inward points to.
  return [=](Point p) { return -((p.x - on.x) * inward.x + (p.y - on.y) * inward.y) / n; };
}

Shape Union(std::vector<Shape> parts) {
  return [parts = std::move(parts)](Point p) {
    double best = std::numeric_limits<double>::max();
    for (const Shape& s : parts) best = std::min(best, s(p));
    return best;
  };
}

Shape SmoothUnion(std::vector<Shape> parts, double k) {
  return [parts = std::move(parts), k](Point p) {
    double d = std::numeric_limits<double>::max();
    for (const Shape& s : parts) {
      const double e = s(p);
      // h is 1 where the two distances are equal and falls to 0 once they differ by k. Example: k
      // = 8, d = e = 2 gives h = 1, so d = 2 - 2 = 0. On the first part d is the largest double,
      // so h is 0.
      const double h = std::max(k - std::fabs(d - e), 0.0) / k;
      d = std::min(d, e) - h * h * k / 4;
    }
    return d;
  };
}

Shape Subtract(Shape from, Shape cut) {
  // Keeps the points inside from that are outside cut.
  return [=](Point p) { return std::max(from(p), -cut(p)); };
}

Shape Intersect(Shape a, Shape b) {
  return [=](Point p) { return std::max(a(p), b(p)); };
}

Shape Grow(Shape s, double by) {
  return [=](Point p) { return s(p) - by; };
}

Shape Moved(Shape s, double dx, double dy) {
  return [=](Point p) { return s({p.x - dx, p.y - dy}); };
}

void FillWith(Picture& picture, const Shape& shape, const std::function<std::uint8_t(int, int)>& inkAt) {
  // Samples at pixel centres (x + 0.5) and stores row by row at y * kWidth + x.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (shape({x + 0.5, y + 0.5}) <= 0) picture[y * kWidth + x] = inkAt(x, y);
}

void Fill(Picture& picture, const Shape& shape, std::uint8_t ink) {
  FillWith(picture, shape, [ink](int, int) { return ink; });
}

void Outline(Picture& picture, const Shape& shape, std::uint8_t ink, double width) {
  // Inside means within width/2 of the edge on either side; the shape is captured by reference,
  // which holds because Fill finishes before returning.
  Fill(picture, [&](Point p) { return std::fabs(shape(p)) - width / 2; }, ink);
}

}  // namespace art
