// How the material at one point divides into phase systems and into the
// layers (phases) of each system, from its composition and melt fractions,
// and the consistency check of whole composition and melt fields.
//
// c(1..ncompfields) are the composition fractions (the first ncompfieldsbulk
// are bulk fractions), f(1..nmeltfields) the melt fractions (the first
// nmeltfieldsrock are rock melts). Spans are indexed from 0: c[i-1] is field i.
#pragma once

#include <span>

#include "base/farray.hpp"
#include "material/phase_tables.hpp"

namespace orv {

// Fraction of the material in each phase system 1..nphase_systems (entries
// beyond are 0). Fixed assemblage: the reference split (ol_frac_ref and the
// rest); composition-dependent assemblage: from c and f. Bulk fractions that
// do not add up to 1 (within 0.001), system fractions that do not (within
// 1e-5), molten primordial material or crust with melt phase systems, and a
// call in table mode end the run (every process, since only some may meet it).
void cf_to_sysfrac(std::span<const double> c, std::span<const double> f, SystemFractions& sysfrac);

// Fraction of the material in layer l of system s: the share of the system
// that has passed change l but none of the deeper ones; the top layer
// nlyr(s) takes what has passed none.
void fph_to_phasefrac(const ChangeTable& fph, std::span<const double> c, std::span<const double> f,
                      LayerTable& phasefrac);

// With tracers and melting on: every owned interior cell must have bulk
// composition plus rock melt equal to 1 (within 0.001) and no negative
// fraction; the first failing cell prints its values and ends the run
// (every process). c and f are composition and melt fields (x, y, z, block,
// field) of the finest grid with local sizes nx, ny, nz, nb.
void cf_check(const FView<const double, 5>& c, const FView<const double, 5>& f, int nx, int ny, int nz, int nb);

}  // namespace orv
