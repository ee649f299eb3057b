// The composition-field registry: which composition fields a run carries and
// at which field number each lives, fixed once at start-up from the tracer,
// composition, continent and trace-element switches.
#pragma once

namespace orv {

// Reconciles the composition switches with each other and with the tracer
// switch, numbers the composition fields of comppars and sets the tracer
// values that follow from them (trace-element count, multi-sweep advection,
// oxide fractions). Every process reaches the same result; a combination
// that cannot run ends the run on every process.
void check_composition_and_tracers();

}  // namespace orv
