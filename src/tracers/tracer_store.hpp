// The tracer store of a run: every tracer's record (position, type, mass,
// composition, trace elements, ...) of each local block. The main program
// owns one TracerStore and passes it by reference, like the fields, to the
// routines that create, move, exchange, write and read tracers; the record
// layout (slot numbers, names, defaults) and the tracer settings stay in the
// record tracerstuff. The store also keeps the tracers' budget, the figures
// of what they carry that change while the run goes on.
//
// Records 1..ntrl(b) of local block b are in use and contiguous (slot index
// fastest, so a whole record is one block of ntracervar reals); records
// above are free and hold stale values. A record whose type slot holds -999
// is deleted and waits for consolidate_tracers.
#pragma once

#include <vector>

#include "base/farray.hpp"

namespace orv {

// Type value of a deleted record.
inline constexpr double deleted_tracer = -999.0;

// What the conservation check keeps from one call to the next.
struct TracerConservation {
  bool first_time = true;
  double mass_old[3] = {0, 0, 0};  // total tracer mass, basalt mass, grid mass
  FArray<double, 1> conc_old;      // mean trace-element concentrations
};

// The tracers of one grid cell (or of the supercell around it), built by
// link_tracers_to_cells: three groups by type code, their counts, the
// cell's tracer mass and the record numbers of its tracers.
struct celltracerinfo {
  int nsolidbshz = 0;   // solid basalt-harzburgite tracers (type 0 to 1)
  int nmoltenbshz = 0;  // molten basalt-harzburgite tracers (type 2 to 3)
  int nother = 0;       // every other type value
  int n = 0;            // entries filled in the list
  double mass = 0;      // sum of the mass slots of the cell's tracers
  // Record numbers (1-based, in the local block of the store): the solid
  // group first, then the molten group, then the others.
  std::vector<int> list;
  // Entry k of the list, k = 1..n.
  int tranum(int k) const { return list[static_cast<std::size_t>(k - 1)]; }
};

// What the tracers carry as the run goes on: figures the time loop updates
// and the time series, the console report, the crust and the tracer files
// read (a continued run reads the outgassed amounts back from its file).
struct TracerBudget {
  double cmass_error = 0;              // percent change of composition mass, from the last tracers-to-fields step
  bool cf_used_lininterp = false;      // the last composition fields from tracers used trilinear weights
  FArray<double, 1> outgassed_amount;  // cumulative outgassed amount, one entry per trace element
};

struct TracerStore {
  FArray<double, 3> tra;  // (slot 1..ntracervar, record 1..ntrpn_max, local block 1..nbpn)
  FArray<int, 1> ntrl;    // records in use per local block
  FArray<int, 1> ntrg;    // tracers per global block, summed over all processes
  int ntrpn_max = 0;      // records per local block; a process's store grows when a block fills
  TracerConservation conservation;
  TracerBudget budget;
  // Per-cell lists of the finest grid (-1:nxpn, -1:nypn, -1:nzpn, 1:nbpn),
  // created by the first link_tracers_to_cells and valid until the store
  // changes; supercelltra only when supercells were asked for.
  FArray<celltracerinfo, 4> celltra;
  FArray<celltracerinfo, 4> supercelltra;

  double* record(int i, int ib) { return &tra(1, i, ib); }
  const double* record(int i, int ib) const { return &tra(1, i, ib); }
};

// Allocates tra (ntracervar slots, ntrpn_max records, the local blocks),
// ntrl (zero) and ntrg of the finest grid's layout.
void allocate_tracer_store(TracerStore& ts, int ntrpn_max);

// Makes room for n more records in local block ibl: when the block would
// overflow, this process's store grows (every block keeps its records, the
// records per block rise by half or to what is needed), so that how many
// tracers a process may hold does not depend on the process layout. Only a
// store that memory cannot hold ends the run, with a message that names
// ntracers. Pointers into the store are invalid after a call. Local.
void reserve_tracer_records(TracerStore& ts, int ibl, long n);

// Whether the point (grid coordinates) in global block ib belongs to this
// process. Horizontally a point on a sub-block face belongs to the upper
// side, one on the domain's far side to the last process; vertically a
// point on an interior wall belongs to the process below it (whose top
// layer holds it, as the layer below the wall holds it on one process) and
// the bottom wall to the lowest process.
bool tracer_point_is_mine(double x, double y, double z, int ib);

// Whether the point (grid coordinates) belongs to some process of its
// block: the union of tracer_point_is_mine over all processes.
bool tracer_point_in_domain(double x, double y, double z);

// Appends a new tracer at (x, y, z) of global block ib when the point is
// this process's: colours is the template laid out like the record from
// typepos to xxnpos, strain the nine deformation values, contnr the
// continent number. A full block grows the store.
void add_tracer(TracerStore& ts, double x, double y, double z, int ib, const double* colours, const double* strain,
                int contnr);

// Appends a whole record (ntracervar reals) to global block ib when its
// position is this process's. A full block grows the store, so the result
// (1 for a record that was not stored) is 0.
int add_oldtracer(TracerStore& ts, const double* record, int ib);

// Appends a whole record to local block ibl whatever its position (a tracer
// that a vertical exchange delivers afterwards). A full block grows the
// store, so the result (1 for a record that was not stored) is 0.
int append_tracer_record(TracerStore& ts, const double* record, int ibl);

// Where a point (x, y in the frame of global block ib) lies on the Yin-Yang
// shell: in the active region of its own block, of the other block, the
// position in the other block's frame, and whether block ib holds the
// tracer there. Every point is held by exactly one block: the only block
// whose active region covers it, or, in the overlap, the block in whose
// half of the overlap it lies (the half nearer the block's own interior:
// the larger distance from the edges of the block's nominal patch,
// colatitude pi/4..3pi/4 and longitude -3pi/4..3pi/4; block 1 on a tie).
struct YinYangPlace {
  bool in_own = false, in_other = false, holds = true;
  double x_other = 0, y_other = 0;
};
YinYangPlace yinyang_place(int ib, double x, double y);

// The "Overlap" slot of a tracer made at (x, y) of global block ib: 0 when
// block ib holds the tracer there, 1 when the record is a copy of a tracer
// held by the other block (the exchange drops such a record and refreshes
// the copies of the other block's tracers every time).
double yinyang_overlap_flag(int ib, double x, double y);

// Removes every deleted record and rebuilds ntrg. Collective.
void consolidate_tracers(TracerStore& ts);

// ntrg from ntrl of every process. Collective.
void update_ntrg(TracerStore& ts);

// Tracers lighter than this many ideal masses are ultra-light: deleted
// with their mass.
constexpr double ultra_low_mass = 1e-10;

// Marks tracers of zero and ultra-low mass deleted, reports, compacts.
// Collective.
void delete_0mass_tracers(TracerStore& ts);

// Snaps a type value that rounding pushed just outside its class.
void check_tratype_range(double& t);

// Ends the run when a block holds more records than the store.
void check_ntrl(const TracerStore& ts);

// Appends a copy of record i of local block ibl with mass 0 and type t; a
// full block grows the store.
void copy_tracer_0mass_newtype(TracerStore& ts, int i, int ibl, double t);

// Mass of the region between heights z0 and z0 + h spanning w1 by w2
// horizontally (x from x0).
double tramasstotal(double w1, double w2, double h, double x0, double z0);

// Records per local block for the tracer region of height d_region: the
// sizing rule, before the global maximum.
int tracer_storage_size(int ntracers, double d_region);

}  // namespace orv
