#include "stokes/prolong_vp.hpp"

#include <algorithm>
#include <vector>

#include "base/fatal.hpp"
#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_transfer.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/control.hpp"
#include "state/viscostuff.hpp"
#include "parallel/field_layout.hpp"

namespace orv {
namespace {

// Index triples are ordered x, y, z; `d` names a direction 0, 1, 2.
struct Idx {
  int v[3];
  int& operator[](int d) { return v[d]; }
  int operator[](int d) const { return v[d]; }
};

int floor_half(int t) { return t >= 0 ? t / 2 : -((1 - t) / 2); }

// Lower coarse index of the two that bracket fine transverse index t.
int bracket_low(int t) { return (t % 2 == 0) ? t / 2 - 1 : floor_half(t - 1); }

// Centre rule of one direction: fine index f takes 3/4 of its own coarse
// index and 1/4 of the neighbour on f's side.
void centre_rule(int f, int (&ic)[2], double (&w)[2]) {
  const int I = f / 2;
  ic[0] = I;
  ic[1] = (f % 2 == 0) ? I - 1 : I + 1;
  w[0] = 0.75;
  w[1] = 0.25;
}

// Along rule: even fine face 2I is coarse face I, odd 2I+1 the mean of I, I+1.
void along_rule(int f, int (&ic)[2], double (&w)[2]) {
  const int I = f / 2;
  ic[0] = I;
  ic[1] = I + 1;
  if (f % 2 == 0) {
    w[0] = 1.0;
    w[1] = 0.0;
  } else {
    w[0] = w[1] = 0.5;
  }
}

struct Kernel {
  FView<const double, 5> uc;
  FView<double, 5> uf;
  FView<const double, 5> ef;
  FView<const double, 6> af;
  int nf[3], nc[3], r[3];
  bool flat[3];
  // The stencils af are stored (the solver's store_stencil).
  bool stored = false;

  // Last fine index written across a direction: the interior, and in a flat
  // direction also the ghost plane 1.
  int across_hi(int d) const { return flat[d] ? 1 : nf[d] - 1; }

  double ucv(const Idx& i, int ib, int c) const { return uc(i[0], i[1], i[2], ib, c); }
  double& ufv(const Idx& i, int ib, int c) const { return uf(i[0], i[1], i[2], ib, c); }
  double efv(const Idx& i, int ib, int slot) const { return ef(i[0], i[1], i[2], ib, slot); }

  // Row by row over the fine cells of each row of coarse cells: first the
  // sums of 1/d over the fine cells of every coarse cell, then the scaled
  // values.
  void pressure_operator_dependent(int ib) const {
    const int econt = viscostuff.econt;
    const bool stencil = stored;
    const double nsub = r[0] * r[1] * r[2];
    // Continuity diagonals of fine row (j, k): first element and distance
    // between neighbours along x.
    const std::ptrdiff_t dstep = stencil ? &af(7, 1, 0, 0, ib, 4) - &af(7, 0, 0, 0, ib, 4) : 1;
    auto diag_row = [&](int j, int k) { return stencil ? &af(7, 0, j, k, ib, 4) : &ef(0, j, k, ib, econt); };
    std::vector<double> sums(static_cast<std::size_t>(std::max(nc[0], 1)));
    for (int kc = 0; kc < nc[2]; ++kc)
      for (int jc = 0; jc < nc[1]; ++jc) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int e = 0; e < r[2]; ++e)
          for (int b = 0; b < r[1]; ++b) {
            const double* dr = diag_row(r[1] * jc + b, r[2] * kc + e);
            for (int ic = 0; ic < nc[0]; ++ic)
              for (int a = 0; a < r[0]; ++a) {
                const double d = dr[(r[0] * ic + a) * dstep];
                if (d != 0.0) sums[ic] += 1.0 / d;
              }
          }
        const double* v = &uc(0, jc, kc, ib, 4);
        for (int e = 0; e < r[2]; ++e)
          for (int b = 0; b < r[1]; ++b) {
            const int j = r[1] * jc + b, k = r[2] * kc + e;
            const double* dr = diag_row(j, k);
            double* out = &uf(0, j, k, ib, 4);
            for (int ic = 0; ic < nc[0]; ++ic) {
              // Fine cells with d = 0, and coarse cells whose fine cells all
              // have d = 0, keep zero.
              if (sums[ic] == 0.0) continue;
              const double scale = nsub / sums[ic];
              for (int a = 0; a < r[0]; ++a) {
                const int i = r[0] * ic + a;
                const double d = dr[i * dstep];
                if (d != 0.0) out[i] = v[ic] / d * scale;
              }
            }
          }
      }
  }

