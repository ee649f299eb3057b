// Seismic-tomography model: a table of physical properties over depth,
// latitude and longitude in the direct-access file "./Tinv_model.bin"
// (records of one native 64-bit real). Records 1-10 are the first value,
// spacing and last value of depth (km), latitude and longitude (degrees)
// and the number of properties; then property p at depth d, latitude a and
// longitude o (all from 1) is record 10 + d + (a-1)*nde + (o-1)*nde*nla +
// (p-1)*nde*nla*nlo. Properties read: 1 density, 2 temperature,
// 5 composition, 6 viscosity.
#pragma once

#include <string>
#include <vector>

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"

namespace orv {

struct tomography_model {
  std::string name;
  double head[10] = {};  // records 1-10
  int nde = 0, nla = 0, nlo = 0, nprop = 0;
  std::vector<double> values;  // every record after the header
};

// Reads the whole model file once, checking its grid sizes against its
// length; a missing, short or malformed file ends the run naming it.
tomography_model read_tomography_model(const std::string& name = "./Tinv_model.bin");

// Trilinear value of property propo at latitude coordinate gla and
// longitude glo (degrees) and depth gde (km). A property the model does not
// hold, or a point outside its range, ends the run with the Part's message
// and the value.
double darsel_interpolate(const tomography_model& m, double gla, double glo, double gde, int propo);

// Fills every interior cell of `field` (scalar layout of the finest grid,
// ghosts set to 0 first) with property dens1_t2_c5_eta6 of the model in
// the run's units, then refreshes the ghost layers (a temperature by the
// wall rules with the wall values w). Collective (the ghost refresh).
void darsel_file_read(const FView<double, 4>& field, int dens1_t2_c5_eta6, const WallValues& w);

}  // namespace orv
