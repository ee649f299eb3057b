// The melt budget of a run: what the eruptions of the melting steps have
// taken out of the mantle. It is run state: the main program owns one
// (RunState::melt), the melting step of each time step sets the rate and
// heat flux of its eruption and adds its mass to the total, the reports, the
// time series and the frame files read it, and a continued run takes the
// total back from the frame it starts from.
#pragma once

namespace orv {

struct MeltBudget {
  double erupt_rate = 0.0;      // mass erupted per unit time in the last melting step
  double erupta_total = 0.0;    // running total of erupted mass
  double erupt_heatflux = 0.0;  // heat flux carried by eruption per unit surface area
};

}  // namespace orv
