// Merging of light tracers in overfull cells: where a cell's own count of
// solid (or of molten) basalt-harzburgite tracers exceeds one and a half
// times the count its tracer mass warrants, each light tracer absorbs its
// nearest neighbours of the same group, up to a target mass, by
// mass-weighted averaging of every record slot. Absorbed records get mass 0
// and are removed at the end; mass and every mass-weighted property are
// conserved.
#pragma once

#include "tracers/tracer_store.hpp"

namespace orv {

// Acts on the whole store of this process; with tracers_merge_supercells
// the neighbours come from the supercell around each cell, and with
// tracers_merge_whole_cell a light tracer may absorb any number of them
// (else at most five attempts). Collective.
void merge_lowmass_tracers(TracerStore& ts);

}  // namespace orv
