// Global statistics of distributed fields: layer profiles with layer minima
// and maxima, volume and mass means, root-mean-square norms, extremes and the
// removal of horizontal means. Every result is the same on all processes of
// the record's comm_mesh; the reducing routines are collective over it.
//
// Sums run over the owned cells (rows iy = 0..ny-1, x from yy_ixmin(iy) to
// yy_ixmax(iy), layers 0..nz-1, all blocks), which on the Yin-Yang shell
// count every point of the sphere once. Minima start at the largest 64-bit
// real and maxima at its negative; a NaN never replaces a number in an
// extreme, a number replaces a NaN; sums propagate NaN.
//
// Fields are passed as views with the layout of the record g
// (field_layout.hpp): (x, y, z, block[, component]) from (-1, -1, -1, 1[, 1])
// to (nxpn + xyghost, nypn + xyghost, nzpn, nbpn[, nc]), xyghost 1 for the
// velocity-pressure layout, 0 otherwise. A view of other bounds ends the run
// with an error naming the routine.
#pragma once

#include <span>
#include <string>

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Layer profile of component 1 (or of the speed, keywords "vec"/"hvec") into
// rprof: three values per global layer k (mean, minimum, maximum) at
// rprof[3k], rprof[3k+1], rprof[3k+2]. Layers 0..nnz*nz for plain values
// (the last one from the top process's ghost layer), 0..nnz*nz-1 for "vec"
// and "hvec"; a shorter rprof ends the run. Keywords: "vec" speed, "hvec"
// horizontal speed, "abs" |a|, "mlog" geometric (logarithmic) mean; anything
// else the values as they are.
void gfield_zprof(FView<const double, 5> a, int xyghost, const geominfo& g, std::span<double> rprof,
                  const std::string& fn);
// The same for a scalar field (scalar layout of g).
void gfield_zprof(FView<const double, 4> a, const geominfo& g, std::span<double> rprof, const std::string& fn);

// Volume mean of the scalar field a (scalar layout of g; other bounds end
// the run); global minimum and maximum.
double gfield_volmean(FView<const double, 4> a, const geominfo& g, double& amin, double& amax);

// Mean of a weighted by mass (dens times volume); global minimum and maximum of a.
double gfield_massmean(FView<const double, 4> a, FView<const double, 4> dens, const geominfo& g, double& amin,
                       double& amax);

// Root mean square of the scalar field a (scalar layout of g), volume-weighted
// (vol_avg) or per cell.
double gfield_rms(FView<const double, 4> a, const geominfo& g, bool vol_avg);

// Volume-weighted root-mean-square deviation of a from its layer means;
// with `ratio` each deviation is divided by b averaged to the cell's lower
// face (cells where that average is exactly zero are skipped); b is read only
// with `ratio`.
double rhsratio_rms(FView<const double, 4> a, FView<const double, 4> b, const geominfo& g, bool ratio);

// Root-mean-square speed of the velocity-pressure field v at the cell
// centres; global minimum and maximum speed.
double gvec_rmsminmax(FView<const double, 5> v, const geominfo& g, double& vmin, double& vmax);

// Subtracts the layer means from every value of layers 0..nz of a scalar
// field of the finest grid, ghost columns included.
void global_rm_hmean(FView<double, 4> a);

// Global minimum and maximum over all interior cells of a scalar field of
// the finest grid (not only the owned ones); NaN when every value is NaN.
void gfield_minmax(FView<const double, 4> a, double& amin, double& amax);

// This process's minimum and maximum of component 1 over its owned cells,
// folded with the value of cell (nx/2, ny/2, nz/2) of block 1. No reduction.
void field_minmax(FView<const double, 5> a, int xyghost, const geominfo& g, double& amin, double& amax);

// Cell-wise sum of components 1..n of f (n >= 1), ghosts included.
FArray<double, 4> component_sum(FView<const double, 5> f, int n);

// Minimum and maximum of the values of a; the start values when a is empty;
// NaN when every value is NaN.
void minmax(std::span<const double> a, double& amin, double& amax);

// Mean over the depth band depthmin..depthmax below the top (keyword "mean",
// "mlog" geometric or "rms"), layers weighted by the fraction inside the
// band; minimum and maximum over all owned cells. Finest grid only (the
// layer walls are this process's slice of the global levels).
double gfield_volmean_radial_bloc(FView<const double, 4> a, const geominfo& g, double& amin, double& amax,
                                  double depthmin, double depthmax, const std::string& fn);
// The same with every term weighted by ed squared.
double gfield_volmean_radial_bloc_eff(FView<const double, 4> a, FView<const double, 4> ed, const geominfo& g,
                                      double& amin, double& amax, double depthmin, double depthmax,
                                      const std::string& fn);

}  // namespace orv
