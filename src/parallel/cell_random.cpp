#include "parallel/cell_random.hpp"

#include <cstring>

namespace orv {
namespace {

// One round of the splitmix64 finaliser: a bijective mix of 64 bits.
std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr std::uint64_t golden = 0x9e3779b97f4a7c15ULL;

std::uint64_t start(noise_stream s) { return mix(golden * static_cast<std::uint64_t>(s)); }

// Each key is folded in with its own mixing round, so neighbouring keys
// give unrelated draws. A key within 32 bits is folded as one word (the
// cell indices); a wider one as its two halves.
std::uint64_t fold(std::uint64_t h, std::int64_t key) {
  const auto u = static_cast<std::uint64_t>(key);
  if (key >= INT32_MIN && key <= INT32_MAX) return mix(h ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)) + golden));
  h = mix(h ^ ((u & 0xffffffffULL) + golden));
  return mix(h ^ ((u >> 32) + golden + 1));
}

double unit(std::uint64_t h) { return static_cast<double>(h >> 11) * 0x1.0p-53; }  // top 53 bits, in [0, 1)

}  // namespace

double cell_uniform(noise_stream s, int ixg, int iyg, int izg, int ibg) {
  return keyed_uniform(s, {ibg, izg, iyg, ixg});
}

double cell_randrange(double low, double high, noise_stream s, int ixg, int iyg, int izg, int ibg) {
  return low + (high - low) * cell_uniform(s, ixg, iyg, izg, ibg);
}

double keyed_uniform(noise_stream s, std::initializer_list<std::int64_t> keys) {
  std::uint64_t h = start(s);
  for (const std::int64_t k : keys) h = fold(h, k);
  return unit(h);
}

double keyed_randrange(double low, double high, noise_stream s, std::initializer_list<std::int64_t> keys) {
  return low + (high - low) * keyed_uniform(s, keys);
}

std::int64_t position_key(double v) {
  std::int64_t k = 0;
  std::memcpy(&k, &v, sizeof k);
  return k;
}

}  // namespace orv
