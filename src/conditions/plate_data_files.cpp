/*
 * Turns text grids of plate data into surface velocities, fault positions or a starting
 * temperature. One strict reader checks the header and every record and hands back a flat list of
 * numbers in file order; the callers then walk that list with a running counter, so their loop
 * nesting must match the order of the file. The two readers that follow model time work out an age
 * step first and open a file only when the step differs from the one kept in the caller's state.
 */
#include "conditions/plate_data_files.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/utilities.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/init.hpp"
#include "state/refstat.hpp"

namespace orv {
namespace {

// Header messages of one reader.
struct header_texts {
  const char* nx_differs;
  const char* ny_differs;
};

// The numbers of one line, or false when a field is not a finite number.
bool split_numbers(const std::string& line, std::vector<double>& out) {
  out.clear();
  std::size_t i = 0;
  // Runs of separators count as one, so "1,,2" gives two numbers. A blank line succeeds with an
  // empty list and is refused later by the count check.
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != ',' && line[j] != '\t' && line[j] != '\r') ++j;
    const std::string tok = line.substr(i, j - i);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(tok.c_str(), &end);
    // The whole field must be consumed, so "1.5x" and "1d3" fail. strtod accepts "inf" and "nan",
    // which is why finiteness is tested as well.
    if (end != tok.c_str() + tok.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out.push_back(v);
    i = j;
  }
  return true;
}

// Reads `name`: the header "nx ny" checked against nxtot and nytot, then
// nrec records of `per` numbers each, returned in file order.
std::vector<double> read_plate_grid(const std::string& name, const char* routine, const header_texts& h, int per) {
  std::ifstream in(name);
  if (!in) ORV_FAIL(local, "ERROR in " + std::string(routine) + ": cannot open " + name + ": " + std::strerror(errno));
  // Indices run from -1 to nxtot, which makes nxtot + 2 columns: a grid of 64 by 32 has 66 * 34 =
  // 2244 records. The cast comes first so that the product is formed in long.
  const long nrec = static_cast<long>(grid.nxtot + 2) * (grid.nytot + 2);
  std::vector<double> values;
  values.reserve(static_cast<std::size_t>(nrec * per));
  std::vector<double> nums;
  std::string line;
  long lineno = 0;
  auto refuse = [&](const std::string& what) {
    ORV_FAIL(local, "ERROR in " + std::string(routine) + ": " + name + ", line " + std::to_string(lineno) + ": " + what);
  };
  // Leaves the numbers of one line in nums. The line counter also advances at the end of the file,
  // so the message names the line that was expected.
  auto next_record = [&](int count, const char* what) {
    if (!std::getline(in, line)) {
      ++lineno;
      refuse(std::string("end of file, expected ") + what);
    }
    ++lineno;
    if (!split_numbers(line, nums)) refuse("not a list of numbers");
    if (static_cast<int>(nums.size()) != count)
      refuse("expected " + std::to_string(count) + " numbers (" + what + "), found " + std::to_string(nums.size()));
  };
  next_record(2, "nx ny");
  // The limit of 1e9 is checked before the casts below, which keeps the values within the range of
  // long.
  for (const double v : nums)
    if (v != std::floor(v) || std::abs(v) > 1e9) refuse("nx and ny must be integers");
  if (static_cast<long>(nums[0]) != grid.nxtot) ORV_FAIL(local, h.nx_differs);
  if (static_cast<long>(nums[1]) != grid.nytot) ORV_FAIL(local, h.ny_differs);
  // Reading stops after the last expected record; further lines are not looked at.
  for (long r = 0; r < nrec; ++r) {
    next_record(per, per == 2 ? "vx vy" : "plate number");
    values.insert(values.end(), nums.begin(), nums.end());
  }
  return values;
}

constexpr header_texts velocity_header{"ERROR in ReadPannorVelocityFile: nx (theta) points is different",
                                       "ERROR in ReadPannorVelocityFile: ny (phi) points is different"};
constexpr header_texts plateid_header{"ERROR in PannorFault2d: nx (theta) points different from input file",
                                      "ERROR in PannorFault2d: ny (phi) points different from input file"};
constexpr header_texts pid_grid_header{
    "ERROR in ReadPannorTemperatureField: nx (theta) points is different from input file",
    "ERROR in ReadPannorTemperatureField: ny (phi) points is different from input file"};

// Every process writes the age step, process 0 says what it reads, then the
// file of that step is read.
std::vector<double> read_age_step_file(int t, const char* what, const std::string& stem, const char* routine,
                                       const header_texts& h, int per) {
  const std::string name = plate_file_name(stem, t);
  console::form(console::each_always, "(i6)", t);
  console::text(console::always, what + name + '\n');
  return read_plate_grid(name, routine, h, per);
}

}  // namespace

int plate_age_step(double time) {
  // With a start of 60 Myr, an interval of 5 and a time of 7 Myr, the age is 53, 53 / 5 truncates
  // to 10 and the step is 50. It stays 50 until the age falls below 50, so the file changes once
  // per interval.
  const double age = bcs.vbc_file_start_myr - time / (refstat.seconds_in_year * 1e6);
  const double interval = bcs.vbc_file_interval_myr;
  return static_cast<int>(interval) * static_cast<int>(age / interval);
}

std::string plate_file_name(const std::string& stem, int t) {
  std::string s = stem;
  // For a stem of blanks alone find_last_not_of returns npos, and npos + 1 wraps to 0, so the
  // whole stem is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return (s + cnum(t) + ".txt").substr(0, 100);
}

