// Cells that no tracer reaches, when grid fields are built from tracers:
// the census of such cells by kind, and their filling from the nearest
// populated neighbourhood of the same sub-block.
#pragma once

#include <array>
#include <vector>

#include "base/farray.hpp"
#include "parallel/owned_cells.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Kinds of empty cells, indices into CellCensus::n0cell.
inline constexpr int n0_bot = 0;       // lowest layer of a sub-block at the bottom boundary
inline constexpr int n0_top = 1;       // highest layer of a sub-block at the top boundary
inline constexpr int n0_edge = 2;      // at an end of the owned range of a row or column
inline constexpr int n0_internal = 3;  // everything else

struct CellCensus {
  std::array<int, 4> n0cell{0, 0, 0, 0};  // empty owned cells by kind
  double pmin = 10000, pmax = 0;          // range of the collected weight over the owned cells
  int empty() const { return n0cell[0] + n0cell[1] + n0cell[2] + n0cell[3]; }
};

// Range of the weight `n` over the owned cells of the finest grid (block,
// layer, row, cell) and the cells whose weight is exactly 0, by kind.
CellCensus census_cells(FView<const double, 4> n);

// Fills every empty owned cell (n = 0): a box of half-width 1, 2, ...
// around it, limited to the interior cells of this sub-block and, past a
// face that another process holds, its ghost layer (the neighbour's cells,
// as one process holding both would see them; the domain's sides limit it),
// grows until it holds weight; the cell then takes the box sums of n and of
// every field of `sums` (scalar fields of the finest grid). All boxes are
// summed before any cell is written, so a filled cell never feeds another.
// A box sum above (2 d + 1)^3 pmax prints "LARGE N/CELL:". A sub-block
// without any weight ends the run; so does a count that differs from `nnc`
// (the census's number of empty cells). Collective (the ghost layers are
// refreshed first): every process calls it when any process has an empty
// cell (empty_anywhere).
void fill_empty_cells(FView<double, 4> n, const std::vector<FView<double, 4>>& sums, double pmax, int nnc);

// Whether any process's census found an empty cell. Collective.
bool empty_anywhere(const CellCensus& c);

}  // namespace orv