  void pressure_plain(int ib) const {
    const int exx = viscostuff.exx;
    for (int k = 0; k <= across_hi(2); ++k)
      for (int j = 0; j <= across_hi(1); ++j)
        for (int i = 0; i <= across_hi(0); ++i) {
          if (ef(i, j, k, ib, exx) == 0.0) continue;
          int cx[2], cy[2], cz[2];
          double wx[2], wy[2], wz[2];
          centre_rule(i, cx, wx);
          centre_rule(j, cy, wy);
          centre_rule(k, cz, wz);
          double sum = 0.0;
          for (int e = 0; e < 2; ++e)
            for (int b = 0; b < 2; ++b)
              for (int a = 0; a < 2; ++a) sum += wx[a] * wy[b] * wz[e] * uc(cx[a], cy[b], cz[e], ib, 4);
          uf(i, j, k, ib, 4) = sum;
        }
  }

  // Velocity component of direction d (component d+1), linear along d and
  // bilinear across. Row by row: the y and z rules of a fine row fix up to
  // four coarse rows and their weights; their weighted sum along x is
  // formed once per coarse index, and the x rule then takes one or two of
  // those sums for each fine point.
  void velocity_plain(int ib, int d) const {
    const int c = d + 1;
    int hi[3];
    for (int e = 0; e < 3; ++e) hi[e] = (e == d) ? nf[e] : across_hi(e);
    auto rule = [d](int e, int f, int (&ci)[2], double (&w)[2]) { (e == d ? along_rule : centre_rule)(f, ci, w); };
    // Coarse x indices that the x rule can reach: -1..nc+1.
    std::vector<double> sums(static_cast<std::size_t>(nc[0] + 3));
    double* const t = sums.data() + 1;  // t[I] for I = -1..nc[0]+1
    for (int k = 0; k <= hi[2]; ++k) {
      int cz[2];
      double wz[2];
      rule(2, k, cz, wz);
      for (int j = 0; j <= hi[1]; ++j) {
        int cy[2];
        double wy[2];
        rule(1, j, cy, wy);
        const double* row[4];
        double w[4];
        int nrow = 0;
        for (int z = 0; z < 2; ++z)
          for (int y = 0; y < 2; ++y) {
            const double wt = wy[y] * wz[z];
            // A zero weight may stand for a coarse row beyond the field.
            if (wt == 0.0) continue;
            row[nrow] = &uc(0, cy[y], cz[z], ib, c);
            w[nrow++] = wt;
          }
        for (int I = -1; I <= nc[0] + 1; ++I) {
          double sum = 0.0;
          for (int m = 0; m < nrow; ++m) sum += w[m] * row[m][I];
          t[I] = sum;
        }
        double* out = &uf(0, j, k, ib, c);
        if (d == 0) {
          // Along x: even faces take their coarse face, odd ones the mean.
          for (int i = 0; i <= hi[0]; ++i) out[i] = (i % 2 == 0) ? t[i / 2] : 0.5 * (t[i / 2] + t[i / 2 + 1]);
        } else {
          // Across x: 3/4 of the own coarse cell, 1/4 of the neighbour on
          // the fine cell's side.
          for (int i = 0; i <= hi[0]; ++i) {
            const int I = i / 2;
            out[i] = 0.75 * t[I] + 0.25 * t[(i % 2 == 0) ? I - 1 : I + 1];
          }
        }
      }
    }
  }

  static int normal_slot(int d) {
    return d == 0 ? viscostuff.exx : (d == 1 ? viscostuff.eyy : viscostuff.ezz);
  }

  // Viscosity-weighted velocity, three dimensions: the even along positions
  // from the four coarse corners of the dual cell, weighted by the viscosity
  // on the fine side of each corner.
  void velocity_operator_3d(int ib, int d) const {
    const int c = d + 1, p = (d + 1) % 3, q = (d + 2) % 3;
    const int sn = normal_slot(d);
    for (int I = 0; I <= nc[d]; ++I) {
      const int f = 2 * I;
      for (int tq = -1; tq <= nf[q]; ++tq)
        for (int tp = -1; tp <= nf[p]; ++tp) {
          const int p0 = bracket_low(tp), q0 = bracket_low(tq);
          double sw = 0.0, swu = 0.0;
          for (int b = 0; b < 2; ++b)
            for (int a = 0; a < 2; ++a) {
              Idx ci{}, fi{};
              ci[d] = I;
              ci[p] = p0 + a;
              ci[q] = q0 + b;
              fi[p] = 2 * p0 + 1 + a;
              fi[q] = 2 * q0 + 1 + b;
              fi[d] = f - 1;
              double w = efv(fi, ib, sn);
              fi[d] = f;
              w = 0.5 * (w + efv(fi, ib, sn));
              sw += w;
              swu += w * ucv(ci, ib, c);
            }
          Idx near{};
          near[d] = I;
          near[p] = floor_half(tp);
          near[q] = floor_half(tq);
          const double un = ucv(near, ib, c);
          // Where all four weights vanish (zero viscosity) the nearest corner
          // stands alone.
          const double m = sw != 0.0 ? swu / sw : un;
          Idx out{};
          out[d] = f;
          out[p] = tp;
          out[q] = tq;
          ufv(out, ib, c) = 0.5 * (un + m);
        }
    }
  }

