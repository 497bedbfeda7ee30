// The dancer: a jointed figure drawn as clean contour lines, posed by angles.
#include <cmath>
#include <numbers>

#include "assets/pictures/Inks.h"
#include "assets/pictures/Pictures.h"

namespace art {
namespace {

// Angles in degrees: 0 points straight down, 90 to the right, 180 up.
struct Limb {
  double upper, lower;
};

struct Pose {
  double lean;  // torso, 0 = upright
  Limb leftArm, rightArm, leftLeg, rightLeg;
  double lift;  // height of the lowest foot above the floor
};

// Frames 14..19: sway left, sway right, crouch, kick left, kick right, leap.
constexpr Pose kPoses[6] = {
    {-10, {-145, -178}, {55, -30}, {-10, -6}, {16, 4}, 0},
    {10, {-55, 30}, {145, 178}, {-16, -4}, {10, 6}, 0},
    {0, {-100, -70}, {100, 70}, {-48, 12}, {48, -12}, 0},
    {14, {-115, -150}, {125, 165}, {-78, -92}, {6, 2}, 0},
    {-14, {-125, -165}, {115, 150}, {-6, -2}, {78, 92}, 0},
    {0, {-140, -150}, {140, 150}, {-32, -20}, {32, 20}, 22},
};

constexpr double kTorso = 58, kNeck = 16, kHeadRadius = 13;
constexpr double kUpperArm = 32, kForearm = 30, kThigh = 42, kShin = 42;

Point Toward(Point from, double degrees, double length) {
  const double a = degrees * std::numbers::pi / 180;
  return {from.x + std::sin(a) * length, from.y + std::cos(a) * length};
}

struct Figure {
  Shape head, torso, leftArm, rightArm, leftLeg, rightLeg;
};

// Builds the figure with its hips at the origin, at the given scale.
Figure Build(const Pose& pose, Point hip, double scale) {
  auto at = [&](Point from, double degrees, double length) { return Toward(from, degrees, length * scale); };
  const double s = scale;
  const Point neck = at(hip, 180 + pose.lean, kTorso);
  const Point headCentre = at(neck, 180 + pose.lean * 1.4, kNeck + kHeadRadius * 0.7);
  const double side = (pose.lean + 90) * std::numbers::pi / 180;
  const Point across{std::sin(side), std::cos(side)};
  auto offset = [&](Point p, double d) { return Point{p.x + across.x * d * s, p.y + across.y * d * s}; };
  const Point leftShoulder = offset(neck, -15), rightShoulder = offset(neck, 15);
  const Point waist = at(hip, 180 + pose.lean, 22);

  Figure f;
  f.head = Union({Circle(headCentre, kHeadRadius * s), Capsule(neck, headCentre, 4.5 * s)});
  f.torso = Grow(Polygon({offset(neck, -15), offset(neck, 15), offset(waist, 9), offset(hip, 12), offset(hip, -12),
                          offset(waist, -9)}),
                 4 * s);
  auto arm = [&](Point shoulder, Limb limb) {
    const Point elbow = at(shoulder, limb.upper, kUpperArm);
    const Point hand = at(elbow, limb.lower, kForearm);
    return Union({Capsule(shoulder, elbow, 5.5 * s), Capsule(elbow, hand, 4.5 * s), Circle(hand, 5.5 * s)});
  };
  auto leg = [&](Point top, Limb limb, double outward) {
    const Point knee = at(top, limb.upper, kThigh);
    const Point ankle = at(knee, limb.lower, kShin);
    const Point toe = at(ankle, limb.lower - outward * 80, 12);
    return Union({Capsule(top, knee, 7.5 * s), Capsule(knee, ankle, 5.5 * s), Capsule(ankle, toe, 4 * s)});
  };
  f.leftArm = arm(leftShoulder, pose.leftArm);
  f.rightArm = arm(rightShoulder, pose.rightArm);
  f.leftLeg = leg(offset(hip, -7), pose.leftLeg, -1);
  f.rightLeg = leg(offset(hip, 7), pose.rightLeg, 1);
  return f;
}

double LowestFoot(const Pose& pose, double scale) {
  // Vertical reach of each leg below the hip, toes included.
  auto reach = [](Limb l) {
    const double a = l.upper * std::numbers::pi / 180, b = l.lower * std::numbers::pi / 180;
    return std::cos(a) * kThigh + std::cos(b) * kShin + 4;
  };
  return std::max(reach(pose.leftLeg), reach(pose.rightLeg)) * scale;
}

// Each part is drawn back to front: its inside cleared, then its contour.
void Draw(Picture& p, const Figure& f, double line) {
  for (const Shape* part : {&f.leftLeg, &f.rightLeg, &f.torso, &f.head, &f.leftArm, &f.rightArm}) {
    Fill(p, *part, ink::kBlack);
    Outline(p, *part, ink::kLine, line);
  }
}

}  // namespace

void DrawDancer(Picture& p, int frame) {
  const Pose& pose = kPoses[frame];
  constexpr double kFloor = 184;
  // The stage: a floor line and a spotlight ring the figure stands in front of.
  Outline(p, Circle({160, 96}, 82), ink::kLine, 1.2);
  Fill(p, Box(0, kFloor + 4, kWidth, kFloor + 5.5), ink::kLine);
  for (int k = 0; k < 12; ++k) Fill(p, Box(k * 28 + 6, kFloor + 11, k * 28 + 18, kFloor + 12), ink::kLine);
  const double shadowWidth = pose.lift > 0 ? 26 : 40;
  Fill(p, Box(160 - shadowWidth, kFloor + 7.5, 160 + shadowWidth, kFloor + 8.5), ink::kLine);

  constexpr double kScale = 0.8;
  const Point hip{160, kFloor - LowestFoot(pose, kScale) - pose.lift};
  Figure f = Build(pose, hip, kScale);
  Fill(p, Grow(Union({f.head, f.torso, f.leftArm, f.rightArm, f.leftLeg, f.rightLeg}), 4), ink::kBlack);
  Draw(p, f, 2.0);
}

void DrawDancerCloseUp(Picture& p) {
  // The leap, three times as large, framed on the head and a raised arm.
  const Pose& pose = kPoses[5];
  Outline(p, Circle({196, 56}, 120), ink::kLine, 1.5);
  Outline(p, Circle({196, 56}, 132), ink::kLine, 1.0);
  Figure f = Build(pose, {172, 330}, 3.0);
  Fill(p, Grow(Union({f.head, f.torso, f.leftArm, f.rightArm}), 7), ink::kBlack);
  Draw(p, f, 4.0);
}

}  // namespace art
