// modulegen: writes assets/content/module.xm from assets/music.
//   modulegen <music dir> <output file>
#include <cstdio>
#include <fstream>

#include "tools/modulegen/ModuleGen.h"
#include "tools/modulegen/Recipe.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: modulegen <music dir> <output.xm>\n");
    return 2;
  }
  try {
    size_t spare = 0;
    std::vector<uint8_t> bytes = modulegen::GenerateModule(argv[1], &spare);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "modulegen: cannot write %s\n", argv[2]);
      return 1;
    }
    std::printf("modulegen: wrote %s (%zu bytes); the score has room for %zu more pattern bytes\n",
                argv[2], bytes.size(), spare);
    return 0;
  } catch (const modulegen::SourceError& e) {
    std::fprintf(stderr, "modulegen: %s\n", e.what());
    return 1;
  }
}
