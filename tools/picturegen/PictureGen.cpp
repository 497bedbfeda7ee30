// Draws the palettes and the picture bank and writes them into a folder:
//   picturegen assets/content
#include <cstdio>
#include <string>

#include "assets/pictures/ContentFiles.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picturegen OUTPUT_FOLDER\n");
    return 2;
  }
  for (const art::ContentFile& file : art::MakeContentFiles()) {
    const std::string path = std::string(argv[1]) + "/" + file.name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out && std::fwrite(file.bytes.data(), 1, file.bytes.size(), out) == file.bytes.size();
    if (!out || std::fclose(out) != 0 || !written) {
      std::fprintf(stderr, "picturegen: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), file.bytes.size());
  }
  return 0;
}
