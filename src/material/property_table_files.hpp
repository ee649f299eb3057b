// Loading of the thermodynamic property tables of the end-member
// compositions (pyrolite, basalt, harzburgite, primordial material) over
// depth and temperature, produced outside the system by a phase-equilibrium
// calculation; material/property_tables.hpp interpolates in them.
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

}  // namespace orv
