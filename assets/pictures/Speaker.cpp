// The pomelo that says goodbye: two frames, listening and speaking.
#include <cmath>

#include "assets/font/StrokeFont.h"
#include "assets/pictures/Inks.h"
#include "assets/pictures/Pictures.h"

namespace art {

// Fills overwrite, so parts go back to front: legs and floor, arms, stem and leaf, the body over
// all their roots, the face, the balloon last. The two frames differ only in the right hand, the
// mouth and the balloon's contents.
void DrawSpeaker(Picture& p, bool speaking) {
  const Point body{92, 118};
  constexpr double kRadius = 50, kEdge = 3;

  // Legs and shoes first, the body overlaps their tops.
  for (double dx : {-18.0, 18.0}) {
    // Legs start inside the body and slant outward by a fifth of dx to the floor: dx 18 gives x
    // 110 down to 113.6.
    Fill(p, Capsule({body.x + dx, body.y + 40}, {body.x + dx * 1.2, 184}, 2.2), ink::kLine);
    // Shoe centre is body.x plus 1.6dx, e.g. 63.2 for dx -18; shoes reach down to y 192.
    const Shape shoe = Ellipse({body.x + dx * 1.2 + dx * 0.4, 186}, 12, 6);
    Fill(p, shoe, ink::kBlush);
    Outline(p, shoe, ink::kLine, 2);
  }
  // Floor line just below the shoes' lowest point.
  Fill(p, Box(14, 193, 190, 194.5), ink::kLine);
  // Arms: one on the hip, the other waving while it speaks.
  const Point leftHand{body.x - 72, body.y + 10};
  // Speaking lifts the right hand to (154, 60), above the shoulder, as a wave.
  const Point rightHand = speaking ? Point{body.x + 62, body.y - 58} : Point{body.x + 70, body.y + 22};
  for (auto [from, to] : {std::pair{Point{body.x - 44, body.y + 4}, leftHand}, {Point{body.x + 44, body.y}, rightHand}}) {
    // Arm first, so the hand disc covers its end.
    Fill(p, Capsule(from, to, 2.2), ink::kLine);
    Fill(p, Circle(to, 7), ink::kSkin);
    Outline(p, Circle(to, 7), ink::kLine, 2);
  }

  // Stem and leaf.
  Fill(p, Capsule({body.x + 2, body.y - kRadius + 2}, {body.x + 6, body.y - kRadius - 12}, 3), ink::kLine);
  // Leaf is the lens where two radius-22 circles overlap.
  const Shape leaf = Intersect(Circle({body.x + 26, body.y - kRadius - 30}, 22), Circle({body.x + 14, body.y - kRadius + 2}, 22));
  Fill(p, leaf, ink::kLeaf);
  Outline(p, leaf, ink::kLine, 2);
  Fill(p, Capsule({body.x + 8, body.y - kRadius - 10}, {body.x + 28, body.y - kRadius - 22}, 0.9), ink::kLine);

  // Body: rind, a shaded side, the edge line.
  const Shape round = Circle(body, kRadius);
  Fill(p, round, ink::kSkin);
  // Body outside a same-size circle shifted 12 up and left: a crescent of shade on the lower
  // right.
  Fill(p, Subtract(round, Circle({body.x - 12, body.y - 12}, kRadius)), ink::kSkinShade);
  // Edge after both fills so it lies over rind and shade alike.
  Outline(p, round, ink::kLine, kEdge);
  Fill(p, Capsule({body.x - 32, body.y - 24}, {body.x - 24, body.y - 34}, 3), ink::kPith);

  // Face.
  for (double dx : {-16.0, 12.0}) {
    const Shape eye = Ellipse({body.x + dx, body.y - 10}, 8, 11);
    Fill(p, eye, ink::kPith);
    Outline(p, eye, ink::kLine, 2);
    // Pupils sit 3 right and 3 down in each eye.
    Fill(p, Circle({body.x + dx + 3, body.y - 7}, 4), ink::kBlack);
    Fill(p, Ellipse({body.x + dx - 4, body.y + 10}, 7, 4), ink::kBlush);
  }
  if (speaking) {
    // Lower half of a radius-14 circle; the box starts at its centre line.
    const Shape mouth = Intersect(Ellipse({body.x, body.y + 16}, 14, 14), Box(body.x - 20, body.y + 16, body.x + 20, body.y + 40));
    Fill(p, mouth, ink::kFlesh);
    Outline(p, mouth, ink::kLine, 2);
  } else {
    const Shape smileRing = Ellipse({body.x - 2, body.y + 12}, 12, 8);
    // A thin band along the ring's edge, cut to its lower part by the box.
    const Shape smile = Intersect([=](Point q) { return std::fabs(smileRing(q)) - 1.1; },
                                  Box(body.x - 20, body.y + 13, body.x + 20, body.y + 30));
    Fill(p, smile, ink::kLine);
  }

  // The balloon, its tail pointing at the mouth.
  const Point balloon{241, 58};
  // Ellipse plus a triangular tail whose tip at (152, 110) lies just right of the body's edge at x
  // 142.
  const Shape cloud = Union({Ellipse(balloon, 75, 44), Polygon({{190, 84}, {210, 94}, {152, 110}})});
  Fill(p, cloud, ink::kPith);
  Outline(p, cloud, ink::kLine, 3);
  if (speaking) {
    Fill(p, TextCentred("SEE YOU", balloon.x + 2, balloon.y - 22, {11, 2, 2, 0.1}), ink::kSpeech);
    Fill(p, TextCentred("NEXT TIME!", balloon.x + 2, balloon.y + 2, {11, 2, 2, 0.1}), ink::kSpeech);
  } else {
    // Three dots 22 apart: x 219, 241, 263.
    for (int k = -1; k <= 1; ++k) Fill(p, Circle({balloon.x + k * 22, balloon.y}, 6), ink::kMurmur);
  }
}

}  // namespace art
