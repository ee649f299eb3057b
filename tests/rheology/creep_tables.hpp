// Creep tables of the rheology tests: the same activation energies and
// volumes in every layer of every phase system.
#pragma once

#include "state/settings_writer.hpp"
#include "state/viscostuff.hpp"

namespace orv::rheotest {

inline void uniform_creep(double e_diff, double e_disl, double v_diff, double v_disl) {
  viscostuff_t& v = writable(viscostuff);
  for (int s = 1; s <= 8; ++s)
    for (int j = 1; j <= 5; ++j) {
      v.e_eta(1, j, s) = e_diff;
      v.e_eta(2, j, s) = e_disl;
      v.v_eta(1, j, s) = v_diff;
      v.v_eta(2, j, s) = v_disl;
    }
}

}  // namespace orv::rheotest
