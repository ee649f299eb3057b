// Geometry options check: turns the keys of group geometry into the shape
// flags of control and the block count, reconciles the key values a shape
// fixes, and prints the geometry banner.
#pragma once

namespace orv {

// Runs once at start-up, before the decomposition and the grid set-up.
void check_geom();

}  // namespace orv
