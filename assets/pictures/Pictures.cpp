/*
 * Draws the whole bank of 25 pictures, each slot filled by one drawing routine in a fixed order,
 * and paints the four-ink pomelo slice that the header declares for the pictures to use.
 */
#include "assets/pictures/Pictures.h"

#include <cmath>
#include <numbers>

namespace art {

PictureSet DrawAllPictures() {
  PictureSet set{};
  // Slots are fixed: 0 hidden card, 1..10 captions, 11 big letter, 12 and 13 the speaker listening
  // then speaking, 14..19 dancer frames 0..5, then logo, announcement, title, subtitle and
  // close-up.
  DrawHiddenCard(set[0]);
  for (int i = 1; i <= 10; ++i) DrawCaption(set[i], i);
  DrawBigLetter(set[11]);
  DrawSpeaker(set[12], false);
  DrawSpeaker(set[13], true);
  for (int frame = 0; frame < 6; ++frame) DrawDancer(set[14 + frame], frame);
  DrawGroupLogo(set[20]);
  DrawAnnouncement(set[21]);
  DrawTitleLogo(set[22]);
  DrawSubtitle(set[23]);
  DrawDancerCloseUp(set[24]);
  return set;
}

void DrawPomeloSlice(Picture& p, Point c, double r, std::uint8_t rind, std::uint8_t pith, std::uint8_t flesh,
                     std::uint8_t highlight) {
  // Painted outside in, each fill over the last: rind disc, pith at 0.86r, then flesh at 0.78r
  // with a core and eleven spokes carved out as membranes. With r 100 that leaves a rind 14 wide
  // and pith 8 wide.
  constexpr int kSegments = 11;
  Fill(p, Circle(c, r), rind);
  Fill(p, Circle(c, r * 0.86), pith);
  std::vector<Shape> membranes{Circle(c, r * 0.13)};
  for (int s = 0; s < kSegments; ++s) {
    const double a = 2 * std::numbers::pi * s / kSegments + 0.3;
    membranes.push_back(Capsule(c, {c.x + std::cos(a) * r, c.y + std::sin(a) * r}, r * 0.035 + 0.6));
  }
  Fill(p, Subtract(Circle(c, r * 0.78), Union(membranes)), flesh);
  for (int s = 0; s < kSegments; ++s) {
    // Highlights sit half a step between spokes, from 0.38r to 0.62r.
    const double a = 2 * std::numbers::pi * (s + 0.5) / kSegments + 0.3;
    const Point from{c.x + std::cos(a) * r * 0.38, c.y + std::sin(a) * r * 0.38};
    const Point to{c.x + std::cos(a) * r * 0.62, c.y + std::sin(a) * r * 0.62};
    Fill(p, Capsule(from, to, r * 0.045 + 0.5), highlight);
  }
}

}  // namespace art
