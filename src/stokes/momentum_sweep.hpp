// The point relaxation of one momentum equation, shared by the relaxation
// kernels that compute the residual from the viscosity directly and those
// that read stored stencils: they differ only in how the residual is
// evaluated and where the diagonal of a point is found.
#pragma once

#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/timing_table.hpp"
#include "state/geominfo.hpp"
#include "stokes/momentum_residuals.hpp"
#include "stokes/relax_form.hpp"
#include "stokes/stokes_fields.hpp"

namespace orv {

// What distinguishes the sweeps of the three equations.
struct MomentumEquation {
  int comp;                   // equation and velocity component relaxed (1 x, 2 y, 3 z)
  int relax_slot, comm_slot;  // timing
};

// One or two passes (two with red-black ordering) of equation e over its
// update set: the x-faces ixmin4xmom..ixmax4xmom of every row, the y-faces
// iymin4ymom..iymax4ymom, the z-faces izmin4zmom..nz-1. Each pass calls
// residual(irb), which fills res for pass irb, then moves every point of
// the pass's colour by -res * alpha / diagonal (a zero diagonal sets
// the velocity to 0; a NaN one counts as non-zero) and refreshes the
// velocity's ghosts. row_diagonal(j, k, b) gives, for the row (j, k) of
// block b, a callable that returns the diagonal of point i.
template <class Residual, class RowDiagonal>
void momentum_sweep(const MomentumEquation& e, const View5& u, const View4& res, const geominfo& g, int nx, int ny,
                    int nz, int nb, double alpha, const RelaxForm& form, Residual&& residual,
                    RowDiagonal&& row_diagonal) {
  const double t0 = dclock();
  const View4 v = component(u, e.comp);
  const bool colour = form.settings().iter.redblack;
  const int npass = colour ? 2 : 1;
  const int i0 = e.comp == 1 ? g.ixmin4xmom : 0, i1 = e.comp == 1 ? g.ixmax4xmom : nx - 1;
  const int j0 = e.comp == 2 ? g.iymin4ymom : 0, j1 = e.comp == 2 ? g.iymax4ymom : ny - 1;
  const int k0 = e.comp == 3 ? g.izmin4zmom : 0;
  double t2 = t0;
  for (int irb = 0; irb < npass; ++irb) {
    residual(irb);
    for (int b = 1; b <= nb; ++b)
      for (int k = k0; k < nz; ++k)
        for (int j = j0; j <= j1; ++j) {
          const RowSpan s = row_span(i0, i1, g, j, k, colour, irb);
          double* vr = &v(0, j, k, b);
          const double* rr = &res(0, j, k, b);
          const auto diagonal = row_diagonal(j, k, b);
          for (int i = s.first; i <= s.last; i += s.step) {
            const double d = diagonal(i);
            if (d != 0)
              vr[i] -= rr[i] * alpha / d;
            else
              vr[i] = 0;
          }
        }
    // The z sweep opens every smoothing step (z, continuity, y, x), on a
    // field that may come changed from outside (a prolonged correction, a
    // zero start): it sets the walls of every component. The continuity
    // sweep sets them all again; the y and x sweeps then change only their
    // own component, whose walls are all that can differ.
    const double t1 = dclock();
    v_sidesbcs(u, g, form.walls(), e.comp, e.comp == 3 ? Walls::all : Walls::exchanged);
    t2 = timing_add(e.comm_slot, t1);
  }
  // The sweep ends with its last halo update: one clock reading serves both.
  timing_add_span(e.relax_slot, t0, t2);
}

}  // namespace orv
