/*
 * Builds the three content files the assets are assembled from: each palette as 768 raw bytes, and
 * every picture concatenated in DrawAllPictures order into one bank.
 */
#include "assets/pictures/ContentFiles.h"

#include "assets/palettes/Palettes.h"
#include "assets/pictures/Pictures.h"

namespace art {

std::vector<ContentFile> MakeContentFiles() {
  const Palette main = BuildMainPalette(), logo = BuildLogoPalette();
  std::vector<std::uint8_t> bank;
  bank.reserve(kPictureTotal * sizeof(Picture));
  for (const Picture& picture : DrawAllPictures()) bank.insert(bank.end(), picture.begin(), picture.end());
  return {{"main.pal", {main.begin(), main.end()}}, {"logo.pal", {logo.begin(), logo.end()}}, {"pictures.bin", bank}};
}

}  // namespace art
