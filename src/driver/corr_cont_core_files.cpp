/*
 * Formats and stores small text records of the correlation coefficients, the rafts and the
 * stratified core. Text is built by functions that touch no file, and thin wrappers append or
 * replace it. The core file is the one also read back: its writer and reader must agree on four
 * leading values followed by core_nsmax coefficients.
 */
#include "driver/corr_cont_core_files.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/list_values.hpp"
#include "driver/rprof_file.hpp"
#include "driver/scalar_files.hpp"
#include "parallel/field_layout.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/refstat.hpp"

namespace orv {

std::string correlation_block(int istep, double total_time, int n, FView<const double, 1> correlation_tc,
                              FView<const double, 1> coeff_a_temp, FView<const double, 1> coeff_b_temp,
                              FView<const double, 1> coeff_a_comp, FView<const double, 1> coeff_b_comp) {
  // Bounds are checked before any formatting, so a bad array leaves no partial block. With n below
  // 1 the arrays are not inspected and the block is the header alone.
  for (const FView<const double, 1>& a : {correlation_tc, coeff_a_temp, coeff_b_temp, coeff_a_comp, coeff_b_comp})
    ORV_CHECK(n < 1 || (a.lbound(1) <= 1 && a.ubound(1) >= n),
              "coefficients " + layout_text(a.bounds()) + " for " + std::to_string(n) + " harmonics");
  std::string b = frame_block_header(istep, total_time);
  // A coefficient of a band without levels is NaN: it is written as absent.
  for (int k = 1; k <= n; ++k) {
    // Both formats are 12 columns wide, which keeps the columns aligned when a value is absent;
    // the $ holds back the line end until the harmonic is complete.
    for (double v : {correlation_tc(k), coeff_a_temp(k), coeff_b_temp(k), coeff_a_comp(k), coeff_b_comp(k)})
      b += std::isnan(v) ? fformat("(a12,$)", "absent") : fformat("(1pe12.4,$)", v);
    b += '\n';
  }
  return b;
}

void append_correlation_block(const std::string& corr_name, int istep, double total_time,
                              FView<const double, 1> correlation_tc, FView<const double, 1> coeff_a_temp,
                              FView<const double, 1> coeff_b_temp, FView<const double, 1> coeff_a_comp,
                              FView<const double, 1> coeff_b_comp) {
  if (!control.me0) return;
  textfile::append(corr_name, correlation_block(istep, total_time, contstuff.n_harmonics, correlation_tc,
                                                coeff_a_temp, coeff_b_temp, coeff_a_comp, coeff_b_comp));
}

std::string cont_row(double total_time, const RaftState& rafts) {
  FmtItems items(total_time);
  // Each raft adds four numbers after the time, so two rafts make a line of nine.
  for (int i = 1; i <= rafts.ncont; ++i)
    items.add(rafts.cont_v(1, i)).add(rafts.cont_v(2, i)).add(rafts.cont_xy(1, i)).add(rafts.cont_xy(2, i));
  return free_line(items);
}

// There is no process check here, unlike in the other writers: a call from several processes would
// append the row several times.
void append_cont_row(const std::string& cont_name, double total_time, const RaftState& rafts) {
  textfile::append(cont_name, cont_row(total_time, rafts));
}

std::string stratified_text(const CoreState& core) {
  std::string t = fformat("(4(1pe15.7))", core.r_ic, core.s_core, core.tc_core, core.ts_core);
  std::vector<double> c;
  // Padding keeps the count the reader expects: with core_nsmax = 3 and two stored coefficients,
  // the third is written as 0.
  for (int i = 1; i <= refstat.core_nsmax; ++i)
    c.push_back(core.c_core.allocated() && i <= core.c_core.view().ubound(1) ? core.c_core(i) : 0.0);
  if (!c.empty()) t += fformat("(1(1pe15.7))", c);
  return t;
}

void write_stratified(const std::string& stratified_name, const CoreState& core) {
  if (!control.me0) return;
  textfile::replace(stratified_name, stratified_text(core));
}

void read_stratified(const std::string& stratified_name, CoreState& core) {
  std::ifstream in(stratified_name);
  if (!in) ORV_FAIL(local, "ERROR opening file " + stratified_name + ": " + std::strerror(errno));
  std::vector<double> v;
  read_list(in, stratified_name, 4, v);
  core.r_ic = v[0];
  core.s_core = v[1];
  core.tc_core = v[2];
  core.ts_core = v[3];
  const int n = refstat.core_nsmax;
  if (n <= 0) return;
  read_list(in, stratified_name, n, v);
  // An array that starts at 1 and is long enough is kept, and its entries beyond n stay as they
  // were. A shorter one is replaced before the copy.
  if (!core.c_core.allocated() || core.c_core.view().lbound(1) != 1 || core.c_core.view().ubound(1) < n)
    core.c_core.allocate(Range{1, n});
  for (int i = 1; i <= n; ++i) core.c_core(i) = v[i - 1];
}

}  // namespace orv