  // Two dimensions: a flux-continuous rule across the one transverse
  // direction t, with the shear viscosities of the component's edges.
  void velocity_operator_2d(int ib, int d, int t, int edge_slot) const {
    const int c = d + 1;
    for (int I = 0; I <= nc[d]; ++I) {
      const int f = 2 * I;
      for (int T0 = -1; T0 <= nc[t] - 1; ++T0) {
        Idx ci{}, ei{};
        ci[d] = I;
        ci[t] = T0;
        const double ua = ucv(ci, ib, c);
        ci[t] = T0 + 1;
        const double ub = ucv(ci, ib, c);
        ei[d] = f;
        ei[t] = 2 * T0 + 1;
        const double e1 = efv(ei, ib, edge_slot);
        ei[t] = 2 * T0 + 2;
        const double e2 = efv(ei, ib, edge_slot);
        ei[t] = std::min(2 * T0 + 3, nf[t]);
        const double e3 = efv(ei, ib, edge_slot);
        Idx o{};
        o[d] = f;
        if (e1 > 0.0 && e2 > 0.0 && e3 > 0.0) {
          const double h = 2.0 / (1.0 / e2 + 0.5 / e1 + 0.5 / e3) * (ub - ua) / 4.0;
          o[t] = 2 * T0 + 1;
          ufv(o, ib, c) = ua + h / e1;
          o[t] = 2 * T0 + 2;
          ufv(o, ib, c) = ub - h / e3;
        } else {
          // Zero viscosity on an edge: plain linear interpolation.
          o[t] = 2 * T0 + 1;
          ufv(o, ib, c) = 0.75 * ua + 0.25 * ub;
          o[t] = 2 * T0 + 2;
          ufv(o, ib, c) = 0.25 * ua + 0.75 * ub;
        }
      }
    }
  }

  // Odd along positions: viscosity-weighted mean of the two even neighbours.
  void velocity_operator_odd(int ib, int d, int lo_p, int hi_p, int lo_q, int hi_q) const {
    const int c = d + 1, p = (d + 1) % 3, q = (d + 2) % 3;
    const int sn = normal_slot(d);
    for (int f = 1; f <= nf[d] - 1; f += 2)
      for (int tq = lo_q; tq <= hi_q; ++tq)
        for (int tp = lo_p; tp <= hi_p; ++tp) {
          Idx i{};
          i[p] = tp;
          i[q] = tq;
          i[d] = f - 1;
          const double um = ufv(i, ib, c), em = efv(i, ib, sn);
          i[d] = f + 1;
          const double up = ufv(i, ib, c);
          i[d] = f;
          const double ep = efv(i, ib, sn);
          ufv(i, ib, c) = (em + ep) != 0.0 ? (um * em + up * ep) / (em + ep) : 0.5 * (um + up);
        }
  }

  void velocity_operator(int ib) const {
    const viscostuff_t& v = viscostuff;
    if (control.twod_xz || control.twod_yz) {
      // The flat direction h and the coarsened horizontal one.
      const int h = control.twod_xz ? 0 : 1;
      const int shear_h = control.twod_xz ? v.exz : v.eyz;  // horizontal velocity, edges across z
      const int shear_z = control.twod_xz ? v.ezx : v.ezy;  // vertical velocity, edges across h
      velocity_operator_2d(ib, h, 2, shear_h);
      velocity_operator_2d(ib, 2, h, shear_z);
      // Odd positions along the direction, at the flat index 0 only.
      auto odd = [&](int d, int t) {
        const int p = (d + 1) % 3;
        const bool t_is_p = (p == t);
        if (t_is_p)
          velocity_operator_odd(ib, d, -1, nf[t], 0, 0);
        else
          velocity_operator_odd(ib, d, 0, 0, -1, nf[t]);
      };
      odd(h, 2);
      odd(2, h);
      return;
    }
    for (int d = 0; d < 3; ++d) {
      velocity_operator_3d(ib, d);
      const int p = (d + 1) % 3, q = (d + 2) % 3;
      velocity_operator_odd(ib, d, -1, nf[p], -1, nf[q]);
    }
  }
};

}  // namespace

