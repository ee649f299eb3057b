// Run-wide record `atmospherestuff`: the keys of parameter group atm_stuff, then the values its owner derives from
// them. Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct atmospherestuff_t {
  std::string atm_model;
  // derived
};

ORV_SETTINGS_RECORD(atmospherestuff_t, atmospherestuff);

}  // namespace orv