void readpannorvelocityfile_age(double time, plate_file_state& st, WallValues& w) {
  if (!control.dimensional_units) ORV_FAIL(collective, "ERROR in ReadPannorVelocityFile: need dimensional_units=.true.");
  const int t = plate_age_step(time);
  // The starting value -99 in the state makes the first call read a file, unless the step itself
  // is -99.
  if (t == st.velocity_step) return;
  st.velocity_step = t;
  const std::vector<double> v = read_age_step_file(t, " Reading surface velocity file ", bcs.vbc_file_stem,
                                                   "ReadPannorVelocityFile", velocity_header, 2);
  std::size_t k = 0;
  // Here x is the outer index and each record holds two numbers; swapping the loops would
  // transpose the velocities without any error. The indices are global, so every process fills the
  // whole of block 1.
  for (int ix = -1; ix <= grid.nxtot; ++ix)
    for (int iy = -1; iy <= grid.nytot; ++iy) {
      w.vplates(ix, iy, 1, 1) = v[k++];
      w.vplates(ix, iy, 2, 1) = v[k++];
    }
}

void pannorfindfault2d(const FView<double, 1>& yfault, double time, plate_file_state& st) {
  if (grid.nbtot == 2) ORV_FAIL(collective, "ERROR in PannorFindFault2d: yin-yang not implemented");
  if (!control.dimensional_units) ORV_FAIL(collective, "ERROR in PannorFindFault2d: must use dimensional units");
  // The array is made on the first call and kept, because later calls with the same step search it
  // again without reading.
  if (!st.plateid.allocated()) st.plateid.allocate(Range{-1, grid.nxtot}, Range{-1, grid.nytot});
  const int t = plate_age_step(time);
  if (t != st.plateid_step) {
    st.plateid_step = t;
    const std::vector<double> v = read_age_step_file(t, " Reading plate ID file ", bcs.plateid_file_stem,
                                                     "PannorFindFault2d", plateid_header, 1);
    std::size_t k = 0;
    // The plate numbers run with y outside and x inside, the opposite of the velocity file.
    for (int iy = -1; iy <= grid.nytot; ++iy)
      for (int ix = -1; ix <= grid.nxtot; ++ix) st.plateid(ix, iy) = v[k++];
  }
  for (int ix = -1; ix <= grid.nxtot; ++ix) {
    // -1 is a valid row, so -2 marks that nothing was found.
    int found = -2;
    // The loop ends at nytot - 1 because each row is compared with the next. The lowest change
    // from another plate to 901 wins; a column that is 901 throughout has no such change and stops
    // the run.
    for (int iy = -1; iy <= grid.nytot - 1; ++iy)
      if (st.plateid(ix, iy) != 901 && std::abs(st.plateid(ix, iy + 1) - 901) < 1e-10) {
        found = iy;
        break;
      }
    if (found == -2) ORV_FAIL(collective, "ERROR: subduction zone not found");
    // A last row of 9 and dy = 1000 give 9500, the centre of that cell.
    yfault(ix) = (found + 0.5) * grid.gl.dy;
  }
}

void readpannortemperaturefield(const FView<double, 4>& temp, int nx, int ny, int nz, int nb) {
  if (nb == 2) ORV_FAIL(collective, "ERROR in ReadPannorTemperaturefield: yin-yang not implemented");
  if (!control.dimensional_units) ORV_FAIL(collective, "ERROR in ReadPannorTemperaturefield: must use dimensional units");
  // Just the interior cells are set below; ghost cells keep this zero until the caller refreshes
  // them.
  temp.fill(0.0);
  const double kappa = 1e-6;
  const double age = init.ocean_age * 1e6 * refstat.seconds_in_year;
  // For 100 Myr and a year of about 3.156e7 s, kappa * age is 3.156e9 and h is about 130 km. At
  // that depth the erfnr argument below is 0.5 * 2.32 = 1.16.
  const double h = 2.32 * std::sqrt(kappa * age);  // thermal thickness of the ocean
  const std::vector<double> v = read_plate_grid("gridPID_NE.xy", "ReadPannorTemperatureField", pid_grid_header, 1);
  const geominfo& g = grid.gl;
  std::size_t k = 0;
  for (int iy = -1; iy <= grid.nytot; ++iy)
    for (int ix = -1; ix <= grid.nxtot; ++ix) {
      // The counter must advance before the test for foreign columns, or the remaining records
      // would shift to the wrong places.
      const double p = v[k++];
      const int lx = ix - g.ix0, ly = iy - g.iy0;
      if (lx < 0 || lx >= nx || ly < 0 || ly >= ny) continue;
      for (int iz = 0; iz < nz; ++iz) {
        // Depth below the top of the domain, in the same unit as cont_thick and h.
        const double d = grid.domain_depth - g.z(1, iz);
        // Stays in force for cells below the lid or below the cooled sea floor. With cont_thick =
        // 100 km, a depth of 50 km under plate 301 gives 273 + 650 = 923, and the base of the lid
        // 1573.
        double t = 1600;
        if (std::abs(p - 301) < 1e-10 && d <= init.cont_thick)
          t = 273 + 1300 * d / init.cont_thick;
        else if (std::abs(p - 301) > 1e-10 && d <= h)
          t = 273 + 1300 * erfnr(0.5 * d / std::sqrt(kappa * age));
        temp(lx, ly, iz, 1) = t;
      }
    }
}

}  // namespace orv
