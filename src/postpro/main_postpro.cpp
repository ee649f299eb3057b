// The post-processor (orvane_postpro over MPI, orvane_postpro_serial on one
// process): the simulation's start-up on the parameter file "par" of the
// working directory, then the end; on a continued run it reads the tracers
// of frame 0. It writes only the reference-state table. It takes no
// argument.
#include <string>

#include "base/console.hpp"
#include "base/console_lines.hpp"
#include "base/farray.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/heap.hpp"
#include "base/program_guard.hpp"
#include "params/param_table.hpp"
#include "parallel/message.hpp"
#include "postpro/postpro_parameters.hpp"
#include "postpro/postpro_setup.hpp"
#include "state/control.hpp"
#include "state/timestep.hpp"
#include "state/settings_writer.hpp"
#include "stokes/petscimple.hpp"
#include "tracers/tracer_store.hpp"

int main(int argc, char** argv) {
  auto& control = writable(orv::control);
  orv::guard_standard_streams();
  orv::keep_freed_memory();
  orv::run_guarded([&] {
    orv::params::assign_defaults();

    orv::initialize();
    orv::gflush();
    control.me0 = (orv::mynode_global() == 0);
    // A file named on the command line would be ignored: refuse it.
    if (argc > 1)
      ORV_FAIL(collective, std::string("ERROR: the post-processor takes no argument (it was given ") + argv[1] +
                               "): it reads the parameter file par in the current folder; run it in the folder "
                               "of the run");
    namespace console = orv::console;
    console::line(console::always);
    console::line(console::always, "----------------------Trelk is alive-------------------------");
    console::line(console::always, "Starting on ", orv::numnodes_global(), " cores.....");
    console::line(console::always, "No PETSc support");
    console::flush(console::always);

    orv::read_postpro_parameters();

    orv::FArray<double, 5> grav;
    orv::TracerStore ts;
    orv::WallValues walls;
    orv::StemLocks locks;
    orv::postpro_setup(grav, ts, walls, locks);
    orv::postpro_shutdown();
  });
  return orv::console_exit_status();
}
