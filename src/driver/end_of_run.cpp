#include "driver/end_of_run.hpp"

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "driver/stop_rules.hpp"
#include "material/refstate.hpp"
#include "parallel/level_records.hpp"
#include "parallel/timing_table.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "stokes/petscimple.hpp"

namespace orv {

std::string finished_lines(const RunState& rs) {
  std::string text = free_line() + free_line("------------------------FINISHED--------------------------");
  const std::string reasons = stop_reason_lines(rs.istep, rs.total_time, rs.stop_clock);
  for (std::size_t a = 0; a < reasons.size();) {
    const std::size_t e = reasons.find('\n', a);
    text += free_line(reasons.substr(a, e - a));
    a = e == std::string::npos ? reasons.size() : e + 1;
  }
  return text + free_line();
}

void end_of_run(RunState& rs, FieldArrays& f, const TracerStore& ts) {
  // The tracer-advection benchmark: every process that holds a tracer of
  // block 1 reports the final position and error of its first one.
  if (control.wqn_bm && control.tracers && grid.gl.ib0 == 0 && ts.ntrl.allocated() && ts.ntrl(1) > 0) {
    const double x = ts.tra(1, 1, 1), z = ts.tra(3, 1, 1);
    console::line(console::each_always, "FINAL TRACER POSITION + ERROR =", x, z, x - 0.5, z - 0.0159221);
    console::flush(console::each_always);
  }

  console::text(console::always, finished_lines(rs));
  console::flush(console::always);
  calc_print_timing(grid.gl);

  // Every scalar text file is closed after each record, so none is open here.
  clear_refstate();
  deallocate_geom();
  finalize();
  deallocate_all_fields(f);
}

}  // namespace orv
