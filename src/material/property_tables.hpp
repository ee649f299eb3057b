// Thermodynamic property tables of the end-member compositions (pyrolite,
// basalt, harzburgite, primordial material) over depth and temperature,
// produced outside the system by a phase-equilibrium calculation, and the
// interpolation of a mixture's property in them.
//
// Three file formats, chosen by the first end-member file's suffix:
//  ".bin": plain little-endian 4-byte words (32-bit integers, IEEE binary32
//          reals) without header or record markers: nz, nz depths (km), nz
//          pressures (unused), nt, nt temperatures (K, ascending), then the
//          density, bulk-modulus, shear-modulus and enthalpy tables, each
//          depth-major (temperature fastest);
//  ".bse": the same data in length-framed records (a 4-byte byte count, the
//          data, the count again): nz; depths and pressures; nt;
//          temperatures; the four tables, each temperature-major (depth fastest);
//  ".dat": text: a title line, nz, nz depths, nz pressures, a line, ntp,
//          ntp temperatures, two lines, then nz*ntp lines (temperature
//          fastest) of density, bulk modulus, shear modulus, enthalpy
//          (unused), dH/dp, dH/dT, expansivity.
// Binary tables are resampled onto the model's depth nodes (top wall, cell
// centres from the top down, bottom wall) and a regular temperature axis of
// step perplex_dt, each target node the mean of the raw nodes nearest to it;
// expansivity and heat capacity follow from density and enthalpy. Text
// tables are taken on their own axes. All end-members share one pair of axes.
// Every process loads the files itself; the tables live in record perplexstuff.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/farray.hpp"

namespace orv {

// Loads the tables of every end-member (chosen by ncompfieldsbulk,
// basalt_harzburgite and primordial_layer). A bad combination, suffix or
// file ends the run naming the file.
void load_thermo_data();

// Resamples the raw table `property` (depth node 1..nz_perp, temperature node
// 1..nt_perp) with depth axis d_perp (km) and temperature axis t_perp (K)
// onto the model's axes (which it sets in perplexstuff) and returns it in
// `property_fil`. A target node that receives no raw value ends the run.
void filter_table(const FArray<float, 2>& property, const std::vector<float>& d_perp,
                  const std::vector<float>& t_perp, FArray<double, 2>& property_fil);

// Expansivity -(1/rho) drho/dT and heat capacity dH/dT from the enthalpy
// table h and density table rho over temperature axis t (central
// differences inside, one-sided at the ends).
void calc_derivatives(const FArray<double, 2>& h, const FArray<double, 2>& rho, const FArray<double, 1>& t,
                      FArray<double, 2>& ealpha, FArray<double, 2>& dhdt);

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
