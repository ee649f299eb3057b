#include "conditions/continents_settings.hpp"

#include <string>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "parallel/fatal_every.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/settings_writer.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

void clear_belts_and_sutures() {
  contstuff_t& c = writable(contstuff);
  c.cont_crust = false;
  c.proterozoic_belts = false;
  c.proterozoic_sutures = false;
  c.phanerozoic_belts = false;
  c.phanerozoic_sutures = false;
  c.threed_sutures = false;
}

}  // namespace

void check_continents() {
  auto& control = writable(orv::control);
  contstuff_t& c = writable(contstuff);

  // The raft and continent arrays hold 16 entries, and rafts need one at least.
  if (c.ncont > 16) ORV_FAIL_EACH(without_newline(free_line("ERROR: ncont must not exceed 16")));
  if (control.cont_rafts && c.ncont < 1)
    ORV_FAIL_EACH(without_newline(free_line("ERROR: cont_rafts needs ncont of at least 1")));

  if (control.cont_rafts) {
    if (c.ncont > 1 && !c.rafts_move) {
      console::line(console::each_always, "WARNING: setting rafts_move=.true. because ncont>1");
      c.rafts_move = true;
    }
    if (control.cont_tracers) {
      // Every process prints this line, then all stop together.
      std::string line = free_line("ERROR: both cont_rafts and cont_tracers enabled");
      line.pop_back();
      if (fatal_world_rank() != 0) {
        console::text(console::each_always, line + '\n');
        console::flush(console::each_always);
      }
      ORV_FAIL(collective, line);
    }
    clear_belts_and_sutures();
  } else if (control.cont_tracers) {
    console::line(console::each_always, "WARNING: setting tracers to represent continents");
    control.tracers = true;
    // Only the tracer placement "continents" makes the continents (a tracer
    // file brings its own); any other placement leaves the run without one.
    const std::string& mode = tracerstuff.imode_tra;
    if (!mode.starts_with("continents") && !mode.starts_with("read"))
      console::line(console::always,
                    "WARNING: cont_tracers is on but imode_tra = '" + trimmed(mode) +
                        "' places no continent: set imode_tra = 'continents' (group tracersin) to make the ncont "
                        "continents of group continents");
    if (!((c.proterozoic_sutures || c.phanerozoic_sutures) && c.random_sutures)) c.threed_sutures = false;
  } else {
    clear_belts_and_sutures();
  }
}

}  // namespace orv
