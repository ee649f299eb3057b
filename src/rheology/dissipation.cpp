/*
 * Turns strain rates and viscosities into two cell quantities. The dissipation forms each shear
 * product at the point where its viscosity lives and only then averages to the cell centre, while
 * the normal terms are computed at the centre directly; the side and ghost step follows once the
 * owned cells are finished. The principal stress passes the stress tensor of each interior cell
 * through a general eigenvalue solver and keeps the dominant eigenpair.
 */
#include "rheology/dissipation.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/lapack.hpp"
#include "base/mat3x3.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/global_grid.hpp"
#include "rheology/strain_rate.hpp"
#include "rheology/viscosity_slots.hpp"
#include "state/control.hpp"
#include "state/viscostuff.hpp"

namespace orv {

void visc_diss(FView<const double, 5> u, FView<const double, 5> eta, FView<double, 4> diss, const geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_layout(diss, scalar_layout(nx, ny, nz, nb), "visc_diss");
  check_layout(eta, visc_field_bounds(nx, ny, nz, nb), "visc_diss");
  const viscostuff_t& v = viscostuff;
  FArray<double, 5> e(tensor_field_bounds(nx, ny, nz, nb));
  calc_edot_tensor(u, e, g);
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = -1; k <= nz; ++k)
      for (int j = -1; j <= ny; ++j)
        for (int i = -1; i <= nx; ++i) {
          // Squares before averaging, with each point's own viscosity, so shear of opposite sign
          // at neighbouring points cannot cancel. The array is reused: from here on components 2,
          // 3 and 6 hold products, not strain rates.
          e(i, j, k, ib, 2) = 2.0 * eta(i, j, k, ib, v.exy) * e(i, j, k, ib, 2) * e(i, j, k, ib, 2);
          e(i, j, k, ib, 3) = 2.0 * eta(i, j, k, ib, v.exz) * e(i, j, k, ib, 3) * e(i, j, k, ib, 3);
          e(i, j, k, ib, 6) = 2.0 * eta(i, j, k, ib, v.eyz) * e(i, j, k, ib, 6) * e(i, j, k, ib, 6);
        }
  double cx, cy, cz;
  anti_squeeze_divv_coeffs(cx, cy, cz);
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = g.yy_ixmin(j); i <= g.yy_ixmax(j); ++i) {
          auto c = [&](int a, int b, int kk, int comp) { return e(a, b, kk, ib, comp); };
          // Each shear component has four surrounding points, and half their sum is twice their
          // mean, which counts xy and yx both: uniform exy gives 4 * eta * exy^2.
          const double edge =
              0.5 * (c(i, j, k, 2) + c(i + 1, j, k, 2) + c(i, j + 1, k, 2) + c(i + 1, j + 1, k, 2) + c(i, j, k, 3) +
                     c(i + 1, j, k, 3) + c(i, j, k + 1, 3) + c(i + 1, j, k + 1, 3) + c(i, j, k, 6) +
                     c(i, j + 1, k, 6) + c(i, j, k + 1, 6) + c(i, j + 1, k + 1, 6));
          const double e1 = c(i, j, k, 1), e5 = c(i, j, k, 5), e9 = c(i, j, k, 9), d = e1 + e5 + e9;
          // With all three coefficients at 1/3 the bracket is the deviatoric rate: normal rates 2,
          // 1, 0 give p1 = 2, p5 = 0, p9 = 0, equal to the sum of the squared deviators. With
          // unequal coefficients the total need not be a sum of squares and can turn negative.
          const double p1 = (e1 - cx * d) * e1, p5 = (e5 - cy * d) * e5, p9 = (e9 - cz * d) * e9;
          diss(i, j, k, ib) = edge + 2.0 * eta(i, j, k, ib, v.exx) * (p1 + p5 + p9);
          if (diss(i, j, k, ib) < 0.0) {
            console::line(console::each_always, "WARNING: visc diss <0", i, j, k, p1, p5, p9);
            console::flush(console::each_always);
          }
        }
  scalar_sidesbcs(diss, g, -1.0);
  print_field_stats(control.dimensional_units ? "   Viscous diss (W/m^3): min = " : "   Viscous diss: min = ", diss,
                    g);
}


void calc_princ_stress(FView<const double, 5> u, FView<const double, 5> eta, FView<double, 5> sp,
                       const geominfo& g) {
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  check_layout(sp, vp_layout(nx, ny, nz, nb), "calc_princ_stress");
  FArray<double, 5> s(tensor_field_bounds(nx, ny, nz, nb));
  calc_stress_tensor1(u, eta, s, g);
  sp.fill(0.0);
  // dgeev needs a workspace of at least 4n = 12 when eigenvectors are wanted.
  const int n = 3, lwork = 20;
  for (int ib = 1; ib <= nb; ++ib)
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          Mat3 a, vr;
          double wr[3], wi[3], vl[9], work[20];
          for (int c = 0; c < 9; ++c) a[c] = s(i, j, k, ib, c + 1);  // column-major: A(r, c) = T(r, c)
          int info = 0;
          dgeev_("N", "V", &n, a.data(), &n, wr, wi, vl, &n, vr.data(), &n, work, &lwork, &info);
          if (info < 0) ORV_FAIL(local, "dgeev in calc_princ_stress: illegal value");
          if (info > 0) ORV_FAIL(local, "dgeev in calc_princ_stress: failed");
          const double big = std::max({std::abs(wr[0]), std::abs(wr[1]), std::abs(wr[2])});
          const double tol = 1e-8 * big;
          // The negated form also catches NaN imaginary parts, and a stress-free cell passes
          // because 0 <= 0.
          if (!(std::abs(wi[0]) <= tol && std::abs(wi[1]) <= tol && std::abs(wi[2]) <= tol)) {
            std::string text = free_line("WARNING in calc_princ_stress: dgeev-imag. eigenvalue") + matrix_rows(a) +
                               free_line("Real eigenvalues=", wr[0], wr[1], wr[2]) +
                               free_line("Imag eigenvalues=", wi[0], wi[1], wi[2]) + free_line("Eigenvectors=") +
                               matrix_rows(vr) + free_line("info=", info);
            text.pop_back();
            ORV_FAIL(local, text);
          }
          // Compares magnitudes but keeps the sign: eigenvalues 5, -7, 2 select the second, and
          // component 4 becomes -7. On a tie the first stays. An eigenvector's sign is arbitrary,
          // so the stored vector marks an axis, not a direction.
          int kmax = 0;
          for (int q = 1; q < 3; ++q)
            if (std::abs(wr[q]) > std::abs(wr[kmax])) kmax = q;
          for (int r = 0; r < 3; ++r) sp(i, j, k, ib, r + 1) = wr[kmax] * vr[3 * kmax + r];
          sp(i, j, k, ib, 4) = wr[kmax];
        }
}

}  // namespace orv
