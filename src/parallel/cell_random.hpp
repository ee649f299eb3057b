// Random draws tied to a grid cell rather than to a process: the value of
// a cell depends only on the stream, its global indices and its global
// block, so a field of noise is the same whatever the process layout and
// whatever order the cells are visited in.
#pragma once

#include <cstdint>

namespace orv {

// Independent sequences for the fields that take noise.
enum class noise_stream : std::uint64_t { temperature = 1, composition = 2, melt = 3 };

// Uniform draw in [0, 1) of global cell (ixg, iyg, izg) of global block ibg.
double cell_uniform(noise_stream s, int ixg, int iyg, int izg, int ibg);

// low + (high - low) * cell_uniform(...).
double cell_randrange(double low, double high, noise_stream s, int ixg, int iyg, int izg, int ibg);

}  // namespace orv
