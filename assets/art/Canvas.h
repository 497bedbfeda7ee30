// Shapes as signed distance functions and the few ways of putting them on a
// 320x200 picture of palette indices. Everything is sampled at pixel centres
// without anti-aliasing, so two-colour pictures stay crisp.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace art {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
using Picture = std::array<std::uint8_t, kWidth * kHeight>;

struct Point {
  double x, y;
};

// Distance from the edge: negative inside, positive outside.
using Shape = std::function<double(Point)>;

Shape Circle(Point centre, double radius);
Shape Ellipse(Point centre, double rx, double ry);
Shape Capsule(Point a, Point b, double radius);
// A capsule whose radius changes from ra at a to rb at b.
Shape TaperedCapsule(Point a, Point b, double ra, double rb);
Shape Box(double x0, double y0, double x1, double y1, double cornerRadius = 0);
Shape Polygon(std::vector<Point> corners);
Shape Stroke(const std::vector<Point>& path, double radius);
Shape HalfPlane(Point on, Point inward);
Shape Union(std::vector<Shape> parts);
// A union whose seams are rounded over about k pixels, so parts of one body
// flow into each other instead of meeting at a notch.
Shape SmoothUnion(std::vector<Shape> parts, double k);
Shape Subtract(Shape from, Shape cut);
Shape Intersect(Shape a, Shape b);
Shape Grow(Shape s, double by);
Shape Moved(Shape s, double dx, double dy);

void Fill(Picture& picture, const Shape& shape, std::uint8_t ink);
// A band of the given width centred on the shape's edge.
void Outline(Picture& picture, const Shape& shape, std::uint8_t ink, double width);
// Fills the shape, choosing the ink per pixel (for gradient bands).
void FillWith(Picture& picture, const Shape& shape, const std::function<std::uint8_t(int x, int y)>& inkAt);

}  // namespace art
