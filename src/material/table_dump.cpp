/*
 * Writes property tables and their axes as plain text through two helpers, one for a vector on a
 * single line and one for a matrix with a line per first index.
 */
#include "material/table_dump.hpp"

#include <string>
#include <vector>

#include "base/fileout.hpp"
#include "state/perplexstuff.hpp"

namespace orv {

namespace {

// The large repeat count keeps a row of up to 10000 values on one line.
constexpr const char* kRowFormat = "(10000es14.4)";

void write_axis(const std::string& name, const FArray<double, 1>& axis, int n) {
  // The axis counts from 1, and n must not exceed its length.
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) v[static_cast<std::size_t>(i - 1)] = axis(i);
  OutFile out(name);
  out.writef(kRowFormat, v);
  out.close();
}

// One line per depth node: the values at every temperature node.
void write_table(const std::string& name, const FArray<double, 2>& t) {
  OutFile out(name);
  std::vector<double> row(static_cast<std::size_t>(t.extent(2)));
  for (int i = t.lbound(1); i <= t.ubound(1); ++i) {
    // Subtracting the lower bound fills the row from element 0 whatever index the table starts at.
    for (int j = t.lbound(2); j <= t.ubound(2); ++j) row[static_cast<std::size_t>(j - t.lbound(2))] = t(i, j);
    out.writef(kRowFormat, row);
  }
  out.close();
}

}  // namespace

void matlab_write(const FArray<double, 2>& rho, const FArray<double, 2>& bs, const FArray<double, 2>& g,
                  const FArray<double, 2>& h, const FArray<double, 2>& ealpha, const FArray<double, 2>& dhdt) {
  const perplexstuff_t& px = perplexstuff;
  write_axis("z.dat", px.zref, px.nz);
  write_axis("T.dat", px.tpref, px.ntp);
  write_table("rho.dat", rho);
  write_table("Bs.dat", bs);
  write_table("G.dat", g);
  write_table("H.dat", h);
  write_table("ealpha.dat", ealpha);
  write_table("dHdT.dat", dhdt);
}

}  // namespace orv
