#include "music/XmModule.h"

namespace engine {

int Module::RowsOf(int pattern) const {
  if (pattern < 0 || pattern >= static_cast<int>(patterns.size())) return 64;
  return patterns[static_cast<std::size_t>(pattern)].rows;
}

const Cell* Module::CellAt(int pattern, int row, int channel) const {
  if (pattern < 0 || pattern >= static_cast<int>(patterns.size())) return nullptr;
  const Pattern& p = patterns[static_cast<std::size_t>(pattern)];
  if (p.cells.empty() || row < 0 || row >= p.rows || channel < 0 || channel >= channels) return nullptr;
  return &p.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
}

}  // namespace engine
