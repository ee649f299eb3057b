// Keys that carry a physical unit (a length, a temperature, a viscosity)
// and that a run reads in the unit of its unit system: metres, kelvin and
// Pa.s in a dimensional run; the domain depth, the temperature scale and the
// reference viscosity in a non-dimensional one. Most of their built-in
// defaults are non-dimensional values (blthick 0.1, tref_surf 0.64, eta0 1),
// so a dimensional run that leaves them would run a model of 0.1 m boundary
// layers and 0.64 K adiabats without a word; the check below names each such
// key at start-up, and the reverse (a value in metres or kelvin in a
// non-dimensional run).
#pragma once

#include <string>
#include <vector>

namespace orv {

// The WARNING lines (without the leading blank of a free-format line) for
// every key of the table that the run uses and whose value lies outside
// what its unit system makes plausible, in table order. Reads the keys as
// read and the domain depth and shape flags of the geometry check.
std::vector<std::string> key_unit_warnings();

// Prints those lines on process 0. Called once at start-up, right after the
// geometry check.
void check_key_units();

}  // namespace orv
