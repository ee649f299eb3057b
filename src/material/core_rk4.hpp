// One classical fourth-order Runge-Kutta step of a radius whose increment
// over the whole step at radius r is k(r) (the growth laws of the core
// models give the increment step length times rate directly).
#pragma once

namespace orv {

template <class Increment>
double rk4_advance(double r, Increment k) {
  const double k1 = k(r);
  const double k2 = k(r + k1 / 2);
  const double k3 = k(r + k2 / 2);
  const double k4 = k(r + k3);
  return r + (k1 + 2 * k2 + 2 * k3 + k4) / 6;
}

}  // namespace orv
