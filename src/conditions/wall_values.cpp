/*
 * Keeps one non-owning pointer to the wall values for readers without the argument; the bound
 * object must outlive its binding, and null unbinds it.
 */
#include "conditions/wall_values.hpp"

#include "base/fatal.hpp"

namespace orv {
namespace {

const WallValues* bound = nullptr;

}  // namespace

void bind_wall_values(const WallValues* w) { bound = w; }

const WallValues& wall_values() {
  if (bound == nullptr) ORV_FAIL(local, "ERROR in wall_values: no wall values are bound");
  return *bound;
}

const WallValues& bound_or_empty_wall_values() {
  static const WallValues none;
  return bound != nullptr ? *bound : none;
}

}  // namespace orv
