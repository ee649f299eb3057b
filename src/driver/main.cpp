// The main program of the simulation (orvane over MPI, orvane_serial on one
// process): start-up, the time loop, the end of the run.
#include "base/console.hpp"
#include "base/farray.hpp"
#include "base/heap.hpp"
#include "base/program_guard.hpp"
#include "driver/end_of_run.hpp"
#include "driver/fields.hpp"
#include "driver/geoid_kernel_mode.hpp"
#include "driver/run_state.hpp"
#include "driver/startup.hpp"
#include "driver/time_loop.hpp"
#include "state/control.hpp"
#include "stokes/stokes_settings.hpp"
#include "stokes/stokes_solver.hpp"
#include "tracers/tracer_store.hpp"

int main(int argc, char** argv) {
  orv::guard_standard_streams();
  orv::keep_freed_memory();
  orv::run_guarded([&] {
    // The run's bulk data: owned here, passed by reference.
    orv::RunState rs;
    orv::FieldArrays f;
    orv::TracerStore ts;
    orv::start_up(argc, argv, rs, f, ts);
    // The Stokes solver, made once the settings are final: its copy of
    // them, the kernel as its name selects it, the run's wall values.
    orv::StokesSolver sd(orv::stokes_settings_of_records(), rs.walls);
    if (orv::control.geoid_kernel_mode) {
      // The kernels of the initial state in place of the time loop.
      orv::geoid_kernel_mode(f, sd, rs.walls, rs.melt.erupta_total);
    } else {
      orv::time_loop(rs, f, sd, ts);
      orv::end_of_run(rs, f, ts);
    }
  });
  return orv::console_exit_status();
}
