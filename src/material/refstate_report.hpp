// What process 0 reports of the reference state while it is built: the
// per-system summary, the temperature and heat-flow summary, and the text
// table of every reference profile.
#pragma once

#include <string>

namespace orv {

// Layer surface values, surface, transition and bottom lines, adiabatic
// temperature rise and mean dissipation number of system s.
void print_system_summary(int s);

// Boundary temperatures, conductive heat flux and internal heating; h the
// heating per unit mass, rho_m the mean density, length the volume over the
// outer area.
void print_heat_summary(double t_top, double h, double rho_m, double length);

// Writes the reference-state table (process 0 only). A file that cannot be
// opened ends the run (every process).
void write_refstat_table(const std::string& filename);

}  // namespace orv
