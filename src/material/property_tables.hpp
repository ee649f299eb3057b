// Interpolation of a mixture's property in the thermodynamic property
// tables of the end-member compositions (pyrolite, basalt, harzburgite,
// primordial material) over depth and temperature. The tables are loaded at
// start-up (material/property_table_files.hpp) into record perplexstuff.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/farray.hpp"

namespace orv {

// Depth in km below the planet's surface of a point at height z above the
// bottom: the depth axis of the tables.
double depth_km(double z);

// Fitted pressure (GPa) at depth z km, and its inverse.
double pressure(double z);
double depth(double pres);

// Property of the mixture of end-member amounts xfrac (the first nendmembers
// used, normalised) at depth pint km and temperature tint K, in SI units:
// "density", "bulkmod", "shearmod", "Vs", "Vb", "Vp" (km/s), "expan",
// "dH/dp", "Cp" (matched on their leading characters). Bilinear inside the
// tables; a point outside is clamped to the nearest edge with a warning.
double thermochem_int(std::string_view property, std::span<const double> xfrac, double pint, double tint);

// Value of one loaded table z (depth node 1..nz, temperature node 1..ntp)
// at depth x km and temperature y K, both within the axes: itint 1
// bilinear; 2 bicubic in a cell with a full ring of neighbouring nodes
// (central differences give the derivatives), bilinear in a cell on the
// border. Linear along the edges, exact at the corners; any other mode ends
// the run. thermochem_int uses mode 1.
double interpole(int itint, const FArray<double, 2>& z, double x, double y);

// The table property at one point of the grid (a lookup as in
// property_lookups.hpp: local cell iz, position ipos, temperatures, c and
// f; t or tp of -99 for the reference mixture on the reference adiabat), in
// the table's SI units.
double fx_thermo(std::string_view property, int iz, int ipos, double t, double tp, double tm,
                 std::span<const double> c, std::span<const double> f);

}  // namespace orv
