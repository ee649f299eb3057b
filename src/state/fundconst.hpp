// Run-wide record `fundconst`.
// Plain data, one instance per process.
#pragma once

#include <string>

#include "base/farray.hpp"
#include "state/settings_record.hpp"

namespace orv {

struct fundconst_t {
};

ORV_SETTINGS_RECORD(fundconst_t, fundconst);

}  // namespace orv
