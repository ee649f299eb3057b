// Two-, three- and four-point means of viscosities, by the averaging law of
// key visc_interp_law: 'a' arithmetic, 'g' geometric, 'h' harmonic. Any
// other letter ends the run with "unknown viscosity interpolation law".
#pragma once

namespace orv {

double visc_i2(double a, double b);
// The geometric form raises the product to the power 0.333333333 (not 1/3).
double visc_i3(double a, double b, double c);
// The geometric form is the square root of the product of the two pairwise
// square roots.
double visc_i4(double a, double b, double c, double d);
// Four-point mean that ignores zero viscosities (air above a free surface)
// and scales the mean of the others by their fraction (NaN counts as non-zero).
double visc_i4_fs(double a, double b, double c, double d);

namespace visc_mean {
// The law letter checked once; the means below take it as an argument so
// that loops read the key only once.
char law();
double i2(char law, double a, double b);
double i3(char law, double a, double b, double c);
double i4(char law, double a, double b, double c, double d);
double i4_fs(char law, double a, double b, double c, double d);
}  // namespace visc_mean

}  // namespace orv
