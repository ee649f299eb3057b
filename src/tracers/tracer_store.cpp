/*
 * Keeps the tracer records of this process's blocks: it decides which block a point belongs to,
 * adds and copies records, and removes them again. Whatever adds a record first calls
 * reserve_tracer_records, then raises ntrl and fills the new last record. Removal takes two steps:
 * a record is marked through its type slot, and consolidate_tracers later closes the holes.
 * Additions change only the local ntrl, so ntrg is out of date until update_ntrg sums it over the
 * processes. The last functions estimate masses to choose a starting capacity.
 */
#include "tracers/tracer_store.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "material/density.hpp"
#include "material/material_messages.hpp"
#include "parallel/message.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_cells.hpp"

namespace orv {

void allocate_tracer_store(TracerStore& ts, int ntrpn_max) {
  const geominfo& g = grid.gl;
  const AllocScope scope("the tracer store");
  ts.ntrpn_max = ntrpn_max;
  // The slot is the first index, so one record is contiguous in memory and can be copied with a
  // single memcpy. The lower bound of 1 avoids empty ranges when there are no slots or no tracers.
  ts.tra.allocate(Range{1, std::max(tracerstuff.ntracervar, 1)}, Range{1, std::max(ntrpn_max, 1)},
                  Range{1, g.nbpn});
  ts.tra.fill(0.0);
  ts.ntrl.allocate(Range{1, g.nbpn});
  ts.ntrl.fill(0);
  ts.ntrg.allocate(Range{1, grid.nbtot});
  ts.ntrg.fill(0);
}

// ibl is the block number within this process, and n the number of records about to be added; a
// negative n counts as 0. Capacity is shared, so one full block enlarges all of them.
void reserve_tracer_records(TracerStore& ts, int ibl, long n) {
  const long need = static_cast<long>(ts.ntrl(ibl)) + std::max(n, 0L);
  if (need <= ts.ntrpn_max) return;
  const int nv = std::max(tracerstuff.ntracervar, 1), nbpn = grid.gl.nbpn;
  // Records are numbered in 32 bits, and one block's records must fit one
  // message (its length in bytes is a 32-bit count).
  const long limit = INT_MAX / (static_cast<long>(sizeof(double)) * nv);
  // With 5 slots a record takes 40 bytes, which allows 53687091 records per block.
  if (need > limit)
    ORV_FAIL(local, free_text("ERROR: tracer store full:", need, "records in one block of this process exceed the", limit,
                          "that a store can hold; use fewer ntracers or more processes"));
  // Growing by half keeps repeated single additions from copying the store each time: a full store
  // of 1000 that needs 1001 grows to 1516. The result is never below need, which has already been
  // tested against limit.
  const long grown = std::min(limit, std::max(need, ts.ntrpn_max + ts.ntrpn_max / 2L + 16));
  FArray<double, 3> tra;
  {
    const AllocScope scope("the tracer store, grown beyond the records per process that ntracers sizes it for");
    tra.allocate(Range{1, nv}, Range{1, static_cast<int>(grown)}, Range{1, nbpn});
  }
  for (int ib = 1; ib <= nbpn; ++ib)
    if (ts.ntrl(ib) > 0)
      std::memcpy(&tra(1, 1, ib), ts.record(1, ib), sizeof(double) * nv * static_cast<std::size_t>(ts.ntrl(ib)));
  // Pointers obtained from record() before this no longer refer to the store, so callers must
  // reserve first and take their pointers afterwards.
  ts.tra = std::move(tra);
  ts.ntrpn_max = static_cast<int>(grown);
}

bool tracer_point_is_mine(double x, double y, double z, int ib) {
  const geominfo& g = grid.gl;
  // ib is the block number in the whole run; blocks of other processes are refused.
  if (ib <= g.ib0 || ib > g.ib0 + g.nbpn) return false;
  const int ix = global_tracer_cell(x, grid.dx, grid.nxtot, grid.domain_width(1)) - g.ix0;
  const int iy = global_tracer_cell(y, grid.dy, grid.nytot, grid.domain_width(2)) - g.iy0;
  // The limit tables reach one cell beyond the sub-block, so only the lookup index is clamped. The
  // tests below use the unclamped cell, and a far-off point still fails.
  const int ixc = std::clamp(ix, -1, g.nxpn), iyc = std::clamp(iy, -1, g.nypn);
  if (ix < g.yy_ixmin(iyc) || ix > g.yy_ixmax(iyc)) return false;
  if (iy < g.yy_iymin(ixc) || iy > g.yy_iymax(ixc)) return false;
  // A point on the wall between two processes belongs to the one below,
  // as it belongs to the layer below on one process (tracer_layer); the
  // domain's bottom wall belongs to the lowest process.
  const double zb = grid.zl(0, 0), zt = grid.zl(0, g.nzpn);
  // Written as a negation so that a NaN height is refused too.
  if (!(z <= zt)) return false;
  return g.bot ? z >= zb : z > zb;
}

bool tracer_point_in_domain(double x, double y, double z) {
  const geominfo& g = grid.gl;
  const int ic = global_tracer_cell(x, grid.dx, grid.nxtot, grid.domain_width(1));
  const int jc = global_tracer_cell(y, grid.dy, grid.nytot, grid.domain_width(2));
  if (ic < 0 || ic >= grid.nxtot || jc < 0 || jc >= grid.nytot) return false;
  if (ic < g.yy_ixgmin(jc) || ic > g.yy_ixgmax(jc) || jc < g.yy_iygmin(ic) || jc > g.yy_iygmax(ic)) return false;
  return z >= grid.zg(0, 0) && z <= grid.zg(0, grid.nztot);
}

// Points that this block does not own are dropped silently, so a caller may offer the same point
// to several processes. colours is read only with tracers_everywhere and must then hold xxnpos -
// typepos + 1 values, 4 for slots 4 to 7; strain is read only with tracers_strain and must hold
// nine.
void add_tracer(TracerStore& ts, double x, double y, double z, int ib, const double* colours, const double* strain,
                int contnr) {
  if (!tracer_point_is_mine(x, y, z, ib)) return;
  const tracerstuff_t& t = tracerstuff;
  const int ibl = ib - grid.gl.ib0;
  reserve_tracer_records(ts, ibl, 1);
  const int i = ++ts.ntrl(ibl);
  double* r = ts.record(i, ibl);
  r[0] = control.twod_yz ? 0.0 : x;
  r[1] = control.twod_xz ? 0.0 : y;
  r[2] = z;
  double xs = x, ys = y;
  if (control.yinyang) {
    r[t.overlappos - 1] = yinyang_overlap_flag(ib, x, y);
    // Start positions are recorded in the frame of block 1, so a point of block 2 is converted.
    // The transform works on full angles, hence theta0 and phi0 are added before and subtracted
    // after.
    if (ib == 2) {
      double th = 0, ph = 0;
      yintoyang(x + grid.theta0, y + grid.phi0, th, ph);
      xs = th - grid.theta0;
      ys = ph - grid.phi0;
    }
  }
  if (t.tracers_temperature) r[t.temppos - 1] = 0.0;
  if (t.tracers_everywhere) {
    std::copy(colours, colours + (t.xxnpos - t.typepos + 1), r + t.typepos - 1);
    // Has to follow the copy, since the ContNr slot lies inside the range just copied.
    if (control.cont_tracers) r[t.contpos - 1] = contnr;
  }
  if (t.tracers_strain) std::copy(strain, strain + 9, r + t.defpos - 1);
  if (t.tracers_recstartpos) {
    r[t.startpos - 1] = xs;
    r[t.startpos] = ys;
    r[t.startpos + 1] = z;
  }
}

namespace {

bool in_yinyang_active_region(const geominfo& g, int ix, int iy) {
  const int iyc = std::clamp(iy, -1, grid.nytot), ixc = std::clamp(ix, -1, grid.nxtot);
  return g.yy_ixgmin(iyc) <= ix && ix <= g.yy_ixgmax(iyc) && g.yy_iygmin(ixc) <= iy && iy <= g.yy_iygmax(ixc);
}

// Distance (radians on the unit sphere, along the grid lines) of a point
// of colatitude theta and longitude phi of a block's frame from the edges
// of the block's nominal patch; negative outside the patch.
double patch_margin(double theta, double phi) {
  const double pi = std::numbers::pi;
  return std::min(pi / 4 - std::abs(theta - pi / 2), (3 * pi / 4 - std::abs(phi)) * std::sin(theta));
}

}  // namespace

// Where the two blocks overlap, the one whose patch edge is farther away holds the point: margins
// of 0.2 here and 0.1 there give holds = true. A tie goes to block 1. A point that the other block
// does not cover is held here, even if it lies outside this block's region too.
YinYangPlace yinyang_place(int ib, double x, double y) {
  const geominfo& g = grid.gl;
  YinYangPlace p;
  p.in_own = in_yinyang_active_region(g, floor_cell(x, grid.dx), floor_cell(y, grid.dy));
  double th = 0, ph = 0;
  yintoyang(x + grid.theta0, y + grid.phi0, th, ph);
  p.x_other = th - grid.theta0;
  p.y_other = ph - grid.phi0;
  p.in_other = in_yinyang_active_region(g, floor_cell(p.x_other, grid.dx), floor_cell(p.y_other, grid.dy));
  if (!p.in_other) {
    p.holds = true;
  } else if (!p.in_own) {
    p.holds = false;
  } else {
    const double own = patch_margin(x + grid.theta0, y + grid.phi0), other = patch_margin(th, ph);
    p.holds = own > other || (own == other && ib == 1);
  }
  return p;
}

double yinyang_overlap_flag(int ib, double x, double y) { return yinyang_place(ib, x, y).holds ? 0.0 : 1.0; }

// Makes no ownership test, so the caller must already know that the record belongs in block ibl.
int append_tracer_record(TracerStore& ts, const double* record, int ibl) {
  reserve_tracer_records(ts, ibl, 1);
  const int i = ++ts.ntrl(ibl);
  std::memcpy(ts.record(i, ibl), record, sizeof(double) * tracerstuff.ntracervar);
  return 0;
}

int add_oldtracer(TracerStore& ts, const double* record, int ib) {
  if (!tracer_point_is_mine(record[0], record[1], record[2], ib)) return 0;
  const int ibl = ib - grid.gl.ib0;
  reserve_tracer_records(ts, ibl, 1);
  const int i = ++ts.ntrl(ibl);
  std::memcpy(ts.record(i, ibl), record, sizeof(double) * tracerstuff.ntracervar);
  return 0;
}

// The order of records is not kept. With records A, deleted, B, deleted, the end is trimmed to 3,
// B moves into place 2 and ntrl becomes 2. Record numbers held from before are invalid afterwards,
// and since ntrg is summed at the end, every process must call this.
void consolidate_tracers(TracerStore& ts) {
  const int nv = tracerstuff.ntracervar, tp = tracerstuff.typepos;
  for (int ib = 1; ib <= grid.gl.nbpn; ++ib) {
    auto deleted = [&](int i) { return ts.tra(tp, i, ib) == deleted_tracer; };
    int n = ts.ntrl(ib);
    int i = 1;
    // Each pass moves one tail record into a hole and trims deleted records
    // from the new end; i and n only move towards each other.
    for (;;) {
      while (n > 0 && deleted(n)) --n;
      while (i < n && !deleted(i)) ++i;
      if (i >= n) break;
      std::memcpy(ts.record(i, ib), ts.record(n, ib), sizeof(double) * nv);
      --n;
    }
    ts.ntrl(ib) = n;
  }
  update_ntrg(ts);
}

void update_ntrg(TracerStore& ts) {
  const geominfo& g = grid.gl;
  ts.ntrg.fill(0);
  // Each process fills in only its own blocks and leaves zeros elsewhere, so the sum puts every
  // count in place: {5, 0} and {0, 7} give {5, 7}.
  for (int k = 1; k <= g.nbpn; ++k) ts.ntrg(g.ib0 + k) = ts.ntrl(k);
  gisum(ts.ntrg.data(), grid.nbtot, g);
}

void delete_0mass_tracers(TracerStore& ts) {
  const tracerstuff_t& t = tracerstuff;
  int counts[2] = {0, 0};
  if (t.masspos > 0) {
    for (int ib = 1; ib <= grid.gl.nbpn; ++ib)
      for (int i = 1; i <= ts.ntrl(ib); ++i) {
        double& m = ts.tra(t.masspos, i, ib);
        if (m == 0.0) {
          ts.tra(t.typepos, i, ib) = deleted_tracer;
          ++counts[0];
        } else if (m < t.tracer_ideal_mass * ultra_low_mass) {
          m = 0.0;
          ts.tra(t.typepos, i, ib) = deleted_tracer;
          ++counts[1];
        }
      }
  }
  // Summed before the branch so that all processes decide alike; consolidate_tracers communicates
  // and would hang if only some entered it.
  gisum(counts, 2, grid.gl);
  if (counts[0] + counts[1] >= 1) {
    consolidate_tracers(ts);
    console::form("(a,i8,a,i8,a)", "   Deleted ", counts[0], " empty and ", counts[1], " ultra-low mass tracers");
  }
}

void check_tratype_range(double& t) {
  struct snap {
    double lo, hi, to;
  };
  // Types slightly off a whole number are snapped back, each on one side only: 1.004 becomes 1 and
  // 1.995 becomes 2, while 0.995 stays. Both bounds are exclusive.
  static constexpr snap table[] = {{1, 1.01, 1},   {3, 3.01, 3},     {5, 5.01, 5}, {10, 10.01, 10},
                                   {-0.01, 0, 0}, {1.99, 2, 2},     {3.99, 4, 4}, {8.99, 9, 9}};
  for (const snap& s : table)
    if (t > s.lo && t < s.hi) {
      t = s.to;
      return;
    }
}

void check_ntrl(const TracerStore& ts) {
  for (int ib = 1; ib <= grid.gl.nbpn; ++ib)
    if (ts.ntrl(ib) > ts.ntrpn_max) ORV_FAIL(local, "Too many tracers per node!");
}

// The copy starts with zero mass, so the caller has to give it some before delete_0mass_tracers
// runs, which would remove it.
void copy_tracer_0mass_newtype(TracerStore& ts, int i, int ibl, double t) {
  reserve_tracer_records(ts, ibl, 1);
  const int n = ++ts.ntrl(ibl);
  std::memcpy(ts.record(n, ibl), ts.record(i, ibl), sizeof(double) * tracerstuff.ntracervar);
  if (tracerstuff.masspos > 0) ts.tra(tracerstuff.masspos, n, ibl) = 0.0;
  ts.tra(tracerstuff.typepos, n, ibl) = t;
}

double tramasstotal(double w1, double w2, double h, double x0, double z0) {
  double v = 0;
  const double rc = grid.r_cmb;
  if (control.cylindrical) {
    // Midpoint radius times height equals (r2^2 - r1^2) / 2, so the annulus area is exact.
    v = w1 * w2 * (rc + z0 + h / 2) * h;
  } else if (control.spherical) {
    // Integral of r^2 over the height: radii 1 to 2 give 7/3. For yin-yang it is multiplied by 4
    // pi for the full shell, and the widths are ignored.
    const double s = (std::pow(rc + z0 + h, 3) - std::pow(rc + z0, 3)) / 3;
    if (control.yinyang)
      v = 12.566370614359172 * s;
    else
      v = (std::cos(x0 + grid.theta0) - std::cos(x0 + grid.theta0 + w1)) * w2 * s;
  } else if (control.axisymmetric) {
    ORV_FAIL(collective, "axisymmetric tracer volume not implemented");
  } else {
    v = w1 * w2 * h;
  }
  return frhomean(z0, z0 + h) * v;
}

int tracer_storage_size(int ntracers, double d_region) {
  const geominfo& g = grid.gl;
  // An even share per block with fourfold headroom, used where layers need not differ in mass.
  if (g.nnz < 2 || !(control.spherical || control.compressible)) return 4 * ((ntracers / g.nbpn) / g.nnodes);
  const double w1 = grid.domain_width(1), w2 = grid.domain_width(2);
  const double zb = grid.zg(0, g.iz0), zt = grid.zg(0, g.iz0 + g.nzpn);
  const double nh = static_cast<double>(g.nnx) * g.nny * g.nnb;
  const double m_total = tramasstotal(w1, w2, d_region, 0, 0);
  const double f1 = tramasstotal(w1, w2, zt - zb, 0, 0) / nh / m_total;
  // Height of the tracer region inside this process's layer, clamped at 0: a layer from 0.5 to 1
  // with d_region 0.7 gives 0.2, and with 0.3 gives 0.
  const double f2 = tramasstotal(w1, w2, std::max(zb, std::min(zt, d_region)) - zb, 0, zb) / nh / m_total;
  return 6 * static_cast<int>(std::lround(ntracers * std::max(f1, f2)));
}

}  // namespace orv
