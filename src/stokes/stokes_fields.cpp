/*
 * Supplies the operator with bounds checks, partial clearing and reusable memory. The scratch
 * views point into vectors owned by StokesScratch, so they last only as long as that object and
 * its storage.
 */
#include "stokes/stokes_fields.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "state/viscostuff.hpp"

namespace orv {

// The first slot stands for the layout of all, since the slots share the first four bounds. The
// highest slot number then decides how many must exist.
void check_visc_view(const CView5& eta, int nx, int ny, int nz, int nb, const char* routine) {
  check_layout(component(eta, eta.lbound(5)), scalar_layout(nx, ny, nz, nb), routine);
  const viscostuff_t& v = viscostuff;
  int top = 0;
  for (int s : {v.exx, v.eyy, v.ezz, v.exy, v.eyx, v.exz, v.ezx, v.eyz, v.ezy, v.exmom, v.eymom, v.ezmom, v.econt})
    top = s > top ? s : top;
  ORV_CHECK(eta.lbound(5) <= 1 && eta.ubound(5) >= top, routine,
            "viscosity holds slots " + std::to_string(eta.lbound(5)) + ":" + std::to_string(eta.ubound(5)) +
                ", the operator reads up to slot " + std::to_string(top));
}

void clear_outside(const View4& a, int i0, int i1, int j0, int j1, int k0, int k1) {
  const int il = a.lbound(1), ih = a.ubound(1), jl = a.lbound(2), jh = a.ubound(2), kl = a.lbound(3),
            kh = a.ubound(3);
  for (int b = a.lbound(4); b <= a.ubound(4); ++b)
    for (int k = kl; k <= kh; ++k)
      for (int j = jl; j <= jh; ++j) {
        // The fills step through memory directly, so x must be contiguous, and the box must lie
        // within the bounds of a.
        double* row = &a(il, j, k, b);
        const int n = ih - il + 1;
        if (k < k0 || k > k1 || j < j0 || j > j1) {
          std::fill(row, row + n, 0.0);
        } else {
          // One or two values at each end: plain stores, no library call.
          for (int q = 0; q < i0 - il; ++q) row[q] = 0.0;
          // With il = -1, ih = 8 and i1 = 7, q starts at 9 and clears only i = 8.
          for (int q = i1 + 1 - il; q < n; ++q) row[q] = 0.0;
        }
      }
}

// A larger request may move the storage, which invalidates earlier views of the same use; a
// smaller one overlays them.
View5 StokesScratch::view(ScratchUse use, const std::array<Range, 5>& b) {
  std::size_t n = 1;
  for (const Range& r : b) n *= static_cast<std::size_t>(r.extent());
  std::vector<double>& store = store_[static_cast<int>(use)];
  if (store.size() < n) store.resize(n);
  return View5(store.data(), b);
}

View4 StokesScratch::view(ScratchUse use, const std::array<Range, 4>& b) {
  std::size_t n = 1;
  for (const Range& r : b) n *= static_cast<std::size_t>(r.extent());
  std::vector<double>& store = store_[static_cast<int>(use)];
  if (store.size() < n) store.resize(n);
  return View4(store.data(), b);
}

}  // namespace orv
