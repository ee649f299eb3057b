// The real value that stands for "not set" or "unlimited" in parameter
// defaults: the square root of the largest 64-bit real.
#pragma once

namespace orv {

inline constexpr double unset_real = 1.3407807929942596e+154;

}  // namespace orv
