// Melting and freezing on the tracers: the melt change of every cell is
// carried out by moving mass between the cell's solid basalt-harzburgite
// tracers and its molten ones. No tracer switches phase as a whole: in a
// melting cell each solid tracer gives up part of its mass to a zero-mass
// molten copy made for the step, in a freezing cell each molten tracer gives
// up part of its mass to a solid copy. Trace elements travel with the moved
// mass (batch partitioning with fractional melting and crystallisation).
// In oxide mode the tracers carry oxide fractions and the moved mass keeps
// the oxide balance of the cell.
#pragma once

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Carries out the melt change df (melt-field layout, positive melting) of
// every interior cell on the tracers, then applies it to f and c and
// rebuilds both from the tracers (tracers_to_cf with rho and cont_nrc),
// checks them (cf_check) and deletes the tracers left without mass.
// total_time is recorded on the tracers of melting cells. A cell whose
// change needs a tracer group it lacks drops the change: its rock fields of
// df and its dt become 0. nx, ny, nz, nb are the local sizes of the finest
// grid. Process 0 prints the counts of copies, the dropped cells and the
// melting and freezing statistics. Collective.
void melt_freeze_continuous_tracers(TracerStore& ts, double total_time, FView<double, 5> c, FView<double, 5> f,
                                    FView<double, 5> df, FView<double, 4> dt, FView<const double, 4> rho, int nx,
                                    int ny, int nz, int nb, FView<double, 4> cont_nrc);

// The number of molten basalt-harzburgite tracers of every interior cell
// from the current per-cell lists (the caller rebuilds them first, as the
// melt change does), 0 in the ghost cells; nmolten has the scalar layout of
// the finest grid. Local.
void molten_tracer_counts(const TracerStore& ts, FView<int, 4> nmolten);

}  // namespace orv
