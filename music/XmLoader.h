// Reads an XM module from memory. Every read is checked against the given
// size; an inconsistent module is refused with a reason. A module whose file
// ends inside its sample data, or between two instruments, is the common
// damaged download: it loads, and what is missing plays as silence.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "music/XmModule.h"

namespace engine {

struct LoadResult {
  bool ok = false;
  std::string error;    // why the module was refused; empty when ok
  std::string warning;  // what was missing from a module that still loaded
};

// `size` bounds every read. The module's own structure marks its end, and
// Module::byteLength tells how far that was.
LoadResult LoadModule(const std::uint8_t* data, std::size_t size, Module& out);

}  // namespace engine
