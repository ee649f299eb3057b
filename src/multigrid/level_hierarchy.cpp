#include "multigrid/level_hierarchy.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/decompose.hpp"
#include "parallel/geominfo_alloc.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/multig.hpp"

namespace orv {

namespace {

// The processes of a coarse level are groups of the finer level's processes,
// so along every direction the coarse level may have at most as many
// processes as the finer one. Where the sizes shrink unevenly (z is kept in a
// horizontal hierarchy) the decomposition of the coarse sizes alone can split
// a direction more than the finer level did; then the coarse layout is made
// from the finer one instead, halving the process count of the direction
// whose sub-blocks are thinnest until the level's count is reached.
void nest_in_finer(LevelTable& m, int ig, int nx, int ny, int nz, int nb) {
  if (m.nnxm(ig) <= m.nnxm(ig - 1) && m.nnym(ig) <= m.nnym(ig - 1) && m.nnzm(ig) <= m.nnzm(ig - 1) &&
      m.nnbm(ig) <= m.nnbm(ig - 1))
    return;
  const int ncpus = m.nnxm(ig) * m.nnym(ig) * m.nnzm(ig) * m.nnbm(ig);
  int* nn[4] = {&m.nnxm(ig), &m.nnym(ig), &m.nnzm(ig), &m.nnbm(ig)};
  const int size[4] = {nx, ny, nz, nb};
  *nn[0] = m.nnxm(ig - 1);
  *nn[1] = m.nnym(ig - 1);
  *nn[2] = m.nnzm(ig - 1);
  *nn[3] = m.nnbm(ig - 1);
  while (*nn[0] * *nn[1] * *nn[2] * *nn[3] > ncpus) {
    int d = -1;
    for (int k = 0; k < 4; ++k)
      if (*nn[k] > 1 && (d < 0 || size[k] / *nn[k] < size[d] / *nn[d])) d = k;
    *nn[d] /= 2;
  }
}

// The numbers a hierarchy is built from: the shape and sizes of the grid,
// its process layout, its vertical spacing and metric, and the multigrid
// settings that shape the levels. Every process holds the same numbers, so
// all of them decide alike whether to build (a collective step); a
// communicator handle, which may differ between processes, is no part of it.
std::vector<double> hierarchy_source(bool horizontal, const multig_t& s) {
  const geominfo& gl = grid.gl;
  std::vector<double> k = {double(horizontal),
                           double(control.twod_xz),
                           double(control.twod_yz),
                           double(control.yinyang),
                           double(control.spherical),
                           double(control.cylindrical),
                           double(grid.nxtot),
                           double(grid.nytot),
                           double(grid.nztot),
                           double(grid.nbtot),
                           double(gl.nnx),
                           double(gl.nny),
                           double(gl.nnz),
                           double(gl.nnb),
                           double(s.nhmin),
                           double(s.nzmin),
                           double(s.nppcpu_opt_xnode),
                           double(s.nppcpu_opt_samenode),
                           double(s.ncpus_per_node),
                           double(s.matrix_dep_pinterp),
                           double(s.idle_duplicates),
                           grid.dx,
                           grid.dy,
                           grid.r_cmb,
                           grid.theta0,
                           grid.domain_depth,
                           grid.garea,
                           grid.gvolume};
  if (grid.zg2.allocated()) k.insert(k.end(), grid.zg2.data(), grid.zg2.data() + grid.zg2.size());
  return k;
}

}  // namespace

LevelHierarchy::~LevelHierarchy() { free_level_records(*this); }

bool ensure_levels(bool horizontal, LevelHierarchy& h, const multig_t& s) {
  if (!h.built_from.empty() && h.built_from == hierarchy_source(horizontal, s)) return false;
  setup_multi(horizontal, h, s);
  return true;
}

const multig_t& level_settings(const LevelHierarchy& h) {
  return h.owner_settings != nullptr ? *h.owner_settings : multig;
}

bool ensure_levels(bool horizontal, LevelHierarchy& h) { return ensure_levels(horizontal, h, level_settings(h)); }

void setup_multi(bool horizontal, LevelHierarchy& h) { setup_multi(horizontal, h, level_settings(h)); }

void setup_multi(bool horizontal, LevelHierarchy& h, const multig_t& s) {
  LevelTable& m = h;
  geominfo_levels& gm = h.gm;
  free_level_records(h);
  const geominfo& gl = grid.gl;
  constexpr int max_ngrid = 20;

  if (s.nppcpu_opt_xnode < 1) ORV_FAIL(collective, "ERROR: nppcpu_opt_xnode must be at least 1");
  if (s.nppcpu_opt_samenode < 1) ORV_FAIL(collective, "ERROR: nppcpu_opt_samenode must be at least 1");

  m.ngrid = 0;
  m.nxm(0) = gl.nxpn;
  m.nym(0) = gl.nypn;
  m.nzm(0) = gl.nzpn;
  for (int l = 0; l <= max_ngrid; ++l) {
    m.nbm(l) = gl.nbpn;
    m.nnxm(l) = gl.nnx;
    m.nnym(l) = gl.nny;
    m.nnzm(l) = gl.nnz;
    m.nnbm(l) = gl.nnb;
  }

  const int fx = control.twod_yz ? 1 : 2;
  const int fy = control.twod_xz ? 1 : 2;
  const int fz = horizontal ? 1 : 2;
  auto can_coarsen = [&](int nx, int ny, int nz) {
    return (control.twod_yz || nx >= 2 * s.nhmin) && (control.twod_xz || ny >= 2 * s.nhmin) && nz >= 2 * s.nzmin;
  };

  int nx = grid.nxtot, ny = grid.nytot, nz = grid.nztot;
  const int nb = grid.nbtot;
  if (!can_coarsen(nx, ny, nz)) ORV_FAIL_EACH("Multigrid error: Coarsest level = finest level!");

  m.ngrid = 1;
  int ncur = m.nnxm(0) * m.nnym(0) * m.nnzm(0) * m.nnbm(0);
  for (;;) {
    const int ig = m.ngrid;
    nx /= fx;
    ny /= fy;
    nz /= fz;
    const int npoints = nx * ny * nz * nb;

    int bound_pow2;
    if (control.yinyang)
      bound_pow2 = 8 * factors_of_2(nz);
    else
      bound_pow2 = factors_of_2(nx) * factors_of_2(ny) * factors_of_2(nz);
    if (s.matrix_dep_pinterp) bound_pow2 /= 2;
    // A level always has at least one process.
    bound_pow2 = std::max(bound_pow2, 1);

    int bound_work = power_of_2(npoints / s.nppcpu_opt_xnode);
    if (s.ncpus_per_node >= bound_work)
      bound_work = std::min(power_of_2(s.ncpus_per_node), power_of_2(npoints / s.nppcpu_opt_samenode));

    int ncpus = std::min({ncur, bound_pow2, bound_work});
    if (control.yinyang && ncur == 8 && ncpus == 4) ncpus = 2;

    parallel_decompose(nx, ny, nz, nb, ncpus, m.nnxm(ig), m.nnym(ig), m.nnzm(ig), m.nnbm(ig));
    nest_in_finer(m, ig, nx, ny, nz, nb);
    m.nxm(ig) = nx / m.nnxm(ig);
    m.nym(ig) = ny / m.nnym(ig);
    m.nzm(ig) = nz / m.nnzm(ig);
    m.nbm(ig) = nb / m.nnbm(ig);

    if (m.nxm(ig) * fx * m.nnxm(ig) != m.nxm(ig - 1) * m.nnxm(ig - 1))
      ORV_FAIL(collective, "Multigrid - check nx has enough powers of 2");
    if (m.nym(ig) * fy * m.nnym(ig) != m.nym(ig - 1) * m.nnym(ig - 1))
      ORV_FAIL(collective, "Multigrid - check ny has enough powers of 2");
    if (m.nzm(ig) * fz * m.nnzm(ig) != m.nzm(ig - 1) * m.nnzm(ig - 1))
      ORV_FAIL(collective, "Multigrid - check nz has enough powers of 2");

    if (!can_coarsen(nx, ny, nz)) break;
    ncur = m.nnxm(ig) * m.nnym(ig) * m.nnzm(ig) * m.nnbm(ig);
    ++m.ngrid;
    if (m.ngrid > max_ngrid) ORV_FAIL(collective, "ERROR: ngrid>maxngrid!! (edit multi)");
  }

  geom_multi(m, gm, s.idle_duplicates);
  h.built_from = hierarchy_source(horizontal, s);
  ++h.builds;

  console::line("   Multigrid coarse levels and #cpus:");
  for (int l = 0; l <= m.ngrid; ++l)
    console::form("(a,3(i4,a1),i4,a,3(i4,a1),i4,a,i4,a,4(i3,a1))", "global:", m.nxm(l) * m.nnxm(l), "x",
                  m.nym(l) * m.nnym(l), "y", m.nzm(l) * m.nnzm(l), "z", m.nbm(l) * m.nnbm(l), "b; per node:", m.nxm(l),
                  "x", m.nym(l), "y", m.nzm(l), "z", m.nbm(l), "b on", m.nnxm(l) * m.nnym(l) * m.nnzm(l) * m.nnbm(l),
                  " cpus:", m.nnxm(l), "x", m.nnym(l), "y", m.nnzm(l), "z", m.nnbm(l), "b");
}

void free_level_records(LevelHierarchy& h) {
  for (int l = 0; l <= h.ngrid; ++l)
    for (int c = 0; c <= 2; ++c) deallocate_geominfo(h.gm(l, c));
  h.built_from.clear();
}

}  // namespace orv
