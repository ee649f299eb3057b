// Trace elements between melt and solid: equilibrium (batch) partitioning
// of the concentrations of the grid and of the tracers in molten cells, and
// the outgassing of erupting tracers into the running totals of the tracer
// store's budget (outgassed_amount).
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// Concentration in the melt of a cell with bulk concentration cbulk, rock
// melt fraction fcell, solid rock fraction srcell and partition coefficient
// d (solid over melt): cbulk / (fcell + srcell d).
double melt_concentration(double cbulk, double fcell, double srcell, double d);

// With trace elements on and fractional crystallisation off: in every owned
// cell of g holding melt, the trace-element fields of c (multi_layout with
// ncompfields) become melt concentrations, and every tracer in such a cell
// takes the concentrations of its kind (solid rock, primordial and
// continental crust: melt concentration times the partition coefficient;
// molten, erupting and intruding melt: the melt concentration; any other
// type: 0). f: melt fractions (multi_layout with nmeltfields).
void partition_equilibrate_traceelements(FView<const double, 5> f, FView<double, 5> c, const geominfo& g,
                                         TracerStore& ts);

// With trace elements on: every erupting tracer releases the share
// outgas_fraction of each element; the released amounts, as fractions of
// the mantle mass, are summed over all processes and added to the store's
// outgassed_amount. Collective.
void outgas_traceelements(TracerStore& ts, const geominfo& g);

}  // namespace orv
