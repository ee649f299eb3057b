/*
 * Reads binary field files of all versions back into fields of the finest grid, interpolating when
 * the file's grid differs. read_field opens the file through fread_bin_header, which checks the
 * header and leaves the file at its first data block. Every process then goes through all file
 * blocks in turn and keeps what falls on its own cells, by plain copy on an equal grid or as
 * weighted sums from tables prepared beforehand. Scaling, wall rules and ghosts follow once all
 * blocks are in. read_field_stamp stands apart: it takes only step and time from a plain stream,
 * without messages.
 */
#include "output/field_read.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "conditions/sidesbcs.hpp"
#include "parallel/field_layout.hpp"
#include "output/field_file.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/grid.hpp"
#include "parallel/timing_table.hpp"

namespace orv {
namespace {

// Largest grid count and process count a header may claim.
constexpr std::int64_t max_cells = std::int64_t(1) << 24;

// Splits the word into version (last two digits) and kind (the hundreds): 409 gives 9 and 4 and
// passes, 209 fails on the kind, 300 on the version. 8409 would fail too, so the 8000 of files
// with 8-byte words has to be off before this test.
bool known_magic(std::int64_t m) {
  const std::int64_t v = m % 100, k = m / 100;
  return m > 0 && v >= 1 && v <= 9 && (k == 0 || k == 1 || k == 3 || k == 4);
}

// Raised as a collective failure, so it belongs only where every process finds the same fault from
// the same file data.
[[noreturn]] void refuse(const RawFile& f, const std::string& why) {
  ORV_FAIL(collective, "ERROR: field file " + why + " : " + f.name);
}

int read_magic(RawFile& f, const geominfo& g) { return read_magic_word(f, known_magic, g); }

// Like read_real, it takes the word at the file's current position, so the order of the calls must
// be the order of words in the header.
int read_int(RawFile& f, const geominfo& g) {
  int v = 0;
  giread1(f, v, g);
  return v;
}

double read_real(RawFile& f, const geominfo& g) {
  double v = 0;
  grread1(f, v, g);
  return v;
}

}  // namespace

// Largest i whose entry is strictly below a, or -1 when a is at or below the first entry; b must
// ascend, with inc as the stride between entries. For b = 0.1, 0.3, 0.5 the value 0.3 gives 0 and
// 0.6 gives 2, the last index.
int justbelowi(double a, int n, const double* b, int inc) {
  if (n < 1 || a <= b[0]) return -1;
  int i = 0;
  while (i + 1 < n && b[static_cast<std::size_t>(i + 1) * inc] < a) ++i;
  return i;
}

// Takes the header word by word, with the version deciding which words exist. All counts and the
// file size are checked before anything is allocated from them. The file stays open for the
// caller, who reads the blocks and closes it.
field_header fread_bin_header(const std::string& name, int nval, RawFile& f, const geominfo& g) {
  console::form(console::always, "(a,i4,a,a)", "Node", g.me, " Opening file :", name);
  f = open_file(name, g);
  field_header h;
  const int magic = read_magic(f, g);
  console::line(console::always, f.inputilen == 8 ? "Input file is 64-bit" : "Input file is 32-bit");
  if (f.byte_reverse) console::line(console::always, " Byte reversing input file !");
  const int v = magic % 100;
  h.version = v;
  // The magic has to arrive without the 8000 of wide files, since 8009 would otherwise pass for
  // four values.
  h.nval = magic > 400 ? 4 : magic > 300 ? 3 : 1;
  h.surface = magic > 100 && magic < 200;
  // The opposite case, a one-value file for a vector field, is refused by read_field.
  if (h.nval > 1 && nval == 1) ORV_FAIL(collective, trimmed_line(free_line("Input file has too many fields", h.nval, nval)) + " : " + name);

  h.nxtot = read_int(f, g);
  h.nytot = read_int(f, g);
  h.nztot = read_int(f, g);
  h.nbtot = v > 6 ? read_int(f, g) : 1;
  h.asp_ratio[0] = read_real(f, g);
  h.asp_ratio[1] = read_real(f, g);
  h.nnx = read_int(f, g);
  h.nny = read_int(f, g);
  h.nnz = read_int(f, g);
  h.nnb = v > 7 ? read_int(f, g) : 1;

  // Every count the header gives, before anything is sized from it.
  const std::pair<const char*, int> counts[] = {{"nxtot", h.nxtot}, {"nytot", h.nytot}, {"nztot", h.nztot},
                                                {"nbtot", h.nbtot}, {"nnx", h.nnx},     {"nny", h.nny},
                                                {"nnz", h.nnz},     {"nnb", h.nnb}};
  // Refusing counts below 1 also keeps the remainders below from dividing by zero.
  for (const auto& [key, n] : counts)
    if (n < 1 || n > max_cells) refuse(f, std::string("claims ") + key + " = " + std::to_string(n));
  // Blocks must be equally large, because read_field finds the first cell of a block as coordinate
  // times block size: 64 cells over 4 processes pass, 66 do not.
  const std::pair<int, int> splits[] = {{h.nxtot, h.nnx}, {h.nytot, h.nny}, {h.nztot, h.nnz}, {h.nbtot, h.nnb}};
  for (const auto& [n, p] : splits)
    if (n % p != 0) refuse(f, "splits " + std::to_string(n) + " cells over " + std::to_string(p) + " processes");
  if (h.surface && (h.nztot > 3 || h.nnz != 1)) refuse(f, "is a surface file of " + std::to_string(h.nztot) + " fields");

  // The file must hold everything its header announces.
  const std::int64_t nx = h.nxtot, ny = h.nytot, nz = h.nztot;
  // The comparisons count as 0 or 1 word. A version-9 scalar file of 4 x 1 x 2 cells in one block
  // has 11 words up to nnb, 5 for the z table, 1 for the core radius, 4 from step to bottom
  // temperature and 7 coordinates, so 28; with 8 data words that makes 36, or 144 bytes at 4 bytes
  // each.
  std::int64_t words = 1 + 3 + (v > 6) + 2 + 3 + (v > 7);
  if (v > 1) words += 2 * nz + 1;
  if (v > 6) words += 1;
  if (v > 2) words += 2 + (v >= 5) + (v >= 6);
  if (v > 3) words += nx + ny + nz;
  if (h.nval >= 3) words += 1;
  h.xypside = v > 8;
  // From version 9 on, blocks of velocity files are one point longer in x and y.
  const std::int64_t pf = (h.xypside && h.nval >= 3) ? 1 : 0;
  const std::int64_t nxp = nx / h.nnx, nyp = ny / h.nny, nzp = nz / h.nnz, nbp = h.nbtot / h.nnb;
  const std::int64_t nblocks = static_cast<std::int64_t>(h.nnx) * h.nny * h.nnz * h.nnb;
  words += nblocks * h.nval * (nxp + pf) * (nyp + pf) * nzp * nbp;
  const std::int64_t need = words * f.inputilen;
  // Only a file that is too short is refused; extra bytes at the end are let through.
  if (need > f.size)
    refuse(f, "holds " + std::to_string(f.size) + " bytes but its header announces " + std::to_string(need));

  // Row 0 holds walls, row 1 centres. The file gives 2*nz+1 values, so the centre entry at index
  // nztot is not filled from it.
  h.zi.allocate(Range{0, 1}, Range{0, h.nztot});
  if (v > 1) {
    grread(f, h.zi.data(), 2 * nz + 1, g);
  } else {
    // Version 1 has no z table, so equal layers of a domain of height 1 are assumed: four layers
    // put walls at 0, 0.25, 0.5, 0.75, 1 and the first centre at 0.125.
    for (int k = 0; k <= h.nztot; ++k) {
      h.zi(0, k) = static_cast<double>(k) / h.nztot;
      if (k < h.nztot) h.zi(1, k) = (k + 0.5) / h.nztot;
    }
  }
  if (v > 6) {
    h.rcmb = read_real(f, g);
    if (h.rcmb == -1.0)
      console::line(console::always, "Cartesian geometry");
    else
      console::line(console::always, "Curvilinear geometry, r_cmb = ", h.rcmb);
  }
  if (v > 2) {
    h.istep = read_int(f, g);
    h.time = read_real(f, g);
    console::line(console::always, "step and time :", h.istep, h.time);
    if (v >= 5) {
      h.erupta = read_real(f, g);
      // Tells read_field whether it may overwrite the caller's erupted total.
      h.has_erupta = true;
    }
    // Files before version 6 hold no bottom temperature and count as 1.0.
    h.bott = v >= 6 ? read_real(f, g) : 1.0;
    // A continued run starts at this time and bottom temperature: a value
    // that is not finite would stop a solver later without naming the file.
    if (!std::isfinite(h.time)) refuse(f, "header holds the time " + real_text(h.time) + ", not a finite number");
    if (!std::isfinite(h.bott))
      refuse(f, "header holds the bottom temperature " + real_text(h.bott) + ", not a finite number");
    if (v > 3) {
      // The coordinates are not used; reading them moves the file on to the next word needed.
      std::vector<double> coords(static_cast<std::size_t>(nx + ny + nz));
      grread(f, coords.data(), nx + ny + nz, g);
    }
  }
  if (h.nval >= 3) h.scale = read_real(f, g);
  console::line(console::always, "Total number of input points :", h.nxtot, h.nytot, h.nztot, h.nbtot);
  gsync();
  console::line(console::always, "Finished reading header");
  return h;
}

namespace {

// One direction of the interpolation: for a local position, the file
// indices below and above with their weights, and the share of a constant
// (the blend towards a fixed value beyond the file's heights).
struct axis_weight {
  // Indices are global in the file and count from 0. Where lo equals hi, whi is 0, so that point
  // counts once.
  int lo = 0, hi = 0;
  double wlo = 1, whi = 0;
  // The result is wlo*f(lo) + whi*f(hi) + wconst*cval, with the three weights adding up to 1.
  double wconst = 0, cval = 0;
};

// Horizontal weights of local global index l of n_run points (face or
// centre) in a file of n_file points whose last usable index is last,
// in exact integer arithmetic.
axis_weight horizontal_weight(std::int64_t l, std::int64_t n_run, std::int64_t n_file, bool face, int last) {
  axis_weight w;
  std::int64_t num, den, i;
  if (face) {
    // Run face l lies at n_file*l/n_run in units of the file's spacing. With 8 run cells on 4 file
    // cells, l = 3 gives 12/8, so i = 1 and whi = 0.5.
    num = n_file * l;
    den = n_run;
    i = num / den;
    // The far face gets the last file cell as its lower neighbour, which makes whi equal to 1.
    if (l == n_run) i = n_file - 1;
    w.whi = static_cast<double>(num - i * den) / den;
  } else {
    // A centre lies at (l + 0.5)*n_file/n_run - 0.5, here brought over the common denominator
    // 2*n_run. With 8 run cells on 4 file cells, l = 3 gives 20/16, so i = 1 and whi = 0.25.
    num = n_file * (2 * l + 1) - n_run;
    den = 2 * n_run;
    // Rounds down for negative positions too, where integer division would cut towards zero. With
    // 8 cells on 4, l = 0 gives -4/16 and thus i = -1, not 0.
    i = num >= 0 ? num / den : -((-num + den - 1) / den);
    w.whi = static_cast<double>(num - i * den) / den;
  }
  // Points outside the outermost file points take the nearest value; nothing is extrapolated.
  if (i < 0) {
    w.lo = w.hi = 0;
    w.wlo = 1;
    w.whi = 0;
  } else if (i >= last) {
    w.lo = w.hi = last;
    w.wlo = 1;
    w.whi = 0;
  } else {
    w.lo = static_cast<int>(i);
    w.hi = static_cast<int>(i + 1);
    w.wlo = 1 - w.whi;
  }
  return w;
}

// Weights for height h among the file's heights b, which ascend. Inside the table this is linear
// interpolation; below and above it the rules depend on the kind of field and the bottom
// condition.
axis_weight vertical_weight(double h, const std::vector<double>& b, bool temperature) {
  axis_weight w;
  const int n = static_cast<int>(b.size());
  const int i = justbelowi(h, n, b.data(), 1);
  if (i < 0) {
    w.lo = w.hi = 0;
    // The first file value is kept as it is. The test on b[0] covers wall heights that start at 0,
    // which could not be divided by below.
    if (h == b[0] || (temperature && bcs.bott_mode.starts_with("iso")) || b[0] <= 0) {
      w.wlo = 1;
    } else {
      // Blends linearly from 1 at height 0 to the first file value at b[0]: with b[0] = 0.1 and h
      // = 0.05 each has half the weight. Negative heights count as 0.
      w.wlo = std::max(0.0, h) / b[0];
      w.wconst = 1 - w.wlo;
      w.cval = 1.0;
    }
  } else if (i == n - 1) {
    w.lo = w.hi = n - 1;
    // Above the last file height a temperature falls linearly to 0 at the domain depth: with depth
    // 1, last height 0.9 and h = 0.95 the file value keeps the weight 0.5. Other fields hold their
    // last value.
    if (temperature && grid.domain_depth > b[n - 1]) {
      w.wlo = (grid.domain_depth - h) / (grid.domain_depth - b[n - 1]);
      w.wconst = 1 - w.wlo;
      w.cval = 0.0;
    } else {
      w.wlo = 1;
    }
  } else {
    w.lo = i;
    w.hi = i + 1;
    // Here h is above b[i] and at most b[i + 1], so the divisor is positive and the weight does
    // not exceed 1.
    w.whi = (h - b[i]) / (b[i + 1] - b[i]);
    w.wlo = 1 - w.whi;
  }
  return w;
}

}  // namespace

// Fills a completely, ghosts included, and hands back the header's step, time and bottom
// temperature. erupta changes only if the file carries it. All processes call it together. out_val
// matters only for scalars that are not temperatures, where it goes to the side rule; walls may be
// null for just those fields.
void read_field(const std::string& name_stem, const std::string& cen, int inum, FView<double, 5> a, int xyghost,
                int nval, int& istep, double& time, double& bott_in, double& erupta, double out_val,
                bool temperature, const WallValues* walls) {
  const double t0 = dclock();
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nz = g.nzpn, nb = g.nbpn;
  const std::array<Range, 5> want{Range{-1, nx + xyghost}, Range{-1, ny + xyghost}, Range{-1, nz}, Range{1, nb},
                                  Range{1, nval}};
  for (int d = 0; d < 5; ++d)
    if (a.lbound(d + 1) != want[d].lo || a.ubound(d + 1) != want[d].hi)
      ORV_FAIL(local, "ERROR in read_field: the field's bounds do not match the grid");
  // Tested before the file is opened, because walls is dereferenced only at the very end.
  ORV_CHECK(walls != nullptr || !(nval == 4 || temperature), "read_field: the wall rules need the wall values");

  const std::string name = numbered_file_name(name_stem, cen, inum);
  RawFile f;
  field_header h = fread_bin_header(name, nval, f, g);

  if (h.nbtot != grid.nbtot) ORV_FAIL(collective, "ERROR:input file has different #blocks : " + name);
  if (h.nval == 1 && nval == 4) ORV_FAIL(collective, "ERROR: vector/scalar field incompatibility : " + name);
  if (h.nval == 3 && nval == 4) console::line(console::always, "WARNING: pressure field not available");
  // With a three-value file the fourth component gets no file data and keeps the zero set by the
  // fill below until the side rules run.
  const int nval_in = std::min(h.nval, nval);

  bool same = h.nxtot == grid.nxtot && h.nytot == grid.nytot && h.nztot == grid.nztot;
  if (same) {
    // Mean difference of wall and centre heights relative to the top wall. A tolerance is needed
    // because a file with 4-byte words holds rounded heights.
    double s = 0;
    for (int k = 0; k < grid.nztot; ++k)
      s += std::fabs(h.zi(0, k) - grid.zg(0, k)) + std::fabs(h.zi(1, k) - grid.zg(1, k));
    same = s / (2.0 * grid.nztot * grid.zg(0, grid.nztot)) < 1e-7;
  }
  console::line(console::always, same ? "Identical input grid" : "Different input grid: interpolating");

  // The interpolation adds to a block by block, so it has to start from zero.
  a.fill(0.0);

  const int pf = (h.xypside && h.nval >= 3) ? 1 : 0;
  const int nxp = h.nxtot / h.nnx, nyp = h.nytot / h.nny, nzp = h.nztot / h.nnz, nbp = h.nbtot / h.nnb;
  const int exf = nxp + pf, eyf = nyp + pf;
  const std::int64_t block = static_cast<std::int64_t>(h.nval) * exf * eyf * nzp * nbp;
  std::vector<double> buf(static_cast<std::size_t>(block));
  auto at = [&](int bf, int kz, int jy, int ix, int c) -> double {
    // Index order as write_field packs it: block, z, y, x, with the values of one point together.
    // All five arguments count from 0.
    return buf[static_cast<std::size_t>(((((static_cast<std::int64_t>(bf) * nzp + kz) * eyf + jy) * exf + ix) * h.nval) + c)];
  };

  // Interpolation tables: per component, the weights of every local
  // position in x, y and z.
  struct comp_axes {
    std::vector<axis_weight> x, y, z;
    int nxl = 0, nyl = 0;  // local positions filled in x and y
  };
  std::vector<comp_axes> axes;
  if (!same) {
    // Inside this branch the name walls means the file's wall heights and hides the parameter. The
    // top wall is left out because the file stores no layer of values for it.
    std::vector<double> walls(nzp * h.nnz), centres(nzp * h.nnz);
    for (int k = 0; k < h.nztot; ++k) {
      walls[k] = h.zi(0, k);
      centres[k] = h.zi(1, k);
    }
    for (int c = 1; c <= nval_in; ++c) {
      // In a vector field component 1 sits on x faces, 2 on y faces and 3 on the wall below each
      // cell; pressure and scalars sit at centres.
      const bool xface = nval == 4 && c == 1, yface = nval == 4 && c == 2, zwall = nval == 4 && c == 3;
      comp_axes ax;
      // The face at the far end of the domain is filled only by the processes that touch that end,
      // and only if the file holds it.
      ax.nxl = nx + ((xface && pf && g.ix0 + nx == grid.nxtot) ? 1 : 0);
      ax.nyl = ny + ((yface && pf && g.iy0 + ny == grid.nytot) ? 1 : 0);
      for (int i = 0; i < ax.nxl; ++i)
        ax.x.push_back(horizontal_weight(g.ix0 + i, grid.nxtot, h.nxtot, xface, h.nxtot - 1 + (xface ? pf : 0)));
      for (int j = 0; j < ax.nyl; ++j)
        ax.y.push_back(horizontal_weight(g.iy0 + j, grid.nytot, h.nytot, yface, h.nytot - 1 + (yface ? pf : 0)));
      for (int k = 0; k < nz; ++k)
        ax.z.push_back(vertical_weight(g.z(zwall ? 0 : 1, k), zwall ? walls : centres, temperature));
      axes.push_back(std::move(ax));
    }
  }

  // Must nest as in write_field, since the blocks are read one after another without seeking.
  for (int bc = 0; bc < h.nnb; ++bc)
    for (int zc = 0; zc < h.nnz; ++zc)
      for (int yc = 0; yc < h.nny; ++yc)
        for (int xc = 0; xc < h.nnx; ++xc) {
          const std::int64_t block_start = f.pos;
          grread(f, buf.data(), block, g);
          // A damaged frame is refused by name here, before its values
          // reach a solver that would stop without naming the file.
          for (std::size_t k = 0; k < buf.size(); ++k)
            if (!std::isfinite(buf[k]))
              refuse(f, std::string(std::isnan(buf[k]) ? "holds a value that is not a number" : "holds an infinite value") +
                            " at byte " + std::to_string(block_start + static_cast<std::int64_t>(k) * f.inputrlen));
          const int gx0 = xc * nxp, gy0 = yc * nyp, gz0 = zc * nzp;
          for (int ib = 1; ib <= nb; ++ib) {
            const int bf = g.ib0 + ib - 1 - bc * nbp;  // local block within the file block, from 0
            if (bf < 0 || bf >= nbp) continue;
            if (same) {
              // Overlap of this process's points with the file block, in local indices. With ix0 =
              // 32, nx = 32 and a file block of 16 cells from 48 on, i runs from 16 to 31 and the
              // file index from 0 to 15. A face held by two neighbouring blocks is assigned twice,
              // not added.
              const int i0 = std::max(0, gx0 - g.ix0), i1 = std::min(nx - 1 + xyghost, gx0 + exf - 1 - g.ix0);
              const int j0 = std::max(0, gy0 - g.iy0), j1 = std::min(ny - 1 + xyghost, gy0 + eyf - 1 - g.iy0);
              const int k0 = std::max(0, gz0 - g.iz0), k1 = std::min(nz - 1, gz0 + nzp - 1 - g.iz0);
              for (int k = k0; k <= k1; ++k)
                for (int j = j0; j <= j1; ++j)
                  for (int i = i0; i <= i1; ++i)
                    for (int c = 0; c < nval_in; ++c)
                      a(i, j, k, ib, c + 1) = at(bf, g.iz0 + k - gz0, g.iy0 + j - gy0, g.ix0 + i - gx0, c);
              continue;
            }
            // A file index belongs to exactly one file block (the last
            // block also holds the far-end face).
            auto owned = [](int idx, int per, int nproc, int coord, int& pos) {
              // With 64 cells over 4 blocks of 16, index 48 belongs to block 3 at position 0, and
              // the far face 64 is held to block 3 at position 16. Without a single owner, a face
              // stored in two blocks would be added twice.
              const int owner = std::min(idx / per, nproc - 1);
              pos = idx - owner * per;
              return owner == coord;
            };
            for (int c = 0; c < nval_in; ++c) {
              const comp_axes& ax = axes[c];
              for (int k = 0; k < nz; ++k) {
                const axis_weight& wz = ax.z[k];
                const int zi[2] = {wz.lo, wz.hi};
                const double zw[2] = {wz.wlo, wz.whi};
                for (int j = 0; j < ax.nyl; ++j) {
                  const axis_weight& wy = ax.y[j];
                  const int yi[2] = {wy.lo, wy.hi};
                  const double yw[2] = {wy.wlo, wy.whi};
                  for (int i = 0; i < ax.nxl; ++i) {
                    const axis_weight& wx = ax.x[i];
                    const int xi[2] = {wx.lo, wx.hi};
                    const double xw[2] = {wx.wlo, wx.whi};
                    double sum = 0;
                    for (int p = 0; p < 2; ++p) {
                      int kp;
                      // Corners with weight 0 or in another file block are passed over here.
                      if (zw[p] == 0 || !owned(zi[p], nzp, h.nnz, zc, kp)) continue;
                      for (int q = 0; q < 2; ++q) {
                        int jq;
                        if (yw[q] == 0 || !owned(yi[q], nyp, h.nny, yc, jq)) continue;
                        for (int r = 0; r < 2; ++r) {
                          int ir;
                          if (xw[r] == 0 || !owned(xi[r], nxp, h.nnx, xc, ir)) continue;
                          sum += zw[p] * yw[q] * xw[r] * at(bf, kp, jq, ir, c);
                        }
                      }
                    }
                    // The up to eight corners of a point may lie in different file blocks; each
                    // block adds its share and the value is complete only after the last one.
                    a(i, j, k, ib, c + 1) += sum;
                  }
                }
              }
            }
          }
        }
  close_file(f);

  // The blend towards fixed values beyond the file's heights.
  if (!same)
    for (int c = 0; c < nval_in; ++c)
      for (int k = 0; k < nz; ++k) {
        const axis_weight& wz = axes[c].z[k];
        // The constant share is added here, after the block loops, because inside them it would be
        // added again for each file block.
        if (wz.wconst == 0) continue;
        for (int ib = 1; ib <= nb; ++ib)
          for (int j = 0; j < axes[c].nyl; ++j)
            for (int i = 0; i < axes[c].nxl; ++i) a(i, j, k, ib, c + 1) += wz.wconst * wz.cval;
      }

  if (h.has_erupta) erupta = h.erupta;
  istep = h.istep;
  time = h.time;
  bott_in = h.bott;

  if (nval == 4) {
    // Undoes the division by the scale made on writing. It comes before the side rules so that
    // what they set is not scaled.
    for (double& x : a) x *= h.scale;
    v_sidesbcs(a, g, *walls, 5);
  } else if (temperature) {
    t_sidesbcs(component(a, 1), g, *walls);
  } else {
    scalar_sidesbcs(component(a, 1), g, out_val);
  }
  gsync();
  console::line(console::always, "Finished reading");
  timing_add(timing_t::fread, t0);
}

void read_scalar_field(const std::string& name_stem, const std::string& cen, int inum, FView<double, 4> a,
                       int& istep, double& time, double& bott, double& erupta, double out_val, bool temperature,
                       const WallValues* walls) {
  read_field(name_stem, cen, inum, as_components(a), 0, 1, istep, time, bott, erupta, out_val, temperature, walls);
}

void read_vector_field(const std::string& name_stem, const std::string& cen, int inum, FView<double, 5> a,
                       int& istep, double& time, double& erupta, const WallValues& walls) {
  // The bottom temperature in the file is read but dropped. The -1.0 passed as out_val is not used
  // for a vector field.
  double bott = 0;
  read_field(name_stem, cen, inum, a, 1, 4, istep, time, bott, erupta, -1.0, false, &walls);
}

// Returns nothing, and does not stop the run, when the file is missing, too short, not recognised
// or older than version 3, which has no step. Any single process can call it.
std::optional<field_stamp> read_field_stamp(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  unsigned char head[8];
  if (!in.read(reinterpret_cast<char*>(head), 8)) return std::nullopt;
  const std::optional<magic_reading> m = recognise_magic(head, known_magic);
  if (!m || m->magic % 100 < 3) return std::nullopt;
  const int v = m->magic % 100, w = m->width;
  // A word at word offset k, as an integer or a real of the file's width
  // and byte order.
  auto word = [&](std::int64_t k, unsigned char* b) {
    // Offsets count words from the start of the file, so the magic is word 0 and nztot word 3.
    in.seekg(k * w);
    if (!in.read(reinterpret_cast<char*>(b), w)) return false;
    if (m->byte_reverse) byte_reversen(1, b, w);
    return true;
  };
  unsigned char b[8];
  auto int_at = [&](std::int64_t k) -> std::optional<std::int64_t> {
    if (!word(k, b)) return std::nullopt;
    if (w == 4) {
      std::int32_t i;
      std::memcpy(&i, b, 4);
      return i;
    }
    std::int64_t i;
    std::memcpy(&i, b, 8);
    return i;
  };
  const std::optional<std::int64_t> nz = int_at(3);
  if (!nz || *nz < 1 || *nz > max_cells) return std::nullopt;
  // The words before the step: magic, nxtot, nytot, nztot, nbtot (since
  // version 7), two aspect ratios, nnx, nny, nnz, nnb (since version 8),
  // the z table and r_cmb (since version 7).
  const std::int64_t at = 1 + 3 + (v > 6) + 2 + 3 + (v > 7) + (2 * *nz + 1) + (v > 6);
  // For version 9 with two layers the sum is 1+3+1+2+3+1+5+1 = 17, so the step is word 17 and the
  // time word 18, counted from 0.
  const std::optional<std::int64_t> step = int_at(at);
  // The step is already copied out of b, which now takes the raw bytes of the time.
  if (!step || !word(at + 1, b)) return std::nullopt;
  field_stamp s;
  s.istep = static_cast<int>(*step);
  if (w == 4) {
    float r4;
    std::memcpy(&r4, b, 4);
    s.time = r4;
  } else {
    std::memcpy(&s.time, b, 8);
  }
  return s;
}

}  // namespace orv
