// The 25 pictures of the bank, drawn from their descriptions in this folder.
#pragma once
#include <array>

#include "assets/art/Canvas.h"

namespace art {

inline constexpr int kPictureTotal = 25;
using PictureSet = std::array<Picture, kPictureTotal>;

PictureSet DrawAllPictures();

// One drawing per role, each writing into a black picture.
void DrawHiddenCard(Picture& p);
void DrawCaption(Picture& p, int index);
void DrawBigLetter(Picture& p);
void DrawSpeaker(Picture& p, bool speaking);
void DrawDancer(Picture& p, int frame);  // frame 0..5 = pictures 14..19
void DrawDancerCloseUp(Picture& p);
void DrawGroupLogo(Picture& p);
void DrawAnnouncement(Picture& p);
void DrawTitleLogo(Picture& p);
void DrawSubtitle(Picture& p);

// A pomelo cut across, in four inks (rind, pith, flesh, flesh highlight).
void DrawPomeloSlice(Picture& p, Point centre, double radius, std::uint8_t rind, std::uint8_t pith,
                     std::uint8_t flesh, std::uint8_t highlight);

}  // namespace art
