// Compiled (by the test layering_upward_include only) as if it were a file of
// src/material/: a folder below it compiles, a folder above it must not.
#include "conditions/sidesbcs.hpp"
#include "tracers/tracer_store.hpp"
