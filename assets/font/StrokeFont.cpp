/*
 * Turns text into one Shape. Each character's glyph is looked up in a table, and its stroke string
 * is parsed into point lists. Each list is scaled from the six-unit grid to pixels, slanted, and
 * drawn with a round brush through Stroke, and the strokes are joined by Union. TextWidth uses the
 * same Advance as Text, so TextCentred centres exactly what Text lays out. A character missing
 * from the table aborts the program.
 */
#include "assets/font/StrokeFont.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace art {
namespace {

// Each glyph: its width in grid units and its strokes, written as
// "x,y x,y ...; x,y ..." with y growing downwards from 0 (cap line) to 6
// (base line). A stroke of one point is a dot.
struct Glyph {
  char code;
  // In grid units; 0 for one-column glyphs such as I, whose advance is then only the brush
  // diameter and tracking.
  double width;
  const char* strokes;
};

constexpr Glyph kGlyphs[] = {
    {'A', 4, "0,6 0,1.5 1.5,0 2.5,0 4,1.5 4,6; 0,3.5 4,3.5"},
    {'B', 4, "0,0 0,6 3,6 4,5 4,4 3,3 0,3; 0,0 3,0 4,1 4,2 3,3"},
    {'C', 4, "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5"},
    {'D', 4, "0,0 0,6 2.5,6 4,4.5 4,1.5 2.5,0 0,0"},
    {'E', 4, "4,0 0,0 0,6 4,6; 0,3 3,3"},
    {'F', 4, "4,0 0,0 0,6; 0,3 3,3"},
    {'G', 4, "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3.5 2,3.5"},
    {'H', 4, "0,0 0,6; 4,0 4,6; 0,3 4,3"},
    {'I', 0, "0,0 0,6"},
    {'J', 4, "4,0 4,5 3,6 1,6 0,5"},
    {'K', 4, "0,0 0,6; 4,0 1,3 0,3; 1,3 4,6"},
    {'L', 4, "0,0 0,6 4,6"},
    {'M', 5, "0,6 0,0 2.5,3 5,0 5,6"},
    {'N', 4, "0,6 0,0 4,6 4,0"},
    {'O', 4, "1.5,0 2.5,0 4,1.5 4,4.5 2.5,6 1.5,6 0,4.5 0,1.5 1.5,0"},
    {'P', 4, "0,6 0,0 3,0 4,1 4,2 3,3 0,3"},
    {'Q', 4, "1.5,0 2.5,0 4,1.5 4,4.5 2.5,6 1.5,6 0,4.5 0,1.5 1.5,0; 2.5,4.5 4,6"},
    {'R', 4, "0,6 0,0 3,0 4,1 4,2 3,3 0,3; 2,3 4,6"},
    {'S', 4, "4,1 3,0 1,0 0,1 0,2 1,3 3,3 4,4 4,5 3,6 1,6 0,5"},
    {'T', 4, "0,0 4,0; 2,0 2,6"},
    {'U', 4, "0,0 0,5 1,6 3,6 4,5 4,0"},
    {'V', 4, "0,0 0,3 2,6 4,3 4,0"},
    {'W', 5, "0,0 0,6 2.5,3 5,6 5,0"},
    {'X', 4, "0,0 4,6; 4,0 0,6"},
    {'Y', 4, "0,0 0,1 2,3 4,1 4,0; 2,3 2,6"},
    {'Z', 4, "0,0 4,0 0,6 4,6"},
    {'b', 4, "0,0 0,6 3,6 4,5 4,3 3,2 0,2"},
    {'0', 4, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0; 3,1.5 1,4.5"},
    {'1', 3, "0,1 1.5,0 1.5,6; 0,6 3,6"},
    {'2', 4, "0,1 1,0 3,0 4,1 4,2 0,6 4,6"},
    {'3', 4, "0,1 1,0 3,0 4,1 4,2 3,3 4,4 4,5 3,6 1,6 0,5; 1.5,3 3,3"},
    {'4', 4, "3,6 3,0 0,4 4,4"},
    {'5', 4, "4,0 0,0 0,3 3,3 4,4 4,5 3,6 0,6"},
    {'6', 4, "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,4 3,3 0,3"},
    {'7', 4, "0,0 4,0 1.5,6"},
    {'8', 4, "1,0 3,0 4,1 4,2 3,3 1,3 0,2 0,1 1,0; 1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3"},
    {'9', 4, "0,5 1,6 3,6 4,5 4,1 3,0 1,0 0,1 0,2 1,3 4,3"},
    {'!', 0, "0,0 0,3.8; 0,6"},
    {'.', 0, "0,6"},
    {',', 0.5, "0.5,6 0,7"},
    {'\'', 0, "0,0 0,1.5"},
    {'-', 3, "0,3 3,3"},
    {':', 0, "0,2; 0,6"},
    {'/', 3, "0,6 3,0"},
    {'?', 4, "0,1 1,0 3,0 4,1 4,2 2,3.5 2,4; 2,6"},
    {' ', 2.5, ""},
};

// Linear search returning the first match; a missing character prints its code and aborts instead
// of returning null.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.code == c) return &g;
  std::fprintf(stderr, "the font has no glyph for '%c'\n", c);
  std::abort();
}

std::vector<std::vector<Point>> ParseStrokes(const char* text) {
  // Starts with one empty stroke so that points before the first ';' have a list to go into.
  std::vector<std::vector<Point>> strokes(1);
  const char* p = text;
  while (*p) {
    if (*p == ';') {
      strokes.emplace_back();
      ++p;
    } else if (*p == ' ') {
      ++p;
    } else {
      char* end = nullptr;
      const double x = std::strtod(p, &end);
      // end + 1 skips the comma between x and y. Example: "0,2; 0,6" gives two one-point strokes,
      // which Stroke draws as dots.
      const double y = std::strtod(end + 1, &end);
      strokes.back().push_back({x, y});
      p = end;
    }
  }
  // Drops a trailing empty stroke; the space glyph's empty string therefore yields no strokes.
  if (strokes.back().empty()) strokes.pop_back();
  return strokes;
}

double Advance(const Glyph& g, const TextStyle& s) {
  // Example: 'A' (width 4) at capHeight 54, weight 8, tracking 5 advances 36 + 16 + 5 = 57 pixels.
  return g.width * s.capHeight / 6 + 2 * s.weight + s.tracking;
}

}  // namespace

