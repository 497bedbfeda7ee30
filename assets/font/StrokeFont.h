// The demo's own lettering: a chamfered stroke font drawn on a 4x6 grid
// (capitals, digits, a little punctuation and the lower-case b of the group
// name), set with a round brush so the weight is a free parameter.
#pragma once
#include <string_view>

#include "assets/art/Canvas.h"

namespace art {

struct TextStyle {
  double capHeight;     // height of the stroke centre lines, in pixels
  double weight;        // brush radius in pixels
  double tracking = 0;  // extra pixels between letters
  double slant = 0;     // horizontal shift per pixel of height (italic)
};

double TextWidth(std::string_view text, const TextStyle& style);
// Text whose ink box (brush included) starts at left/top.
Shape Text(std::string_view text, Point leftTop, const TextStyle& style);
Shape TextCentred(std::string_view text, double centreX, double top, const TextStyle& style);

}  // namespace art
