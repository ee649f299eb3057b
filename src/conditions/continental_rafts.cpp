/*
 * Keeps the rafts of a RaftState moving with the flow. Start-up fills the state from the settings
 * or a history file; v_cont then derives velocities from the flow and resolves collisions, and
 * adv_cont moves the centres with those velocities. Collisions can lock neighbours, which
 * raft_groups gathers so that they share one x velocity, or merge them, which lowers ncont and
 * renumbers the rafts above. Suture codes are drawn separately, from the continent map in bcs.
 */
#include "conditions/continental_rafts.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/list_values.hpp"
#include "conditions/wall_rules_common.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "conditions/mean_flow.hpp"
#include "base/console_lines.hpp"

namespace orv {
namespace {

// Mean horizontal velocity of the top cell layer over each raft's square of
// columns, the same on every process.
void raft_velocities_from_flow(RaftState& c, FView<const double, 5> u, int nx, int ny, int nz, const geominfo& g) {
  const int ncont = c.ncont;
  const bool xz = control.twod_xz, yz = control.twod_yz;
  std::vector<double> sums(2 * static_cast<std::size_t>(ncont), 0.0);
  std::vector<double> counts(static_cast<std::size_t>(ncont), 0.0);
  for (int i = 1; i <= ncont; ++i) {
    const double x = c.cont_xy(1, i), y = c.cont_xy(2, i), r = c.cont_radius(i);
    // A direction missing from a slice keeps the range 0 to 0, so it counts as one column in n.
    int ixmin = 0, ixmax = 0, iymin = 0, iymax = 0;
    if (!yz) {
      // Both ends are included: with x = 5, r = 2 and dx = 1 the square runs from column 3 to 7,
      // five columns.
      ixmin = wall::nint((x - r) / g.dx);
      ixmax = wall::nint((x + r) / g.dx);
    }
    if (!xz) {
      iymin = wall::nint((y - r) / g.dy);
      iymax = wall::nint((y + r) / g.dy);
    }
    if (xz && yz) ixmin = ixmax = 0;
    const double n = double(ixmax - ixmin + 1) * double(iymax - iymin + 1);
    ORV_CHECK(ixmax >= ixmin && iymax >= iymin, "v_cont",
              "raft " + std::to_string(i) + " covers no column (cont_radius " + real_text(r) + ")");
    // The count covers the whole square, not just local columns, so it is the same on every
    // process and needs no sum.
    counts[static_cast<std::size_t>(i - 1)] = n;
    // Only the processes that hold the top wall see the top cell layer.
    if (!g.top) continue;
    double sx = 0, sy = 0;
    for (int iyg = iymin; iyg <= iymax; ++iyg)
      for (int ixg = ixmin; ixg <= ixmax; ++ixg) {
        // Wraps a global column into the periodic domain and makes it local. With nxtot = 64 and
        // ix0 = 32, column -2 becomes local 30, which is global 62. Columns held by another
        // process fail the range test below.
        const int ix = (grid.nxtot + ixg - g.ix0) % grid.nxtot;
        const int iy = (grid.nytot + iyg - g.iy0) % grid.nytot;
        if (ix < 0 || ix >= nx || iy < 0 || iy >= ny) continue;
        sx += u(ix, iy, nz - 1, 1, 1);
        sy += u(ix, iy, nz - 1, 1, 2);
      }
    sums[2 * static_cast<std::size_t>(i - 1)] = sx;
    sums[2 * static_cast<std::size_t>(i - 1) + 1] = sy;
  }
  // Processes without the top wall still take part, adding zeros; leaving the routine early on
  // them would break the collective sum.
  grsum(sums.data(), 2 * ncont, g);
  for (int i = 1; i <= ncont; ++i) {
    const double n = counts[static_cast<std::size_t>(i - 1)];
    c.cont_v(1, i) = sums[2 * static_cast<std::size_t>(i - 1)] / n;
    c.cont_v(2, i) = sums[2 * static_cast<std::size_t>(i - 1) + 1] / n;
  }
}

// Approaching rafts whose facing edges are less than dx apart collide; they
// lock or merge as cont_collideaction says. Only a periodic x direction has
// a width to wrap the edges into: in other boxes no raft ever collides.
void collision_pass(RaftState& c, double dx) {
  const int count = c.ncont;  // the pass runs to the raft count at its start
  const bool periodic = bcs.x_periodic;
  const double w = periodic ? grid.aspect_ratio(1) : 0.0;
  const std::string action = contstuff.cont_collideaction;
  for (int ic = 1; ic <= count; ++ic) {
    // Locks last for one pass only: each is cleared here and set again if the rafts still collide.
    c.cont_locked(ic) = false;
    if (!periodic) continue;
    // Only consecutive numbers are compared, the last raft with the first, so the rafts must be
    // numbered in order of increasing x. A lone raft is its own neighbour and fails the strict
    // velocity test.
    const int next = ic % c.ncont + 1;
    const double right = std::fmod(c.cont_xy(1, ic) + c.cont_radius(ic), w);
    // The added width keeps a left edge below zero in range, since fmod keeps the sign: with w =
    // 4, an edge at -0.25 becomes 3.75.
    const double left = std::fmod(c.cont_xy(1, next) - c.cont_radius(next) + w, w);
    double gap = std::abs(right - left);
    // Takes the shorter way round: edges at 3.95 and 0.05 in a width of 4 are 0.1 apart, not 3.9.
    gap = std::min(gap, w - gap);
    if (gap < dx && c.cont_v(1, ic) > c.cont_v(1, next)) {
      console::line(console::each, "CONTINENTS", ic, " AND", next, " COLLIDING");
      if (action.starts_with("lock")) {
        c.cont_locked(ic) = true;
        console::line(console::each, "...LOCKED");
      } else if (action.starts_with("merge")) {
        merge_continents(c, ic, next, w);
        console::line(console::each, "...MERGED");
      }
    }
  }
}

}  // namespace

std::vector<raft_group> raft_groups(const RaftState& c) {
  const int ncont = c.ncont;
  std::vector<raft_group> groups;
  if (ncont < 1) return groups;
  // Cyclic neighbours in 1-based numbering: with four rafts, prev(1) is 4 and next(4) is 1.
  auto prev = [ncont](int i) { return (i - 2 + ncont) % ncont + 1; };
  auto next = [ncont](int i) { return i % ncont + 1; };
  // First raft of the group that holds raft ncont: step back while the raft
  // before is locked to it, at most once around.
  int first = ncont;
  bool ring = true;
  for (int k = 0; k < ncont; ++k) {
    if (!c.cont_locked(prev(first))) {
      ring = false;
      break;
    }
    first = prev(first);
  }
  // No unlocked link was found in a full turn, so there is no natural start and raft 1 is taken.
  if (ring) first = 1;
  int walked = 0;
  while (walked < ncont) {
    const int ic = (first + walked - 1) % ncont + 1;
    int n = 0;
    // Follows the locks forward; the bound stops a closed ring after ncont - 1 links. With four
    // rafts and locks on 4 and 2, the groups are {4, 2} and then {2, 2}, given as first raft and
    // count.
    for (int j = ic; c.cont_locked(j) && n < ncont - 1; j = next(j)) ++n;
    groups.push_back({ic, n + 1});
    walked += n + 1;
  }
  return groups;
}

void init_cont(RaftState& c, const std::string& name, double time) {
  const contstuff_t& s = contstuff;
  console::line(console::each_always, "Initializing continents");
  c.ncont = s.ncont;
  c.cont_radius = s.cont_radius;
  if (control.cont_rafts) {
    // Count and radii stay as set above from the settings; the history supplies only velocities
    // and positions.
    if (init.continue_run) {
      continue_cont(c, name, time);
      return;
    }
    for (int i = 1; i <= c.ncont; ++i) {
      double x = s.cont_startpos(1, i), y = s.cont_startpos(2, i);
      if (control.twod_yz) x = 0;
      if (control.twod_xz) y = 0;
      c.cont_xy(1, i) = x;
      c.cont_xy(2, i) = y;
      c.cont_v(1, i) = c.cont_v(2, i) = 0;
      c.cont_locked(i) = false;
      console::line(console::always, "   continent and initial pos:", i, x, y);
    }
  } else if (control.cont_tracers) {
    int ncx, ncy;
    if (control.twod_xz) {
      ncx = c.ncont;
      ncy = 1;
    } else if (control.twod_yz) {
      ncx = 1;
      ncy = c.ncont;
    } else {
      // Rounds the root up to a square pattern that holds every continent: 4 gives 2 by 2, 5 gives
      // 3 by 3 with places left empty.
      ncx = ncy = static_cast<int>(std::sqrt(double(c.ncont)) + 0.99);
    }
    const double adx = grid.domain_width(1) / ncx, ady = grid.domain_width(2) / ncy;
    for (int i = 1; i <= c.ncont; ++i) {
      // Fills the pattern along x first, at the middle of each place: with ncx = 3, continent 4
      // starts the second row.
      c.cont_xy(1, i) = ((i - 1) % ncx) * adx + adx / 2;
      c.cont_xy(2, i) = ((i - 1) / ncx) * ady + ady / 2;
    }
  }
}

void continue_cont(RaftState& c, const std::string& name, double time) {
  std::ifstream in(name);
  if (!in) ORV_FAIL(local, "ERROR opening file " + name + ": " + std::strerror(errno));
  // A record is its time followed by four numbers per raft, so raft 2 begins at v[5]. ncont must
  // match the count the file was written with.
  const int n = 1 + 4 * c.ncont;
  std::vector<double> v;
  // Starting below zero makes a run at time 0 read at least one record.
  double t_in = -1;
  while (time > t_in) {
    read_list(in, name, n, v);
    t_in = v[0];
    for (int i = 1; i <= c.ncont; ++i) {
      const double* r = &v[static_cast<std::size_t>(1 + 4 * (i - 1))];
      c.cont_v(1, i) = r[0];
      c.cont_v(2, i) = r[1];
      c.cont_xy(1, i) = r[2];
      c.cont_xy(2, i) = r[3];
    }
  }
  console::line(console::each_always, v);
}

void v_cont(RaftState& c, FView<const double, 5> u, int nx, int ny, int nz, int nb, const geominfo& g) {
  if (nb != 1) ORV_FAIL(collective, "ERROR: v_cont only works with 1 block");
  if (contstuff.rafts_move) {
    raft_velocities_from_flow(c, u, nx, ny, nz, g);
    collision_pass(c, g.dx);
    if (contstuff.cont_collideaction.starts_with("lock")) {
      // A raft without locks forms a group of one and keeps its velocity. Radii 1 and 3 with x
      // velocities 4 and 0 give both rafts 1; y velocities are left alone.
      for (const raft_group& grp : raft_groups(c)) {
        double sr = 0, srv = 0;
        for (int k = 0; k < grp.count; ++k) {
          const int i = (grp.first + k - 1) % c.ncont + 1;
          sr += c.cont_radius(i);
          srv += c.cont_radius(i) * c.cont_v(1, i);
        }
        for (int k = 0; k < grp.count; ++k) c.cont_v(1, (grp.first + k - 1) % c.ncont + 1) = srv / sr;
      }
    }
  } else {
    if (c.ncont != 1) ORV_FAIL(collective, "must set rafts_move=.true. with ncont>1");
    // The single raft stays fixed while the frame moves under it.
    double vh[2];
    calc_vhmean(u, nx, ny, nz, nb, g, false, vh);
    c.cont_v(1, 1) = -vh[0];
    c.cont_v(2, 1) = -vh[1];
  }
  for (int i = 1; i <= c.ncont; ++i)
    console::line(console::each, "  Continent & velocity: ", i, c.cont_v(1, i), c.cont_v(2, i));
}

void adv_cont(RaftState& c, double dt) {
  // Dividing by the surface radius turns a velocity into an angular rate, so the step matches
  // positions held as angles.
  const double a = control.cylindrical ? dt / grid.r_surf : dt;
  const double ar1 = grid.aspect_ratio(1), ar2 = grid.aspect_ratio(2);
  for (int i = 1; i <= c.ncont; ++i) {
    // Adding the width before fmod wraps backward moves too: width 4, position 0.1 and step -0.3
    // give 3.8. This holds while a backward step does not carry the centre more than one width
    // below zero.
    c.cont_xy(1, i) = std::fmod(a * c.cont_v(1, i) + c.cont_xy(1, i) + ar1, ar1);
    c.cont_xy(2, i) = std::fmod(a * c.cont_v(2, i) + c.cont_xy(2, i) + ar2, ar2);
  }
}

void merge_continents(RaftState& c, int i, int j, double width) {
  const int k = std::min(i, j), m = std::max(i, j);
  // The radii are saved first because the slot k written below is one of the two rafts.
  const double ri = c.cont_radius(i), rj = c.cont_radius(j);
  c.cont_v(1, k) = (ri * c.cont_v(1, i) + rj * c.cont_v(1, j)) / (ri + rj);
  // Raft i must be the left one, with j touching its right edge. For x_i = 2, r_i = 1 and r_j =
  // 0.5 the pair spans 1 to 4, so the new centre is 2.5. The y position and y velocity remain
  // those of raft k.
  c.cont_xy(1, k) = std::fmod(c.cont_xy(1, i) + rj, width);
  c.cont_radius(k) = ri + rj;
  const int old = c.ncont;
  c.ncont = old - 1;
  // Positions and radii above the removed raft move down one place;
  // velocities, locks and start positions stay where they are.
  if (m <= c.ncont)
    for (int l = m + 1; l <= old; ++l) {
      // Going upward copies each raft before its own slot is overwritten.
      c.cont_xy(1, l - 1) = c.cont_xy(1, l);
      c.cont_xy(2, l - 1) = c.cont_xy(2, l);
      c.cont_radius(l - 1) = c.cont_radius(l);
    }
}

void get_sutureid(FArray<double, 3>& sid, int nx, int ny, int nb) {
  const contstuff_t& c = contstuff;
  const geominfo& g = grid.gl;
  RankRandom draws;
  for (int ib = 1; ib <= nb; ++ib)
    for (int ix = -1; ix <= nx; ++ix)
      for (int iy = -1; iy <= ny; ++iy) {
        const int ixg = ix + g.ix0, iyg = iy + g.iy0, ibg = ib + g.ib0;
        double code = 0;
        // The continent map must be filled before this call. Other columns use no draw, so the
        // codes also depend on which columns are continental.
        if (bcs.cid(ixg, iyg, ibg) > 0) {
          const double r = draws.range(0, 1);
          // The smaller threshold is tested first, so the fractions act cumulatively: with
          // suture_fraction(1) = 0.6 and (2) = 0.2, draws of 0.1, 0.5 and 0.9 give 15, 14 and 13.
          code = r <= c.suture_fraction(2) ? 15 : r <= c.suture_fraction(1) ? 14 : 13;
        }
        sid(ixg, iyg, ibg) = code;
      }
}

}  // namespace orv
