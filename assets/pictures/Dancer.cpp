// The dancer: a jointed figure drawn as clean contour lines, posed by angles,
// dancing in front of a pomelo slice (the fruit that speaks at the end).
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

#include "assets/pictures/Inks.h"
#include "assets/pictures/Pictures.h"

namespace art {
namespace {

// Angles in degrees: 0 points straight down, 90 to the right, 180 up.
enum class Hand { kOpen, kFlat, kFist, kPoint };

struct Arm {
  double upper, lower, hand;  // the hand's angle, absolute like the others
  Hand shape;
};

struct Leg {
  double upper, lower, foot;
};

struct Pose {
  double lean;   // torso, 0 = upright, positive leans the shoulders left
  double tilt;   // head against the torso
  double hair;   // direction the ponytail flies
  double swing;  // skirt hem, pixels to the right
  Arm leftArm, rightArm;
  Leg leftLeg, rightLeg;
  double lift;  // height of the lowest foot above the floor
};

// Frames 14..19: hip sway with a hand on the hip, disco point, plié, side
// kick, passé with the elbows up and the hands open, split leap. The hair and
// the skirt trail the last movement.
constexpr Pose kPoses[6] = {
    {-8, -10, 115, 6, {-152, -166, -172, Hand::kOpen}, {50, -40, -95, Hand::kFist},
     {-2, -2, 0}, {26, -18, 50}, 0},
    {10, 12, -110, -8, {-58, 20, 80, Hand::kFist}, {140, 150, 150, Hand::kPoint},
     {-24, 14, -40}, {2, 2, 50}, 0},
    {0, 6, 100, 0, {-100, -60, -40, Hand::kFlat}, {100, 60, 40, Hand::kFlat},
     {-52, 8, -60}, {52, -8, 60}, 0},
    {12, 8, 70, 9, {-125, -160, -175, Hand::kOpen}, {120, 150, 165, Hand::kOpen},
     {-82, -92, -100}, {4, 0, 40}, 0},
    {-4, -6, -80, -6, {-98, -168, -176, Hand::kOpen}, {98, 168, 176, Hand::kOpen},
     {0, 0, 0}, {70, -40, -20}, 0},
    {0, -6, 40, 0, {-135, -150, -160, Hand::kOpen}, {138, 152, 165, Hand::kOpen},
     {-62, -20, -10}, {58, 96, 110}, 16},
};

constexpr double kTorso = 54, kNeck = 8, kHeadRadius = 11.5;
constexpr double kUpperArm = 28, kForearm = 26, kThigh = 42, kShin = 40;
constexpr double kShoulderAcross = 14, kShoulderDown = 6, kShoulderRadius = 6, kHipAcross = 6.5;

Point Toward(Point from, double degrees, double length) {
  const double a = degrees * std::numbers::pi / 180;
  return {from.x + std::sin(a) * length, from.y + std::cos(a) * length};
}

struct Figure {
  Shape backLeg, frontLeg, torso, skirt, hair, head, leftArm, rightArm;
  std::vector<Shape> pleats;  // inner lines, drawn over the skirt
  std::vector<Point> hairStrand;
  Point headCentre, leftShoulder, rightShoulder;
  double shoulderRadius;
};

// The body's own frame: across to the right, up along the spine from the hip.
struct Frame {
  Point hip;
  double lean, s;
  Point At(double across, double up) const {
    const double a = lean * std::numbers::pi / 180;
    return {hip.x + (across * std::cos(a) - up * std::sin(a)) * s, hip.y - (across * std::sin(a) + up * std::cos(a)) * s};
  }
};

Shape Torso(const Frame& f) {
  // Right half from the neck down, mirrored: sloping shoulders, a rib cage
  // narrowing to the waist, the hips widening again.
  constexpr Point kHalf[] = {{4.5, kTorso + 7}, {5, kTorso},      {kShoulderAcross, kTorso - 4},
                             {15, kTorso - 10}, {13, kTorso - 18}, {12, 30},
                             {9, 20},           {11.5, 10},        {11, 1}};
  std::vector<Point> outline;
  for (Point q : kHalf) outline.push_back(f.At(q.x, q.y));
  for (int i = static_cast<int>(std::size(kHalf)) - 1; i >= 0; --i) outline.push_back(f.At(-kHalf[i].x, kHalf[i].y));
  return Grow(Polygon(outline), 1.5 * f.s);
}

// A hand at the wrist, pointing along `degrees`; `thumbSide` is +1 when the
// thumb is on the hand's right as seen along its direction.
Shape HandShape(Point wrist, double degrees, Hand shape, double thumbSide, double bodyScale) {
  // Hands are drawn a little large, as in cartoons, so they read at 320x200.
  const double s = bodyScale * 1.5;
  auto at = [&](Point from, double d, double length) { return Toward(from, d, length * s); };
  const Point knuckles = at(wrist, degrees, 5.5);
  std::vector<Shape> parts{TaperedCapsule(wrist, knuckles, 2.4 * s, 3.1 * s)};
  const Point thumbRoot = at(wrist, degrees + 90 * thumbSide, 1.6);
  switch (shape) {
    case Hand::kOpen:
      // Three spread fingers and the thumb: enough to read as an open hand
      // when a finger is only a pixel or two wide.
      for (double spread : {-1.0, 0.0, 1.0}) {
        const Point root = at(knuckles, degrees + 90, 2.0 * spread);
        parts.push_back(TaperedCapsule(root, at(root, degrees + 20 * spread, 6.5), 1.0 * s, 0.8 * s));
      }
      parts.push_back(TaperedCapsule(thumbRoot, at(thumbRoot, degrees + 70 * thumbSide, 6), 1.2 * s, 0.9 * s));
      break;
    case Hand::kFlat:
      parts.push_back(TaperedCapsule(knuckles, at(knuckles, degrees, 6), 2.9 * s, 2.2 * s));
      parts.push_back(TaperedCapsule(thumbRoot, at(thumbRoot, degrees + 38 * thumbSide, 5.5), 1.3 * s, 1.0 * s));
      break;
    case Hand::kFist:
      parts.push_back(Circle(at(wrist, degrees, 5), 3.6 * s));
      parts.push_back(TaperedCapsule(thumbRoot, at(thumbRoot, degrees + 30 * thumbSide, 4.5), 1.3 * s, 1.1 * s));
      break;
    case Hand::kPoint:
      parts.push_back(Circle(at(wrist, degrees, 5), 3.4 * s));
      parts.push_back(TaperedCapsule(knuckles, at(knuckles, degrees, 8), 1.15 * s, 0.95 * s));
      parts.push_back(TaperedCapsule(thumbRoot, at(thumbRoot, degrees + 45 * thumbSide, 4.5), 1.3 * s, 1.1 * s));
      break;
  }
  return SmoothUnion(std::move(parts), 1.2 * s);
}

Shape ArmShape(Point shoulder, const Arm& arm, double thumbSide, double s) {
  auto at = [&](Point from, double d, double length) { return Toward(from, d, length * s); };
  const Point elbow = at(shoulder, arm.upper, kUpperArm);
  const Point wrist = at(elbow, arm.lower, kForearm);
  // The shoulder is a round cap, the upper arm thins to the elbow, the
  // forearm swells below the elbow and thins to the wrist.
  const Point biceps = at(shoulder, arm.upper, kUpperArm * 0.4);
  const Point swell = at(elbow, arm.lower, kForearm * 0.3);
  return SmoothUnion({Circle(shoulder, kShoulderRadius * s), TaperedCapsule(shoulder, biceps, 5.6 * s, 4.8 * s),
                      TaperedCapsule(biceps, elbow, 4.8 * s, 3.5 * s),
                      TaperedCapsule(elbow, swell, 3.5 * s, 4.2 * s), TaperedCapsule(swell, wrist, 4.2 * s, 2.6 * s),
                      HandShape(wrist, arm.hand, arm.shape, thumbSide, s)},
                     1.5 * s);
}

Shape LegShape(Point top, const Leg& leg, double s) {
  auto at = [&](Point from, double d, double length) { return Toward(from, d, length * s); };
  const Point knee = at(top, leg.upper, kThigh);
  const Point ankle = at(knee, leg.lower, kShin);
  const Point calf = at(knee, leg.lower, kShin * 0.32);
  const Point toe = at(ankle, leg.foot, 11);
  return SmoothUnion({TaperedCapsule(top, knee, 8.6 * s, 5.0 * s), Circle(knee, 5.1 * s),
                      TaperedCapsule(knee, calf, 5.0 * s, 5.8 * s), TaperedCapsule(calf, ankle, 5.8 * s, 3.0 * s),
                      Circle(at(ankle, leg.foot + 180, 1.5), 3.4 * s), TaperedCapsule(ankle, toe, 3.4 * s, 2.4 * s)},
                     1.5 * s);
}

Figure Build(const Pose& pose, Point hip, double s) {
  const Frame body{hip, pose.lean, s};
  auto at = [&](Point from, double degrees, double length) { return Toward(from, degrees, length * s); };
  Figure f;
  const Point neck = body.At(0, kTorso);
  f.headCentre = at(neck, 180 + pose.lean + pose.tilt, kNeck + kHeadRadius * 0.75);
  f.torso = SmoothUnion({Torso(body), TaperedCapsule(neck, f.headCentre, 4.2 * s, 4 * s)}, 2 * s);
  f.head = Ellipse(f.headCentre, kHeadRadius * s * 0.94, kHeadRadius * s);

  // A short flared skirt from the waist, its hem trailing the movement.
  const Point waistLeft = body.At(-10, 17), waistRight = body.At(10, 17);
  const Point hemLeft = body.At(-23, -12), hemRight = body.At(23, -12);
  const double swing = pose.swing * s;
  f.skirt = Grow(Polygon({waistLeft, waistRight, {hemRight.x + swing, hemRight.y}, {hemLeft.x + swing, hemLeft.y}}),
                 1.5 * s);
  for (double k : {-0.45, 0.0, 0.45}) {
    const Point top = body.At(k * 10, 12), bottom = body.At(k * 23, -10);
    f.pleats.push_back(Capsule(top, {bottom.x + swing, bottom.y}, 0.45));
  }

  // The ponytail leaves the back of the crown in the direction it flies and
  // bends back towards the ground at its tip.
  const double tieAngle = 180 + pose.lean + pose.tilt + (pose.hair - (pose.hair >= 0 ? 180 : -180)) * 0.5;
  const Point tie = at(f.headCentre, tieAngle, kHeadRadius * 0.95);
  const double droop = pose.hair > 0 ? -35 : 35;
  const Point bend = at(tie, pose.hair, 13);
  const Point tip = at(bend, pose.hair + droop, 14);
  f.hairStrand = {at(tie, pose.hair, 4), bend, at(bend, pose.hair + droop, 8)};
  f.hair = SmoothUnion({TaperedCapsule(tie, bend, 3.6 * s, 4.5 * s), TaperedCapsule(bend, tip, 4.5 * s, 1.2 * s),
                        Circle(tie, 3.2 * s)},
                       2 * s);

  f.leftShoulder = body.At(-kShoulderAcross, kTorso - kShoulderDown);
  f.rightShoulder = body.At(kShoulderAcross, kTorso - kShoulderDown);
  f.shoulderRadius = kShoulderRadius * s;
  f.leftArm = ArmShape(f.leftShoulder, pose.leftArm, 1, s);
  f.rightArm = ArmShape(f.rightShoulder, pose.rightArm, -1, s);
  // The leg that stands is drawn in front of the one that moves.
  const bool leftMoves = std::fabs(pose.leftLeg.upper) > std::fabs(pose.rightLeg.upper);
  const Shape left = LegShape(body.At(-kHipAcross, 2), pose.leftLeg, s);
  const Shape right = LegShape(body.At(kHipAcross, 2), pose.rightLeg, s);
  f.backLeg = leftMoves ? left : right;
  f.frontLeg = leftMoves ? right : left;
  return f;
}

double LowestFoot(const Pose& pose, double scale) {
  auto reach = [](const Leg& l) {
    const double a = l.upper * std::numbers::pi / 180, b = l.lower * std::numbers::pi / 180;
    return std::cos(a) * kThigh + std::cos(b) * kShin + 3.0;
  };
  return std::max(reach(pose.leftLeg), reach(pose.rightLeg)) * scale;
}

Shape Silhouette(const Figure& f) {
  return Union({f.backLeg, f.frontLeg, f.torso, f.skirt, f.hair, f.head, f.leftArm, f.rightArm});
}

// Each part is drawn back to front: its inside cleared, then its contour. An
// arm's contour stops where its root lies inside the torso, so the shoulder
// flows into the arm instead of showing as a ring on the chest.
void Draw(Picture& p, const Figure& f, double line) {
  auto contour = [&](const Shape* part) -> Shape {
    const Shape band = [part, line](Point q) { return std::fabs((*part)(q)) - line / 2; };
    if (part != &f.leftArm && part != &f.rightArm) return band;
    const Point shoulder = part == &f.leftArm ? f.leftShoulder : f.rightShoulder;
    return Subtract(band, Intersect(Grow(f.torso, -line / 2), Circle(shoulder, f.shoulderRadius + line)));
  };
  for (const Shape* part : {&f.hair, &f.backLeg, &f.frontLeg, &f.torso, &f.skirt, &f.head, &f.leftArm, &f.rightArm}) {
    Fill(p, *part, ink::kBlack);
    Fill(p, contour(part), ink::kLine);
    if (part == &f.hair) Fill(p, Stroke(f.hairStrand, line * 0.35), ink::kLine);
    if (part == &f.skirt)
      for (const Shape& pleat : f.pleats) Fill(p, Intersect(pleat, Grow(*part, -line)), ink::kLine);
  }
}

// A pomelo cut across: a solid rind, and the segments as a fine dot screen
// around an open core, so the slice reads as a lighter tone behind the
// dancer's solid lines.
void SliceBackdrop(Picture& p, Point c, double r, double line) {
  constexpr int kSegments = 11;
  Outline(p, Circle(c, r), ink::kLine, line * 2);
  Outline(p, Circle(c, r * 0.9), ink::kLine, line);
  std::vector<Shape> membranes{Circle(c, r * 0.12)};
  for (int s = 0; s < kSegments; ++s) {
    const double a = 2 * std::numbers::pi * s / kSegments + 0.3;
    membranes.push_back(Capsule(c, {c.x + std::cos(a) * r, c.y + std::sin(a) * r}, r * 0.03 + 1));
  }
  FillWith(p, Subtract(Circle(c, r * 0.82), Union(membranes)), [](int x, int y) {
    return (x % 2 == 0 && y % 2 == 0) ? ink::kLine : ink::kBlack;
  });
}

// Motion marks: three short concentric arcs behind what just moved.
struct Swoosh {
  bool shown;
  Point centre;
  double radius, from, to;
};

constexpr Swoosh kSwooshes[6] = {
    {true, {131, 22}, 12, -170, -110},  {true, {197, 24}, 12, 110, 170},  {false, {}, 0, 0, 0},
    {true, {96, 128}, 30, -110, -50}, {true, {160, 128}, 40, -125, -65}, {true, {160, 200}, 40, 150, 210},
};

void DrawSwoosh(Picture& p, const Swoosh& s) {
  if (!s.shown) return;
  const Point c = s.centre;
  for (int k = 0; k < 3; ++k) {
    const double r = s.radius + k * 6;
    const double shrink = k * 6;
    const Point a = Toward(c, s.from + shrink, 1), b = Toward(c, s.to - shrink, 1);
    Fill(p, Intersect(Intersect([=](Point q) { return std::fabs(std::hypot(q.x - c.x, q.y - c.y) - r) - 0.8; },
                                HalfPlane(c, {a.y - c.y, -(a.x - c.x)})),
                      HalfPlane(c, {-(b.y - c.y), b.x - c.x})),
         ink::kLine);
  }
}

// Eyes (open dots or closed arcs) and a smile, turned with the head.
void DrawFace(Picture& p, const Figure& f, const Pose& pose, double s, bool eyesClosed) {
  const double tilt = (pose.lean + pose.tilt) * std::numbers::pi / 180;
  auto onFace = [&](double right, double down) {
    return Point{f.headCentre.x + (right * std::cos(tilt) + down * std::sin(tilt)) * s,
                 f.headCentre.y + (-right * std::sin(tilt) + down * std::cos(tilt)) * s};
  };
  const double line = std::max(0.6 * s, 1.0);
  auto arc = [&](Point c, double rx, double ry) {
    const Shape ring = Ellipse(c, rx * s, ry * s);
    return Intersect([=](Point q) { return std::fabs(ring(q)) - line / 2; },
                     HalfPlane(c, {std::sin(tilt), std::cos(tilt)}));
  };
  for (double side : {-1.0, 1.0}) {
    if (eyesClosed)
      Fill(p, arc(onFace(side * 4.1, -0.5), 2.5, 1.8), ink::kLine);
    else
      Fill(p, Ellipse(onFace(side * 4, -1.5), 0.8 * s + 0.3, 1.2 * s + 0.3), ink::kLine);
  }
  Fill(p, arc(onFace(0, 4.2), 3.2, 2.3), ink::kLine);
}

// The pomelo of the ending, small and in line ink, cheering the dancer on
// from the side of the stage: the audience meets it before it speaks.
struct Fan {
  double leftArm, rightArm;  // angles as for the limbs
  double hop;                // pixels off the floor
};

constexpr Fan kFans[6] = {{-35, 160, 0}, {-140, 140, 0}, {-95, 95, 0},
                          {-150, 150, 5}, {-40, 170, 0}, {-165, 165, 7}};

void DrawFan(Picture& p, const Fan& fan, double floor) {
  constexpr double kRadius = 16;
  const Point body{281, floor - 13 - kRadius - fan.hop};
  for (double side : {-1.0, 1.0}) {
    const Point shoe{body.x + side * 7, floor - 2.5 - fan.hop};
    Fill(p, Capsule({body.x + side * 5, body.y + kRadius - 2}, {shoe.x - side * 1, shoe.y - 1}, 0.8), ink::kLine);
    Fill(p, Ellipse({shoe.x + side * 1.5, shoe.y}, 4.5, 2.5), ink::kLine);
    const double arm = side < 0 ? fan.leftArm : fan.rightArm;
    const Point root{body.x + side * (kRadius - 1), body.y + 2};
    const Point hand = Toward(root, arm, 11);
    Fill(p, Capsule(root, hand, 0.8), ink::kLine);
    Fill(p, Circle(hand, 2.3), ink::kLine);
  }
  Fill(p, Capsule({body.x + 1, body.y - kRadius + 1}, {body.x + 2, body.y - kRadius - 4}, 1.0), ink::kLine);
  // A leaf pointing up and right from the stem, as on the speaking pomelo.
  const Shape leaf =
      Intersect(Circle({body.x + 11, body.y - kRadius - 4.5}, 9), Circle({body.x + 3, body.y - kRadius - 12.5}, 9));
  Fill(p, leaf, ink::kBlack);
  Outline(p, leaf, ink::kLine, 1.2);
  Fill(p, Capsule({body.x + 3, body.y - kRadius - 3}, {body.x + 11, body.y - kRadius - 11}, 0.5), ink::kLine);
  Fill(p, Circle(body, kRadius), ink::kBlack);
  Outline(p, Circle(body, kRadius), ink::kLine, 1.6);
  Fill(p, Capsule({body.x - 11, body.y - 4}, {body.x - 7, body.y - 10}, 0.9), ink::kLine);  // the shine
  for (double side : {-1.0, 1.0}) Fill(p, Ellipse({body.x + side * 4.5, body.y - 3}, 1.4, 2.2), ink::kLine);
  const Shape smileRing = Ellipse({body.x, body.y + 2}, 5, 4);
  Fill(p, Intersect([=](Point q) { return std::fabs(smileRing(q)) - 0.6; }, Box(body.x - 7, body.y + 3, body.x + 7, body.y + 9)),
       ink::kLine);
}

}  // namespace

void DrawDancer(Picture& p, int frame) {
  const Pose& pose = kPoses[frame];
  constexpr double kFloor = 184, kScale = 0.84;
  SliceBackdrop(p, {160, 94}, 84, 1.0);
  Fill(p, Box(0, kFloor + 4, kWidth, kFloor + 5.5), ink::kLine);
  for (int k = 0; k < 12; ++k) Fill(p, Box(k * 28 + 6, kFloor + 11, k * 28 + 18, kFloor + 12), ink::kLine);
  const double shadowWidth = pose.lift > 0 ? 24 : 38;
  Fill(p, Box(160 - shadowWidth, kFloor + 7.5, 160 + shadowWidth, kFloor + 8.5), ink::kLine);

  DrawFan(p, kFans[frame], kFloor + 4);

  const Figure f = Build(pose, {160, kFloor - LowestFoot(pose, kScale) - pose.lift}, kScale);
  DrawSwoosh(p, kSwooshes[frame]);
  Fill(p, Grow(Silhouette(f), 3.5), ink::kBlack);
  Draw(p, f, 1.7);
  DrawFace(p, f, pose, kScale, false);
}

void DrawDancerCloseUp(Picture& p) {
  // The leap from the waist up: arms thrown up, eyes closed, smiling.
  constexpr Pose kPose{0, -8, 160, 0, {-148, -158, -165, Hand::kOpen}, {146, 156, 165, Hand::kOpen},
                       {0, 0, 0}, {0, 0, 0}, 0};
  constexpr double kScale = 2.2;
  const Point hip{160, 300};
  // The slice is centred on the chest, so the raised arms run along its
  // membranes and cross its rind square on.
  SliceBackdrop(p, {160, 200}, 150, 1.3);
  const Figure f = Build(kPose, hip, kScale);
  Fill(p, Grow(Silhouette(f), 6), ink::kBlack);
  Draw(p, f, 3.0);

  DrawFace(p, f, kPose, kScale, true);
}

}  // namespace art
