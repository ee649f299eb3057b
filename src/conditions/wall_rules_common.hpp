// Small helpers shared by the wall rules: keyword prefixes, side letters,
// nearest-integer rounding and the placement of a periodic index window on
// this process's columns.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

namespace orv::wall {

// Letter i (0 = minus wall, 1 = plus wall) of a side-letter key; a blank
// when the key is shorter.
inline char letter(const std::string& key, int i) {
  return static_cast<std::size_t>(i) < key.size() ? key[static_cast<std::size_t>(i)] : ' ';
}

inline bool one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Nearest integer, halves away from zero.
inline int nint(double x) { return static_cast<int>(std::lround(x)); }

// Remainder with the sign of the divisor (0 .. n-1 for n > 0).
inline int modp(int a, int n) {
  const int r = a % n;
  return r < 0 ? r + n : r;
}

// Calls f(i) for every local index i in -1..n of a process whose first cell
// has global index i0, on a level of nglob cells, that shows global cell k of
// a window that wraps around the level: the owned image and, on the ghost
// planes, the images of the neighbours' cells, so that a ghost agrees with
// the cell its owner holds. A ghost beyond the domain edge is an image only
// when the direction is periodic. With owned_only the ghost planes are left
// out.
template <class F>
inline void for_local_images(int k, int i0, int n, int nglob, bool periodic, bool owned_only, F&& f) {
  const int m = modp(k - i0, nglob);  // local index of the owned image, 0 .. nglob-1
  const int lo = owned_only ? 0 : -1;
  const int hi = owned_only ? n - 1 : n;
  for (int i : {m - nglob, m, m + nglob}) {
    if (i < lo || i > hi) continue;
    if (!periodic && (i + i0 < 0 || i + i0 >= nglob)) continue;
    f(i);
  }
}

}  // namespace orv::wall