double TextWidth(std::string_view text, const TextStyle& style) {
  double width = 0;
  for (char c : text) width += Advance(*FindGlyph(c), style);
  // The final tracking is removed so the width ends at the last glyph's ink; empty text is 0.
  return text.empty() ? 0 : width - style.tracking;
}

Shape Text(std::string_view text, Point leftTop, const TextStyle& style) {
  const double unit = style.capHeight / 6;
  std::vector<Shape> parts;
  // The pen starts one brush radius in, so the left edge of the ink lands on leftTop.x.
  double penX = leftTop.x + style.weight;
  for (char c : text) {
    const Glyph& g = *FindGlyph(c);
    for (const auto& stroke : ParseStrokes(g.strokes)) {
      std::vector<Point> path;
      for (Point q : stroke) {
        const double y = leftTop.y + style.weight + q.y * unit;
        // The slant scales with the height above the base line (6 - q.y), so the base line stays
        // in place and the tops lean right.
        path.push_back({penX + q.x * unit + style.slant * (6 - q.y) * unit, y});
      }
      parts.push_back(Stroke(path, style.weight));
    }
    penX += Advance(g, style);
  }
  return Union(std::move(parts));
}

Shape TextCentred(std::string_view text, double centreX, double top, const TextStyle& style) {
  // The width comes from TextWidth, which leaves out the slant, so slanted text sits slightly
  // right of centre.
  return Text(text, {centreX - TextWidth(text, style) / 2, top}, style);
}

}  // namespace art
