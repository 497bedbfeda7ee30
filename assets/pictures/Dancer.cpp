// The dancer: a jointed figure drawn as clean contour lines, posed by angles.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "assets/pictures/Inks.h"
#include "assets/pictures/Pictures.h"

namespace art {
namespace {

// Angles in degrees: 0 points straight down, 90 to the right, 180 up.
struct Limb {
  double upper, lower;
};

struct Pose {
  double lean;   // torso, 0 = upright
  double tilt;   // head against the torso
  double hair;   // direction the ponytail flies
  double swing;  // skirt hem, pixels to the right
  Limb leftArm, rightArm, leftLeg, rightLeg;
  double lift;   // height of the lowest foot above the floor
};

// Frames 14..19: sway left, sway right, plié, kick left, kick right, leap.
// The hair and the skirt always trail the last movement.
constexpr Pose kPoses[6] = {
    {-10, -8, 120, 7, {-150, -178}, {55, -30}, {-10, -6}, {16, 4}, 0},
    {10, 8, -120, -7, {-55, 30}, {150, 178}, {-16, -4}, {10, 6}, 0},
    {0, 0, 100, 0, {-98, -70}, {98, 70}, {-50, 12}, {50, -12}, 0},
    {14, 10, 70, 9, {-112, -150}, {125, 168}, {-80, -94}, {6, 2}, 0},
    {-14, -10, -70, -9, {-125, -168}, {112, 150}, {-6, -2}, {80, 94}, 0},
    {0, 0, 30, 0, {-140, -150}, {140, 150}, {-34, -20}, {34, 20}, 16},
};

constexpr double kTorso = 56, kNeck = 10, kHeadRadius = 12;
constexpr double kUpperArm = 31, kForearm = 29, kThigh = 42, kShin = 42;

Point Toward(Point from, double degrees, double length) {
  const double a = degrees * std::numbers::pi / 180;
  return {from.x + std::sin(a) * length, from.y + std::cos(a) * length};
}

struct Figure {
  Shape leftLeg, rightLeg, torso, skirt, hair, head, leftArm, rightArm;
  Point leftHand, rightHand;
  std::vector<Point> hairStrand;
};

Figure Build(const Pose& pose, Point hip, double s) {
  auto at = [&](Point from, double degrees, double length) { return Toward(from, degrees, length * s); };
  const Point neck = at(hip, 180 + pose.lean, kTorso);
  const Point headCentre = at(neck, 180 + pose.lean + pose.tilt, kNeck + kHeadRadius * 0.8);
  const double side = (pose.lean + 90) * std::numbers::pi / 180;
  auto across = [&](Point p, double d) { return Point{p.x + std::sin(side) * d * s, p.y + std::cos(side) * d * s}; };
  const Point chest = at(hip, 180 + pose.lean, kTorso * 0.78);
  const Point waist = at(hip, 180 + pose.lean, kTorso * 0.35);

  Figure f;
  f.torso = Union({Grow(Polygon({across(neck, -13), across(neck, 13), across(chest, 14), across(waist, 8),
                                 across(hip, 11), across(hip, -11), across(waist, -8), across(chest, -14)}),
                        3 * s),
                   TaperedCapsule(neck, headCentre, 4.5 * s, 4 * s)});
  // A short flared skirt from the waist, its hem trailing the movement.
  const Point hem = at(hip, pose.lean + pose.swing * 0.6, 14);
  f.skirt = Grow(Polygon({across(waist, -9), across(waist, 9), {across(hem, 21).x + pose.swing * s, across(hem, 21).y},
                          {across(hem, -21).x + pose.swing * s, across(hem, -21).y}}),
                 1.5 * s);
  // The ponytail leaves the crown in the direction it flies and bends back
  // towards the ground at its tip.
  const double tieAngle = 180 + pose.lean + pose.tilt + (pose.hair - (pose.hair >= 0 ? 180 : -180)) * 0.5;
  const Point tie = at(headCentre, tieAngle, kHeadRadius * 0.95);
  const Point bend = at(tie, pose.hair, 13);
  const Point tip = at(bend, pose.hair + (pose.hair > 0 ? -35 : 35), 14);
  f.hairStrand = {at(tie, pose.hair, 4), bend, at(bend, pose.hair + (pose.hair > 0 ? -35 : 35), 8)};
  f.hair = Union({TaperedCapsule(tie, bend, 4 * s, 4.5 * s), TaperedCapsule(bend, tip, 4.5 * s, 1.5 * s),
                  Circle(tie, 3.5 * s)});
  f.head = Circle(headCentre, kHeadRadius * s);

  auto arm = [&](Point shoulder, Limb limb, Point& hand) {
    const Point elbow = at(shoulder, limb.upper, kUpperArm);
    hand = at(elbow, limb.lower, kForearm);
    return Union({TaperedCapsule(shoulder, elbow, 5.5 * s, 4 * s), TaperedCapsule(elbow, hand, 4 * s, 3 * s),
                  Circle(at(elbow, limb.lower, kForearm + 2), 4.2 * s)});
  };
  auto leg = [&](Point top, Limb limb, double outward) {
    const Point knee = at(top, limb.upper, kThigh);
    const Point ankle = at(knee, limb.lower, kShin);
    const Point toe = at(ankle, limb.lower - outward * 75, 11);
    return Union({TaperedCapsule(top, knee, 8 * s, 5.5 * s), TaperedCapsule(knee, ankle, 5.5 * s, 3.2 * s),
                  TaperedCapsule(ankle, toe, 3.5 * s, 2.5 * s)});
  };
  f.leftArm = arm(across(neck, -13), pose.leftArm, f.leftHand);
  f.rightArm = arm(across(neck, 13), pose.rightArm, f.rightHand);
  f.leftLeg = leg(across(hip, -6), pose.leftLeg, -1);
  f.rightLeg = leg(across(hip, 6), pose.rightLeg, 1);
  return f;
}

double LowestFoot(const Pose& pose, double scale) {
  auto reach = [](Limb l) {
    const double a = l.upper * std::numbers::pi / 180, b = l.lower * std::numbers::pi / 180;
    return std::cos(a) * kThigh + std::cos(b) * kShin + 3.5;
  };
  return std::max(reach(pose.leftLeg), reach(pose.rightLeg)) * scale;
}

// Each part is drawn back to front: its inside cleared, then its contour.
void Draw(Picture& p, const Figure& f, double line) {
  for (const Shape* part : {&f.leftLeg, &f.rightLeg, &f.torso, &f.skirt, &f.hair, &f.head, &f.leftArm, &f.rightArm}) {
    Fill(p, *part, ink::kBlack);
    Outline(p, *part, ink::kLine, line);
    if (part == &f.hair) Fill(p, Stroke(f.hairStrand, line * 0.35), ink::kLine);
  }
}

// Motion marks: three short concentric arcs behind what just moved, centred
// on a hand or on a fixed point; angles as for the limbs.
enum class Mark { kNone, kLeftHand, kRightHand, kFixed };
struct Swoosh {
  Mark around;
  Point centre;
  double radius, from, to;
};

constexpr Swoosh kSwooshes[6] = {
    {Mark::kLeftHand, {}, 12, 40, 120},          {Mark::kRightHand, {}, 12, -120, -40},
    {Mark::kNone, {}, 0, 0, 0},                  {Mark::kFixed, {96, 128}, 30, -110, -50},
    {Mark::kFixed, {224, 128}, 30, 50, 110},     {Mark::kFixed, {160, 200}, 40, 150, 210},
};

void DrawSwoosh(Picture& p, const Swoosh& s, const Figure& f) {
  if (s.around == Mark::kNone) return;
  const Point c = s.around == Mark::kLeftHand ? f.leftHand : s.around == Mark::kRightHand ? f.rightHand : s.centre;
  for (int k = 0; k < 3; ++k) {
    const double r = s.radius + k * 6;
    const double shrink = k * 6;
    auto ray = [&](double degrees) { return Toward(c, degrees, 1); };
    const Point a = ray(s.from + shrink), b = ray(s.to - shrink);
    Fill(p, Intersect(Intersect([=](Point q) { return std::fabs(std::hypot(q.x - c.x, q.y - c.y) - r) - 0.8; },
                                HalfPlane(c, {a.y - c.y, -(a.x - c.x)})),
                      HalfPlane(c, {-(b.y - c.y), b.x - c.x})),
         ink::kLine);
  }
}

Shape Silhouette(const Figure& f) {
  return Union({f.leftLeg, f.rightLeg, f.torso, f.skirt, f.hair, f.head, f.leftArm, f.rightArm});
}

}  // namespace

void DrawDancer(Picture& p, int frame) {
  const Pose& pose = kPoses[frame];
  constexpr double kFloor = 184, kScale = 0.82;
  // The stage: a spotlight ring the figure stands in front of, and the floor.
  Outline(p, Circle({160, 96}, 82), ink::kLine, 1.2);
  Fill(p, Box(0, kFloor + 4, kWidth, kFloor + 5.5), ink::kLine);
  for (int k = 0; k < 12; ++k) Fill(p, Box(k * 28 + 6, kFloor + 11, k * 28 + 18, kFloor + 12), ink::kLine);
  const double shadowWidth = pose.lift > 0 ? 24 : 38;
  Fill(p, Box(160 - shadowWidth, kFloor + 7.5, 160 + shadowWidth, kFloor + 8.5), ink::kLine);

  const Figure f = Build(pose, {160, kFloor - LowestFoot(pose, kScale) - pose.lift}, kScale);
  DrawSwoosh(p, kSwooshes[frame], f);
  Fill(p, Grow(Silhouette(f), 3.5), ink::kBlack);
  Draw(p, f, 2.0);
}

void DrawDancerCloseUp(Picture& p) {
  // The leap from below the shoulders: arms thrown up, eyes closed, smiling.
  constexpr Pose kPose{0, -8, 60, 0, {-142, -150}, {142, 152}, {0, 0}, {0, 0}, 0};
  constexpr double kScale = 2.2;
  const Point hip{160, 304};
  Outline(p, Circle({160, 124}, 80), ink::kLine, 1.5);
  Outline(p, Circle({160, 124}, 92), ink::kLine, 1.0);
  const Figure f = Build(kPose, hip, kScale);
  Fill(p, Grow(Silhouette(f), 6), ink::kBlack);
  Draw(p, f, 3.2);

  const Point neck = Toward(hip, 180 + kPose.lean, kTorso * kScale);
  const Point face = Toward(neck, 180 + kPose.lean + kPose.tilt, (kNeck + kHeadRadius * 0.8) * kScale);
  const double tilt = (kPose.lean + kPose.tilt) * std::numbers::pi / 180;
  auto onFace = [&](double right, double down) {
    return Point{face.x + right * std::cos(tilt) + down * std::sin(tilt), face.y - right * std::sin(tilt) + down * std::cos(tilt)};
  };
  auto arc = [&](Point c, double rx, double ry) {
    const Shape ring = Ellipse(c, rx, ry);
    return Intersect([=](Point q) { return std::fabs(ring(q)) - 1.3; }, HalfPlane(c, {std::sin(tilt), std::cos(tilt)}));
  };
  Fill(p, arc(onFace(-10, -1), 6, 4), ink::kLine);
  Fill(p, arc(onFace(10, -1), 6, 4), ink::kLine);
  Fill(p, arc(onFace(0, 11), 7, 5), ink::kLine);
}

}  // namespace art
