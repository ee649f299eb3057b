// The material a tracer starts as, decided from its position by a fixed
// sequence of region rules (benchmarks, air, weak crust and faults,
// primordial material, continental crust, metal, and the harzburgite-basalt
// background with its basalt layer), and the oxide fractions that go with it.
#pragma once

#include <array>

#include "tracers/tracer_store.hpp"

namespace orv {

// Template of a new tracer: the record from typepos to xxnpos.
using TracerTemplate = std::array<double, 30>;

// Sets the template's type (and, in oxide mode, oxides) for the point and
// stores the tracer with add_tracer. The template keeps the last values.
void determine_type_and_add_tracer(TracerStore& ts, double x, double y, double z, int ib, TracerTemplate& tmpl);

// Region tests, true when the point lies in the region.
bool weak_init(double x, double y, double z);
bool prim_init(double x, double y, double z);
bool continent_init(double x, double y, double z, int ib);
bool metal_init(double x, double y, double z, int ib);

// In oxide mode writes the SiO2 fraction (plus 2 for molten starts) as
// type and the MgO and FeO fractions of ox into the template; ends the run
// when the fractions are negative or do not sum to 1.
void fill_ttype_oxides(TracerTemplate& tmpl, const double* ox);

}  // namespace orv
