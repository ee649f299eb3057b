// Halo exchange: refreshes the ghost layer around each process's sub-block
// from the neighbouring processes (messages), from itself across a periodic
// direction held by one process (local copy) and, on the Yin-Yang shell,
// from the other block (interpolation, see yinyang_fill.hpp). Physical walls
// are left alone; the boundary rules fill them afterwards.
//
// A field is passed as a view with the layout of its level g
// (field_layout.hpp): (x, y, z, block, component) with bounds
//   (-1:nxpn+xyghost, -1:nypn+xyghost, -1:nzpn, 1:nbpn, 1:nc),
// first index fastest. xyghost is 0 for cell-centred fields and 1 for the
// velocity-pressure layout (vx, vy, vz, p), whose x and y run one further.
// A view of other bounds ends the run with an error naming the routine.
//
// Every routine is collective over comm_mesh of g: all processes of the
// level call it together with the same arguments. Message tags are a fixed
// base plus the sender's rank in comm_mesh.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"

namespace orv {

// Tag bases of the halo messages.
inline constexpr int it0_ex_pp = 10000;  // general exchange, message to the minus-side neighbour
inline constexpr int it0_ex_pm = 20000;  // add_ghost_sums, message to the minus-side neighbour
inline constexpr int it0_ex_mp = 30000;  // add_ghost_sums, message to the plus-side neighbour
inline constexpr int it0_ex_mm = 40000;  // general exchange, message to the plus-side neighbour
inline constexpr int it0_yy = 50000;     // Yin-Yang partner exchange of interpolated overlap values
inline constexpr int it0pp_x = 60000;    // exchange_xpside
inline constexpr int it0pp_y = 70000;    // exchange_ypside
inline constexpr int it0mm = 80000;      // reserved, unused
inline constexpr int it0pp_zp = 90000;   // exchange_zpside
inline constexpr int it0pp_zm = 100000;  // exchange_zmside
// The x-y exchange in one step: the sender's rank times 27 plus the index of
// the direction in which the message travels.
inline constexpr int it0_ex_all = 110000;

// Refreshes every ghost layer of the selected components of the nc-component
// field a: all components when which > nc, otherwise component `which`
// alone (the Yin-Yang overlap fill always treats all components). The
// result is that of refreshing x, then y, then z, each direction carrying
// the ghost rows the ones before it refreshed: a ghost takes what the
// process offset by its refreshed directions held at that point (its edges
// and corners from the diagonal neighbours, its wall ghosts as the
// neighbour along the wall held them). Where the sub-blocks are split in x
// or y (not on the Yin-Yang shell, whose overlap fill runs between x and y)
// every neighbour in the x-y plane, diagonal ones included, gets its part
// in a single step, and z follows; otherwise x, y and z follow one another.
void exchange_sides(FView<double, 5> a, const geominfo& g, int xyghost, int which);

// exchange_sides of a cell-centred scalar field (scalar_layout of g).
void exchange_sides_scalar(FView<double, 4> a, const geominfo& g);

// The reverse of an exchange, for sums collected per cell (tracer
// deposits): what a process added into its ghost cells next to a
// neighbouring process is added into that process's own cells, in x, then
// y, then z, so that corner sums reach the diagonal neighbour; the ghost
// layers end at zero. Ghost cells at a side of the domain are left alone.
// `a` is cell-centred, (-1:nxpn, -1:nypn, -1:nzpn, 1:nbpn, any component
// range).
void add_ghost_sums(FView<double, 5> a, const geominfo& g);

// One-sided refresh of a one-component cell-centred field: the x-plus ghost
// plane, the y-plus ghost plane, the z-plus ghost layer or the z-minus ghost
// layer (interior cells of the plane only, except the one-process periodic
// copy, which takes the whole plane).
void exchange_xpside(FView<double, 4> a, const geominfo& g);
void exchange_ypside(FView<double, 4> a, const geominfo& g);
void exchange_zpside(FView<double, 4> a, const geominfo& g);
void exchange_zmside(FView<double, 4> a, const geominfo& g);

}  // namespace orv
