#include "parallel/cell_random.hpp"

#include <initializer_list>

namespace orv {
namespace {

// One round of the splitmix64 finaliser: a bijective mix of 64 bits.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

double cell_uniform(noise_stream s, int ixg, int iyg, int izg, int ibg) {
  // Each index is folded in with its own mixing round, so neighbouring
  // cells give unrelated draws.
  std::uint64_t h = mix(0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(s));
  for (const int i : {ibg, izg, iyg, ixg}) h = mix(h ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(i)) + 0x9e3779b97f4a7c15ULL));
  return static_cast<double>(h >> 11) * 0x1.0p-53;  // top 53 bits, in [0, 1)
}

double cell_randrange(double low, double high, noise_stream s, int ixg, int iyg, int izg, int ibg) {
  return low + (high - low) * cell_uniform(s, ixg, iyg, izg, ibg);
}

}  // namespace orv
