/*
 * Turns the toroidal and poloidal parts of the flow into rms speeds, depth profiles and ratios,
 * and formats them for the console and two text files. All results travel in one plate_analysis
 * record: torpol_statistics must fill it before the report and the profile line are made, while
 * f80 and f90 have to be set by the caller.
 */
#include "driver/plates_files.hpp"

#include <span>

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "driver/scalar_files.hpp"
#include "parallel/field_stats.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"

namespace orv {

void allocate_plate_analysis(plate_analysis& pa, int nztot) {
  pa.vtprof.allocate(Range{1, 3}, Range{0, nztot});
  pa.vpprof.allocate(Range{1, 3}, Range{0, nztot});
}

void start_plates_files(const std::string& plates_name, const std::string& torpol_name, bool continue_run) {
  // Touching keeps the rows of the earlier run, so new ones are appended after them.
  if (continue_run) {
    textfile::touch(plates_name);
    textfile::touch(torpol_name);
  } else {
    textfile::start(plates_name, free_line("#istep   #time   #Rtp_vol   #Rtp_surf   #Mob   #Plate"));
    textfile::start(torpol_name, "");
  }
}

void torpol_statistics(plate_analysis& pa, FView<const double, 5> ut, FView<const double, 5> up, const geominfo& g) {
  if (control.compressible) {
    // No split is made in a compressible run: the ratios are 0 and the
    // speeds and profiles keep their values.
    pa.rtp[0] = pa.rtp[1] = 0;
    return;
  }
  pa.vtrms = gvec_rmsminmax(ut, g, pa.vtmin, pa.vtmax);
  pa.vprms = gvec_rmsminmax(up, g, pa.vpmin, pa.vpmax);
  // Each level takes three consecutive values, rms, minimum and maximum, which is why index 1 is
  // the rms used below.
  gfield_zprof(ut, 1, g, std::span<double>(pa.vtprof.data(), pa.vtprof.size()), "vec");
  gfield_zprof(up, 1, g, std::span<double>(pa.vpprof.data(), pa.vpprof.size()), "vec");
  // Levels count from 0, so the top layer is nztot - 1 although the profiles are allocated up to
  // nztot.
  const int top = grid.nztot - 1;
  pa.rtp[0] = pa.vtrms / pa.vprms;
  pa.rtp[1] = pa.vtprof(1, top) / pa.vpprof(1, top);
}

std::string plates_console_block(const plate_analysis& pa, double vrms, double vh_top) {
  std::string b = free_line("------Analysis: Toroidal & Poloidal, Mobility, Plateness------");
  // Without a split the speeds and profiles would be stale or zero, so these two lines are left
  // out.
  if (!control.compressible) {
    const int top = grid.nztot - 1;
    b += fformat("(4(a,1pe8.2))", "  Vol-avg Vrms: total = ", vrms, "; P = ", pa.vprms, "; T = ", pa.vtrms,
                 "; T/P = ", pa.rtp[0]);
    b += fformat("(4(a,1pe8.2))", "  Surface Vrms: total = ", vh_top, "; P = ", pa.vpprof(1, top), "; T = ",
                 pa.vtprof(1, top), "; T/P = ", pa.rtp[1]);
  }
  b += fformat("(a,f6.4)", "  Mobility (=Vrms_surf/Vrms_vol) = ", pa.mobility);
  b += fformat("(a,f6.4)", "  Fraction of surface area containing 80% of deformation = ", pa.f80);
  b += fformat("(a,f6.4)", "  Fraction of surface area containing 90% of deformation = ", pa.f90);
  b += free_line("--------------------------------------------------------------");
  return b;
}

std::string plates_row(int istep, double total_time, const plate_analysis& pa) {
  return fformat("(i6,a,1pe9.2,a,1pe9.2,a,1pe9.2,a,1pe9.2,a,1pe9.2)", istep, " ", total_time, " ", pa.rtp[0], " ",
                 pa.rtp[1], " ", pa.mobility, " ", pa.f80);
}

void report_plate_analysis(plate_analysis& pa, int istep, double total_time, double vrms, double vh_top,
                           const std::string& plates_name) {
  // On processes that do not report, mobility keeps its old value, so it must not be relied on
  // there.
  if (!console::reports()) return;
  // Must precede the block and the row, which both print it.
  pa.mobility = vh_top / vrms;
  console::text(plates_console_block(pa, vrms, vh_top));
  textfile::append(plates_name, plates_row(istep, total_time, pa));
}

std::string torpol_line(const plate_analysis& pa) {
  std::string l;
  // The $ in the format holds the line open, so all levels join into one record of eight numbers
  // each: 64 levels give 512 numbers, ended by the single line end below.
  for (int iz = 0; iz < grid.nztot; ++iz)
    l += fformat("(8(1pe12.4),$)", grid.zg(1, iz), pa.vpprof(1, iz), pa.vpprof(2, iz), pa.vpprof(3, iz),
                 pa.vtprof(1, iz), pa.vtprof(2, iz), pa.vtprof(3, iz), pa.vtprof(1, iz) / pa.vpprof(1, iz));
  return l + "\n";
}

void append_torpol_line(const std::string& torpol_name, const plate_analysis& pa) {
  // Tests only for process 0, so unlike the report above this line does not depend on
  // console::reports().
  if (!control.me0) return;
  textfile::append(torpol_name, torpol_line(pa));
}

}  // namespace orv
