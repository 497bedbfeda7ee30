// Everything that is mostly lettering: the hidden card, the captions, the big
// letter, the group logo and the three title cards.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "assets/font/StrokeFont.h"
#include "assets/pictures/Inks.h"
#include "assets/pictures/Pictures.h"

namespace art {
namespace {

// Card 1 is the refrain between the phrases; the others read, in cue order,
// "PEEL IT OPEN / FEEL THE BEAT / CATCH SOME SUN".
constexpr std::string_view kCaptionWords[11] = {"", "ZEST!", "PEEL", "IT", "OPEN", "FEEL",
                                                "THE", "BEAT", "CATCH", "SOME", "SUN"};

// Where a caption word sits: each phrase steps left, centre, right.
enum class Align { kLeft, kCentre, kRight };
constexpr Align kCaptionAlign[11] = {Align::kCentre, Align::kCentre, Align::kLeft,   Align::kCentre,
                                     Align::kRight,  Align::kLeft,   Align::kCentre, Align::kRight,
                                     Align::kLeft,   Align::kCentre, Align::kRight};

void CornerMarks(Picture& p, std::uint8_t inkIndex, double inset, double length, double weight) {
  const double l = inset, r = kWidth - inset, t = inset, b = kHeight - inset;
  for (auto [x, y, dx, dy] : {std::array{l, t, 1.0, 1.0}, {r, t, -1.0, 1.0}, {l, b, 1.0, -1.0}, {r, b, -1.0, -1.0}})
    Fill(p, Stroke({{x + dx * length, y}, {x, y}, {x, y + dy * length}}, weight), inkIndex);
}

void DrawRefrain(Picture& p) {
  // The refrain is the loud one: a solid slab with the word cut out of it.
  const TextStyle style{62, 9, 4, 0.18};
  const Shape slab = Polygon({{18, 34}, {312, 24}, {302, 176}, {8, 168}});
  Fill(p, Subtract(slab, TextCentred(kCaptionWords[1], 160, 59, style)), ink::kCaption);
  Fill(p, Box(8, 186, 312, 189), ink::kCaption);
  Fill(p, Box(8, 11, 312, 14), ink::kCaption);
}

}  // namespace

void DrawCaption(Picture& p, int index) {
  if (index == 1) return DrawRefrain(p);
  const std::string_view word = kCaptionWords[index];
  constexpr double kMargin = 28;
  constexpr TextStyle kRegular{54, 8, 5, 0.15};
  auto widthIn = [&](const TextStyle& s) { return TextWidth(word, s) + s.slant * s.capHeight; };
  // A word too wide to step aside with a margin on both sides stays centred,
  // set just small enough to keep most of a margin.
  const bool fitsAside = widthIn(kRegular) + 3 * kMargin <= kWidth;
  const double shrink = std::min(1.0, (kWidth - 2 * (kMargin - 4)) / widthIn(kRegular));
  const TextStyle style{kRegular.capHeight * shrink, kRegular.weight * shrink, kRegular.tracking * shrink,
                        kRegular.slant};
  const double width = widthIn(style);
  double left = (kWidth - width) / 2;
  if (fitsAside && kCaptionAlign[index] == Align::kLeft) left = kMargin;
  if (fitsAside && kCaptionAlign[index] == Align::kRight) left = kWidth - kMargin - width;
  const double top = 96 - (style.capHeight + 2 * style.weight) / 2;
  Fill(p, Text(word, {left, top}, style), ink::kCaption);
  // Under the word, three beats: as many filled as words of the phrase so far.
  const int beat = (index - 2) % 3;
  const double base = top + style.capHeight + 2 * style.weight + 18;
  for (int k = 0; k < 3; ++k) {
    const Shape mark = Box(left + k * 26, base, left + k * 26 + 18, base + 8);
    if (k <= beat)
      Fill(p, mark, ink::kCaption);
    else
      Outline(p, Box(left + k * 26 + 1, base + 1, left + k * 26 + 17, base + 7), ink::kCaption, 2);
  }
  // A rule from the edge the phrase is heading for.
  const double ruleY = top - 20;
  if (beat == 0) Fill(p, Box(left, ruleY, kWidth, ruleY + 3), ink::kCaption);
  if (beat == 1) Fill(p, Box(left - 40, ruleY, left + width + 40, ruleY + 3), ink::kCaption);
  if (beat == 2) Fill(p, Box(0, ruleY, left + width, ruleY + 3), ink::kCaption);
}

void DrawBigLetter(Picture& p) {
  // A P for Pomelira that fills the frame, cut by sunset slits.
  const Shape outer = Polygon({{62, 2}, {216, 2}, {270, 46}, {270, 106}, {216, 150}, {136, 150},
                               {136, 198}, {62, 198}});
  const Shape counter = Polygon({{136, 52}, {190, 52}, {202, 64}, {202, 88}, {190, 100}, {136, 100}});
  std::vector<Shape> slits;
  for (int k = 0; k < 6; ++k) {
    const double y = 156 + k * 7, h = 1 + k * 0.7;
    slits.push_back(Box(0, y, kWidth, y + h));
  }
  Fill(p, Subtract(Subtract(outer, counter), Union(slits)), ink::kCaption);
  Fill(p, Box(8, 194, 50, 196), ink::kCaption);
  Fill(p, Box(148, 194, 312, 196), ink::kCaption);
}

void DrawHiddenCard(Picture& p) {
  const TextStyle head{16, 2.2, 2, 0.15};
  const TextStyle body{9, 1.1, 1.5};
  Fill(p, TextCentred("OH, HELLO THERE!", 160, 34, head), ink::kLine);
  // Read on a desktop and on a touch screen alike: the page's bar has Quit.
  constexpr std::string_view kLines[] = {"YOU FOUND THE PICTURE THAT HIDES",
                                         "BEHIND TWO BUTTONS OR TWO FINGERS.",
                                         "NO PRIZE, JUST OUR THANKS FOR",
                                         "BEING CURIOUS. THE MUSIC PLAYS ON:",
                                         "ESCAPE ENDS IT, OR TAP AND QUIT."};
  double y = 74;
  for (std::string_view line : kLines) {
    Fill(p, TextCentred(line, 160, y, body), ink::kLine);
    y += 17;
  }
  Fill(p, TextCentred("- bLIX -", 160, 166, {9, 1.4, 3}), ink::kAccent);
  Fill(p, Box(110, 60, 210, 62), ink::kAccent);
  CornerMarks(p, ink::kAccent, 10, 22, 1.2);
}

void DrawGroupLogo(Picture& p) {
  const TextStyle style{78, 11, 11, 0.2};
  const double width = TextWidth("bLIX", style);
  const double top = 44;
  const Shape letters = Text("bLIX", {(kWidth - width) / 2 - 8, top}, style);
  std::vector<Shape> depth;
  for (int k = 1; k <= 9; ++k) depth.push_back(Moved(letters, k * 0.9, k * 0.7));
  Fill(p, Grow(Union(depth), 2), ink::kLogoDepth);
  Fill(p, Grow(letters, 2.5), ink::kLogoEdge);
  // Chrome: bright sky fading down to a sharp dark horizon, warm ground below.
  const double horizon = top + 11 + 39;
  FillWith(p, letters, [&](int, int y) {
    if (y < horizon) {
      const int band = static_cast<int>((y - top) / (horizon - top) * 3.2);
      return ink::kChrome[band < 0 ? 0 : band > 2 ? 3 : band];
    }
    if (y < horizon + 4) return ink::kChrome[3];
    return y < horizon + 22 ? ink::kChrome[4] : ink::kChrome[5];
  });
  // Thin edge lines under the logo carry the eye across the frame.
  Fill(p, Box(20, 172, 300, 173.5), ink::kLogoEdge);
  Fill(p, Box(40, 178, 280, 179), ink::kChrome[2]);
  Fill(p, Box(60, 183, 260, 184), ink::kLogoDepth);
}

void DrawAnnouncement(Picture& p) {
  // A pomelo slice as an icon: solid segments parted by black membranes that
  // stop short of the hub, so the centre stays open instead of clotting.
  const Point c{160, 70};
  constexpr int kSegments = 11;
  Outline(p, Circle(c, 26), ink::kTitle, 2.5);
  std::vector<Shape> membranes{Circle(c, 6.5)};
  for (int s = 0; s < kSegments; ++s) {
    const double a = 2 * std::numbers::pi * s / kSegments + 0.3;
    membranes.push_back(Capsule(c, {c.x + std::cos(a) * 30, c.y + std::sin(a) * 30}, 0.9));
  }
  Fill(p, Subtract(Circle(c, 20), Union(membranes)), ink::kTitle);
  Fill(p, TextCentred("PRESENTS", 160, 116, {22, 2.6, 9}), ink::kTitle);
  Fill(p, Box(60, 152, 260, 153.5), ink::kTitle);
}

void DrawTitleLogo(Picture& p) {
  // A striped sun sinking behind the name.
  const Point sunCentre{160, 112};
  std::vector<Shape> slits;
  for (int k = 0; k < 8; ++k) {
    const double y = 100 + k * 9.5, h = 1 + k * 0.8;
    slits.push_back(Box(0, y, kWidth, y + h));
  }
  const Shape sun = Intersect(Subtract(Circle(sunCentre, 84), Union(slits)), Box(0, 0, kWidth, 176));
  FillWith(p, sun, [](int, int y) { return y < 70 ? ink::kTitleHigh : y < 118 ? ink::kFleshLight : ink::kTitleLow; });
  Fill(p, Box(0, 178, kWidth, 180), ink::kTitle);
  Fill(p, Box(30, 186, 290, 187), ink::kTitle);

  // The letters stay in the inks the sun does not use, so no letter sinks
  // into it, and keep clear margins at the sides.
  const TextStyle style{33, 4.8, 2.5, 0.2};
  const double width = TextWidth("POMELIRA", style);
  const Shape name = Text("POMELIRA", {(kWidth - width - style.slant * style.capHeight) / 2, 66}, style);
  // A black gap, a pale rim, a black gap: the rim keeps the letters off the sun.
  Fill(p, Grow(name, 5), ink::kBlack);
  Fill(p, Grow(name, 3.5), ink::kTitleEdge);
  Fill(p, Grow(name, 1.5), ink::kBlack);
  Fill(p, name, ink::kTitle);
}

void DrawSubtitle(Picture& p) {
  DrawPomeloSlice(p, {78, 100}, 56, ink::kRind, ink::kPith, ink::kFlesh, ink::kFleshLight);
  const TextStyle big{20, 2.8, 3, 0.15};
  Fill(p, Text("A ZESTY", {150, 62}, big), ink::kTitle);
  Fill(p, Text("LITTLE DEMO", {150, 92}, {12, 1.8, 2, 0.15}), ink::kTitle);
  Fill(p, Box(150, 116, 290, 117.5), ink::kRind);
  Fill(p, Text("BY bLIX", {150, 126}, {12, 1.8, 2, 0.15}), ink::kFleshLight);
}

}  // namespace art
