// Shared pieces of the output tests: a scratch folder every process knows,
// and a Cartesian box with its boundary set-up.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "conditions/check_bcs.hpp"
#include "parallel/halo_test_grid.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/grid.hpp"
#include "support/scratch_files.hpp"
#include "support/wall_values_setup.hpp"

namespace orv::testsupport_mpi {

// A scratch folder made by process 0, its path known to every process,
// removed with everything in it when process 0's object goes.
struct SharedScratch {
  std::unique_ptr<testsupport::ScratchDir> dir;
  std::string path;
  explicit SharedScratch(const std::string& prefix = "orvane_fields") {
    char buf[512] = {};
    if (mynode_global() == 0) {
      dir = std::make_unique<testsupport::ScratchDir>(prefix);
      std::snprintf(buf, sizeof buf, "%s", dir->path.c_str());
    }
    cbroadcast(buf, sizeof buf, comm_global());
    path = buf;
  }
  std::string stem(const std::string& s) const { return path + "/" + s; }
};

// The Cartesian box nx x ny x nz over all processes with its boundary
// set-up (the temperature rules of the readers need it). Collective.
inline void build_box(int nx, int ny, int nz) {
  testgrid::build({nx, ny, nz});
  ::testsupport::clear_walls();
  testing::internal::CaptureStdout();
  check_bcs();
  setup_bcs(::testsupport::walls(), grid.gl.nxpn, grid.gl.nypn, grid.gl.nbpn);
  testing::internal::GetCapturedStdout();
}

}  // namespace orv::testsupport_mpi
