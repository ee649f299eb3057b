// Instantaneous melting of the grid fields: the temperature, composition and
// melt the cells would hold if they melted or froze to equilibrium now, from
// copies of the fields; no tracer changes. The energy step uses it to see
// how the magma-enhanced conductivity would follow the new temperature.
#pragma once

#include "base/farray.hpp"
#include "state/geominfo.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// t, c, f, u: temperature, composition (ncompfields), melt (nmeltfields) and
// velocity-pressure fields of the finest grid g, read only. tnew, cnew, fnew
// (the layouts of t, c, f) are overwritten everywhere: unless fractional
// melting is on the copies of c and f are re-equilibrated between melt and
// solid, then every melt field gains the cell's melt change, the solid
// field it draws from (basalt, harzburgite, primordial, continental crust,
// the four oxides) loses it, and tnew = t plus the latent change. Other
// fields are copied unchanged. The tracers are read (which cells hold solid
// or molten tracers), never changed. Collective.
void melting_new_tcf(FView<const double, 4> t, FView<const double, 5> c, FView<const double, 5> f,
                     FView<const double, 5> u, const geominfo& g, TracerStore& tracers, FView<double, 4> tnew,
                     FView<double, 5> cnew, FView<double, 5> fnew);

}  // namespace orv
