#include "melting/eutectic.hpp"

#include <cmath>

namespace orv {

EutecticState eutectic_triangle_solve(double c, double t_p, double t_end, double dtm) {
  EutecticState s;
  if (t_p >= (1.0 - c) * t_end + dtm) {  // fully molten
    s.f = 1;
    s.t = t_p - dtm;
    s.c_sol = 0;
    s.c_melt = c;
  } else if (t_p <= c * dtm) {  // at the eutectic
    s.f = t_p / dtm;
    s.t = 0;
    s.c_melt = 1;
    s.c_sol = (c - s.f) / (1.0 - s.f);
  } else {  // on the liquidus: the root of (t_p - t)(t_end - t) = c dtm t_end below both
    s.t = 0.5 * (t_end + t_p - std::sqrt((t_end + t_p) * (t_end + t_p) - 4.0 * t_end * (t_p - c * dtm)));
    s.c_melt = 1.0 - s.t / t_end;
    // f = c / c_melt equals (t_p - t) / dtm on this branch; the second form
    // also holds for the pure end member (c = 0) melting at t = t_end, where
    // c_melt is 0 and the first would be 0/0.
    s.f = s.c_melt > 0.0 ? c / s.c_melt : (t_p - s.t) / dtm;
    s.c_sol = 0;
  }
  return s;
}

namespace {

// One row of the diagram: compositions map linearly to the normalised
// coordinate, real = end + (eut - end) * normalised.
struct EutecticRow {
  double end, eut;  // compositions of the end member and of the eutectic
  double t_eut;     // eutectic temperature
  double height;    // end member's melting point above the eutectic
  double normalised(double c) const { return (c - end) / (eut - end); }
  double real(double n) const { return end + (eut - end) * n; }
};

constexpr double kDtmEutectic = 500.0;  // latent heat 5e5 / heat capacity 1000

}  // namespace

EutecticState eutectic_ftc_to_ftcc_bi(double f_old, double t_old, double c_bulk) {
  const double t_potential = t_old + kDtmEutectic * f_old;
  const bool low = c_bulk < 0.5;
  const double c_eut = low ? 0.4 : 0.6, t_eut = low ? 2100.0 : 2000.0;
  if (t_potential < t_eut) return {0.0, t_potential, c_bulk, c_eut};
  EutecticRow row;
  if (c_bulk <= 0.4)
    row = {0.0, 0.4, 2100.0, 900.0};
  else if (c_bulk < 0.5)
    row = {0.5, 0.4, 2100.0, 200.0};
  else if (c_bulk <= 0.6)
    row = {0.5, 0.6, 2000.0, 300.0};
  else
    row = {1.0, 0.6, 2000.0, 700.0};
  const EutecticState n = eutectic_triangle_solve(row.normalised(c_bulk), t_potential - row.t_eut, row.height,
                                                  kDtmEutectic);
  return {n.f, row.t_eut + n.t, row.real(n.c_sol), row.real(n.c_melt)};
}

}  // namespace orv
