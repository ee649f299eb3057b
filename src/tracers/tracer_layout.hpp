// The tracer record layout and the run-wide tables derived from the tracer
// parameters: which slots a record has, in which order, under which
// 16-character names and with which defaults; the buoyancy ratio of each
// composition field; the decay constants; the per-element partition and
// outgassing tables.
#pragma once

namespace orv {

// Fills btr of tracerstuff from the buoyancy keys and the composition
// registry.
void build_buoyancy_ratios();

// Builds the record layout of tracerstuff from the tracer switches (process
// 0 announces each part), with the decay constants and, with trace
// elements, the element tables. Every process reaches the same layout; a
// layout the registry disagrees with, or one of more than 30 slots, ends
// the run.
void build_tracer_layout();

}  // namespace orv
