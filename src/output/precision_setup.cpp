/*
 * Fixes the run's word lengths in the shared precision record and announces them; with the 4-byte
 * output lengths set here, rwrite narrows reals to 32 bits and intwrite stores integers
 * unconverted.
 */
#include "output/precision_setup.hpp"

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "state/control.hpp"
#include "state/precision.hpp"
#include "state/settings_writer.hpp"

namespace orv {

void setup_precision() {
  auto& precision = writable(orv::precision);
  console::line(console::always, "*********** Precision **********");
  console::line(console::always, "64-bit floating point");
  console::line(console::always, "32-bit integers");
  precision.rlen = 8;
  precision.ilen = 4;
  precision.write_32bit_precision = true;
  precision.outputrlen = 4;
  precision.outputilen = 4;
}

}  // namespace orv