void u_to_fine_ncpusame(FView<const double, 5> uc, int nxc, int nyc, int nzc, int nb, FView<double, 5> uf,
                        FView<const double, 5> ef, FView<const double, 6> af, int nxf, int nyf, int nzf,
                        const geominfo& gf, const RelaxForm& form) {
  const multig_t& mg = form.settings().multi;
  const double t0 = dclock();
  Kernel k{uc, uf, ef, af, {nxf, nyf, nzf}, {nxc, nyc, nzc}, {nxf / nxc, nyf / nyc, nzf / nzc}, {}};
  k.flat[0] = control.twod_yz;
  k.flat[1] = control.twod_xz;
  k.flat[2] = false;
  k.stored = form.settings().iter.store_stencil;
  uf.fill(0.0);
  for (int ib = 1; ib <= nb; ++ib) {
    if (mg.matrix_dep_pinterp)
      k.pressure_operator_dependent(ib);
    else
      k.pressure_plain(ib);
    if (mg.matrix_dep_vinterp) {
      k.velocity_operator(ib);
    } else {
      for (int d = 0; d < 3; ++d)
        if (!k.flat[d]) k.velocity_plain(ib, d);
    }
  }
  vp_sidesbcs(uf, gf, form.walls());
  timing_add(timing_t::tofine, t0);
}

void u_to_fine(FView<double, 5> uc, int nxc, int nyc, int nzc, int nbc, const geominfo& gc0, const geominfo& gc2,
               FView<double, 5> uf, FView<const double, 5> ef, FView<const double, 6> af, int nxf, int nyf,
               int nzf, int nbf, const geominfo& gf0, const geominfo& gf1, const RelaxForm& form) {
  check_layout(uc, vp_layout(nxc, nyc, nzc, nbc), "u_to_fine");
  check_layout(uf, vp_layout(nxf, nyf, nzf, nbf), "u_to_fine");
  if (gc0.nnodes == gf0.nnodes) {
    if (control.me_verbose) console::line(console::always, "to_fine - same #cpus");
    u_to_fine_ncpusame(uc, nxc, nyc, nzc, nbc, uf, ef, af, nxf, nyf, nzf, gf0, form);
    return;
  }
  const bool odd = (nxf % 2 == 1 && !control.twod_yz) || (nyf % 2 == 1 && !control.twod_xz) || nzf % 2 == 1;
  if (odd) {
    // The fine sub-blocks do not halve: interpolate on the coarse level's
    // processes, then spread the fine result.
    if (control.me_verbose) console::line(console::always, "to_fine THEN to more cpus");
    if (form.settings().multi.matrix_dep_pinterp)
      ORV_FAIL(collective, "u_to_fine: to_fine then to_more_cpus not compatible with matrix_dep_pinterp");
    const int nx1 = gf1.nxpn, ny1 = gf1.nypn, nz1 = gf1.nzpn, nb1 = gf1.nbpn;
    // The interpolation reads the fine viscosity where it interpolates: on
    // the coarse level's processes, so it is gathered there first.
    const int nv = ef.extent(5);
    FArray<double, 5> e1(Range{-1, nx1}, Range{-1, ny1}, Range{-1, nz1}, Range{1, nb1}, Range{1, nv});
    field_to_fewer_cpus(ef, 0, gf0, e1, gf1);
    FArray<double, 5> ui(vp_layout(nx1, ny1, nz1, nb1));
    u_to_fine_ncpusame(uc, nxc, nyc, nzc, nbc, ui.view(), e1.view(), FView<const double, 6>(), nx1, ny1, nz1,
                       gf1, form);
    field_to_more_cpus(ui, 1, gf1, uf, gf0);
    return;
  }
  if (control.me_verbose) console::line(console::always, "to more cpus THEN to_fine", gc0.nnz, gc2.nnz);
  const int nx2 = gc2.nxpn, ny2 = gc2.nypn, nz2 = gc2.nzpn, nb2 = gc2.nbpn;
  FArray<double, 5> ui(vp_layout(nx2, ny2, nz2, nb2));
  field_to_more_cpus(uc, 1, gc0, ui, gc2);
  u_to_fine_ncpusame(ui.view(), nx2, ny2, nz2, nb2, uf, ef, af, nxf, nyf, nzf, gf0, form);
}

}  // namespace orv
