#include "assets/palettes/Palettes.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <tuple>
#include <vector>

#include "assets/pictures/Inks.h"

namespace art {
namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

struct Entry {
  int index;
  Rgb colour;
};

// Colours the main pictures are drawn with (components 0..63).
constexpr Entry kMainRoles[] = {
    {ink::kTitle, {50, 60, 18}},     {ink::kCaption, {63, 34, 42}},  {ink::kLine, {56, 62, 54}},
    {ink::kTitleEdge, {63, 62, 52}}, {ink::kRind, {30, 50, 10}},     {ink::kAccent, {63, 42, 12}},
    {ink::kSpeech, {8, 10, 28}},     {ink::kMurmur, {26, 28, 42}},   {ink::kBlush, {63, 28, 36}},
    {ink::kFlesh, {58, 14, 22}},     {ink::kPith, {63, 60, 50}},     {ink::kFleshLight, {63, 42, 44}},
};

// Chrome for the group logo: sky above a dark horizon, warm ground below.
constexpr Entry kLogoRoles[] = {
    {ink::kChrome[0], {58, 62, 63}}, {ink::kChrome[1], {36, 50, 63}}, {ink::kChrome[2], {18, 28, 54}},
    {ink::kChrome[3], {8, 8, 26}},   {ink::kChrome[4], {63, 30, 36}}, {ink::kChrome[5], {63, 54, 34}},
    {ink::kLogoDepth, {22, 6, 30}},
};

// Entries 34..255: piecewise linear ramps between these key colours; a key
// that starts a new ramp is preceded by the end of the previous one.
constexpr Entry kRampKeys[] = {
    {34, {6, 20, 8}},     {ink::kLeaf, {14, 40, 14}}, {44, {42, 62, 34}},                              // leaf
    {ink::kTitleLow, {63, 22, 30}}, {70, {18, 2, 8}},                                                  // red
    {71, {2, 3, 12}},     {110, {38, 50, 63}},                                                         // blue
    {111, {10, 3, 18}},   {140, {60, 42, 63}},                                                         // violet
    {141, {16, 20, 2}},   {ink::kSkinShade, {40, 48, 8}}, {ink::kSkin, {58, 62, 22}}, {190, {63, 63, 52}},  // rind
    {191, {14, 5, 4}},    {ink::kTitleHigh, {63, 54, 46}},                                             // peach
    {233, {5, 5, 7}},     {254, {61, 61, 61}},                                                         // grey
    {255, {63, 63, 63}},
};

void Set(Palette& p, int i, Rgb c) {
  p[i * 3] = static_cast<std::uint8_t>(c.r);
  p[i * 3 + 1] = static_cast<std::uint8_t>(c.g);
  p[i * 3 + 2] = static_cast<std::uint8_t>(c.b);
}

Rgb Get(const Palette& p, int i) { return {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]}; }

bool Contains(const Palette& p, Rgb c) {
  for (int i = 0; i < 256; ++i)
    if (Get(p, i) == c) return true;
  return false;
}

void FillRamps(Palette& p) {
  for (std::size_t k = 0; k + 1 < std::size(kRampKeys); ++k) {
    const Entry a = kRampKeys[k], b = kRampKeys[k + 1];
    Set(p, a.index, a.colour);
    const int span = b.index - a.index;
    if (span <= 1) continue;
    for (int i = 1; i < span; ++i) {
      auto mix = [&](int from, int to) { return (from * (span - i) + to * i + span / 2) / span; };
      Set(p, a.index + i, {mix(a.colour.r, b.colour.r), mix(a.colour.g, b.colour.g), mix(a.colour.b, b.colour.b)});
    }
  }
  Set(p, 255, kRampKeys[std::size(kRampKeys) - 1].colour);
}

// Gives the spare entries colours so that the palette ends with exactly
// `target` distinct colours: first all of them copy grey-ramp entries, then
// as many as needed become fresh colours from a dim slate ramp. `other`, when
// given, is a palette each spare entry must differ from at the same index.
void FillSpares(Palette& p, const std::vector<int>& spares, int target, const Palette* other) {
  constexpr int kGreyFirst = 233, kGreyCount = 22;
  int grey = 0;
  for (int i : spares) {
    while (other && Get(p, kGreyFirst + grey % kGreyCount) == Get(*other, i)) ++grey;
    Set(p, i, Get(p, kGreyFirst + grey++ % kGreyCount));
  }
  int step = 0;
  for (int i : spares) {
    if (DistinctColours(p) >= target) break;
    Rgb fresh;
    do {
      fresh = {10 + step % 40, 12 + step % 40, 20 + step % 40};
      ++step;
    } while (Contains(p, fresh) || (other && Get(*other, i) == fresh));
    Set(p, i, fresh);
  }
  if (DistinctColours(p) != target) std::abort();  // content error: roles and ramps clash
}

std::vector<int> Unclaimed(const Entry* roles, std::size_t count, std::initializer_list<int> kept) {
  std::vector<int> spares;
  for (int i = 1; i <= 33; ++i) {
    const bool claimed = std::any_of(roles, roles + count, [i](const Entry& e) { return e.index == i; }) ||
                         std::find(kept.begin(), kept.end(), i) != kept.end();
    if (!claimed) spares.push_back(i);
  }
  return spares;
}

}  // namespace

int DistinctColours(const Palette& palette) {
  std::set<std::tuple<int, int, int>> seen;
  for (int i = 0; i < 256; ++i) seen.insert({palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]});
  return static_cast<int>(seen.size());
}

Palette BuildMainPalette() {
  Palette p{};
  FillRamps(p);
  for (const Entry& e : kMainRoles) Set(p, e.index, e.colour);
  FillSpares(p, Unclaimed(kMainRoles, std::size(kMainRoles), {}), 245, nullptr);
  return p;
}

// Shares entry 0 and 34..255 with the main palette, and of 1..33 only the
// rim colour and the last two entries, so a fade between them stays calm.
Palette BuildLogoPalette() {
  const Palette main = BuildMainPalette();
  Palette p = main;
  for (const Entry& e : kLogoRoles) Set(p, e.index, e.colour);
  FillSpares(p, Unclaimed(kLogoRoles, std::size(kLogoRoles), {ink::kLogoEdge, 32, 33}), 244, &main);
  return p;
}

}  // namespace art
