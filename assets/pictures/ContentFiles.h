// The committed content files, as the generator writes them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct ContentFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// main.pal, logo.pal and pictures.bin, drawn afresh.
std::vector<ContentFile> MakeContentFiles();

}  // namespace art
