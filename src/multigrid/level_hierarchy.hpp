// Level hierarchy of the multigrid solvers: the number of levels, each
// level's global size, its process count and split over the directions, and
// the grid records of every level and of the intermediate layouts.
#pragma once

#include <vector>

#include "parallel/field_sizes.hpp"
#include "parallel/level_records.hpp"
#include "state/multig.hpp"

namespace orv {

// One multigrid hierarchy: its level table and the level records gm(l, 0),
// and gm(l, 1), gm(l + 1, 2) where two neighbouring levels have different
// process counts. A solver owns its hierarchy and keeps it from solve to
// solve: building it splits communicators on every level, so it is built
// once and again only when what it was built from (the grid, the process
// layout, the multigrid settings that shape it) changes. The records are
// released with the hierarchy (their communicators only while the message
// layer runs).
struct LevelHierarchy : LevelTable {
  geominfo_levels gm = make_geominfo_levels();
  // What the current hierarchy was built from (empty: not built).
  std::vector<double> built_from;
  // How many times it has been built.
  int builds = 0;
  // The multigrid settings of the solver that owns it, which that solver
  // sets once (they must outlive the hierarchy); none: the settings record.
  // Other solvers that run on it (the implicit conduction) take theirs too.
  const multig_t* owner_settings = nullptr;

  LevelHierarchy() = default;
  LevelHierarchy(const LevelHierarchy&) = delete;
  LevelHierarchy& operator=(const LevelHierarchy&) = delete;
  ~LevelHierarchy();
};

// Rewrites the level table of h (ngrid, nxm..nbm, nnxm..nnbm), builds the
// records of every level (releasing those h held) and prints the table on
// process 0 unless quiet. With `horizontal` true z is never coarsened.
// s: the multigrid settings of the solver that owns h (nhmin, nzmin, the
// process counts, matrix_dep_pinterp, idle_duplicates). Collective: every
// process calls it together.
void setup_multi(bool horizontal, LevelHierarchy& h, const multig_t& s);

// The hierarchy h for the current grid and process layout: built by
// setup_multi when h holds none or one built from other sizes, layout or
// settings s, else left as it is. Returns whether it built. Collective.
bool ensure_levels(bool horizontal, LevelHierarchy& h, const multig_t& s);

// The multigrid settings of h: its owner's, or the record's for a
// hierarchy of no solver.
const multig_t& level_settings(const LevelHierarchy& h);

// The same two with the settings of h (level_settings), for callers that
// hold no copy of their own (the implicit conduction, on the Stokes solver's
// hierarchy).
void setup_multi(bool horizontal, LevelHierarchy& h);
bool ensure_levels(bool horizontal, LevelHierarchy& h);

// Releases every allocated record of h; h then holds no hierarchy.
void free_level_records(LevelHierarchy& h);

}  // namespace orv
