// Random draws tied to a place rather than to a process: the value of a
// draw depends only on its stream and its keys (the global indices and the
// global block of a cell, a lattice point, a draw number within the cell,
// the time step), so a field of noise or a set of tracers placed at random
// is the same whatever the process layout and whatever order the cells are
// visited in.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace orv {

// Independent sequences for the fields and the tracer draws that take noise.
enum class noise_stream : std::uint64_t {
  temperature = 1,
  composition = 2,
  melt = 3,
  tracer_placement = 4,  // lattice jitter and random placement
  tracer_type = 5,       // random material choices at placement
  eruption = 6,
  intrusion = 7,
  air = 8,
};

// Uniform draw in [0, 1) of global cell (ixg, iyg, izg) of global block ibg.
double cell_uniform(noise_stream s, int ixg, int iyg, int izg, int ibg);

// low + (high - low) * cell_uniform(...).
double cell_randrange(double low, double high, noise_stream s, int ixg, int iyg, int izg, int ibg);

// Uniform draw in [0, 1) keyed by any number of integers, folded in the
// order given; cell_uniform(s, ix, iy, iz, ib) is keyed_uniform(s, {ib, iz,
// iy, ix}) with each index taken as 32 bits.
double keyed_uniform(noise_stream s, std::initializer_list<std::int64_t> keys);

// low + (high - low) * keyed_uniform(...).
double keyed_randrange(double low, double high, noise_stream s, std::initializer_list<std::int64_t> keys);

// The 64 bits of a position coordinate, as a key.
std::int64_t position_key(double v);

}  // namespace orv
