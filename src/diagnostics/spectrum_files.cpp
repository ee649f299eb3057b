/*
 * Writes spherical-harmonic coefficients as text, either as a power per degree and layer or as the
 * raw real and imaginary parts of one layer. Both writers check the array shape before the test of
 * control.me0, so a wrong shape is caught on every process; after that test only the writing
 * process goes on, and the coefficients must already be reduced.
 */
#include "diagnostics/spectrum_files.hpp"

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/fileout.hpp"
#include "base/format.hpp"
#include "output/field_file.hpp"
#include "parallel/field_layout.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv {

std::string spectrum_file_name(const std::string& name_stem, const std::string& cen, int inum) {
  return numbered_file_name(name_stem, cen, inum) + ".dat";
}

void write_shm_spec_ascii(FView<const cplx, 4> c, int lmax, int nzg, const std::string& name_stem,
                          const std::string& cen, int inum) {
  const int nval = c.ubound(1);
  if (nval > 1 || nzg == 1) ORV_FAIL(collective, "write_shm_spec only does 3D scalar fields");
  check_layout(c, {Range{1, nval}, Range{0, lmax}, Range{0, lmax}, Range{0, nzg - 1}}, "write_shm_spec_ascii");
  if (!control.me0) return;
  OutFile f(spectrum_file_name(name_stem, cen, inum), OutFile::Mode::replace);
  for (int l = 0; l <= lmax; ++l) {
    for (int iz = 0; iz < nzg; ++iz) {
      double s = 0;
      // std::norm is the squared modulus, so s is a power; for l = 2 the terms m = 0, 1, 2 are
      // added and divided by 5.
      for (int m = 0; m <= l; ++m) s += std::norm(c(1, l, m, iz));
      f.write_free(l, grid.zg(0, iz), s / (2 * l + 1));
    }
    f.write_free(" ");
  }
  f.close();
}

void write_sphharm_ascii(FView<const cplx, 3> c, int lmax, const std::string& name_stem, const std::string& cen,
                         int inum) {
  const int nval = c.ubound(1);
  check_layout(c, {Range{1, nval}, Range{0, lmax}, Range{0, lmax}}, "write_sphharm_ascii");
  if (!control.me0) return;
  const std::string name = spectrum_file_name(name_stem, cen, inum);
  std::string padded = name;
  // The padding serves the console line only, and resize would cut a longer name there; the file
  // itself is opened under the unpadded name.
  padded.resize(100, ' ');
  console::line("opening file", padded);
  OutFile f(name, OutFile::Mode::replace);
  for (int l = 0; l <= lmax; ++l)
    for (int m = 0; m <= l; ++m) {
      FmtItems items(l, m);
      for (int v = 1; v <= nval; ++v) items.add(c(v, l, m).real()).add(c(v, l, m).imag());
      f.writef("(2i8,4(1pe14.5))", items);
    }
  f.close();
}

}  // namespace orv
