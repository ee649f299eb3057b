/*
 * Packs a field of the finest grid into a linear buffer on each process and lets process 0 write
 * header and blocks to one binary file. The scalar, vector and surface entry points only adapt
 * their arrays and arguments and hand over to write_field. There process 0 asks the other
 * processes for their blocks one at a time, so the file order follows the process coordinates and
 * not the arrival of messages. The order of words and loops here is the order in which the reader
 * takes them back.
 */
#include "output/field_file.hpp"

#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "base/fileout.hpp"
#include "base/text.hpp"
#include "output/raw_file.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/message.hpp"
#include "parallel/utilities.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/precision.hpp"
#include "parallel/timing_table.hpp"

namespace orv {
namespace {

// The go-ahead travels from process 0 to a sender and the block comes back under the second tag;
// both branches at the end of write_field must use the same pair.
constexpr int tag_goahead = 10000;
constexpr int tag_data = 9000;

// Header of a version-9 file as process 0 writes it.
// nz: global layers, or the number of surface fields.
void write_header(OutFile& f, int kind, int nz, int nval, double ascale, int istep, double time, double erupta,
                  double bott_val) {
  const geominfo& g = grid.gl;
  const bool wide = precision.outputilen == 8;
  // The last two digits are the version, which the reader takes as magic % 100. A vector file with
  // 8-byte words starts with 8409.
  const int magic = (kind == 0 ? 9 : kind == 1 ? 109 : 409) + (wide ? 8000 : 0);
  intwrite1(f, magic);
  intwrite1(f, grid.nxtot);
  intwrite1(f, grid.nytot);
  intwrite1(f, nz);
  intwrite1(f, grid.nbtot);
  rwrite1(f, grid.aspect_ratio(1));
  rwrite1(f, grid.aspect_ratio(2));
  intwrite1(f, g.nnx);
  intwrite1(f, g.nny);
  // Surface blocks come from one layer of processes only, and the reader refuses a surface file
  // that names more than one in z.
  intwrite1(f, kind == 1 ? 1 : g.nnz);
  intwrite1(f, g.nnb);
  std::vector<double> words;
  if (kind == 1) {
    const double* zt = surface_z_table(nz);
    words.assign(zt, zt + 2 * nz + 1);
  } else {
    // Wall and centre heights alternate and the top wall closes the table: two layers give wall 0,
    // centre 0, wall 1, centre 1, wall 2, which is 5 words.
    for (int k = 0; k < nz; ++k) {
      words.push_back(grid.zg(0, k));
      words.push_back(grid.zg(1, k));
    }
    words.push_back(grid.zg(0, nz));
  }
  rwrite(f, words.data(), static_cast<std::int64_t>(words.size()));
  // The reader compares this word with exactly -1.0 to recognise Cartesian geometry.
  rwrite1(f, (control.spherical || control.cylindrical) ? grid.r_cmb : -1.0);
  intwrite1(f, istep);
  rwrite1(f, time);
  rwrite1(f, erupta);
  rwrite1(f, bott_val);
  words.clear();
  // In Cartesian geometry the aspect ratio is scaled by the depth to get the length; otherwise it
  // is taken as the extent itself. With lx = 2 and 4 cells the centres are 0.25, 0.75, 1.25 and
  // 1.75.
  const double lx = control.cartesian ? grid.domain_depth * grid.aspect_ratio(1) : grid.aspect_ratio(1);
  const double ly = control.cartesian ? grid.domain_depth * grid.aspect_ratio(2) : grid.aspect_ratio(2);
  for (int i = 0; i < grid.nxtot; ++i) words.push_back((i + 0.5) * lx / grid.nxtot);
  for (int i = 0; i < grid.nytot; ++i) words.push_back((i + 0.5) * ly / grid.nytot);
  for (int k = 0; k < nz; ++k) words.push_back(kind == 1 ? static_cast<double>(k) : grid.zg(1, k));
  rwrite(f, words.data(), static_cast<std::int64_t>(words.size()));
  // Must stay the last header word: the reader takes it directly before the first block.
  if (nval == 4) rwrite1(f, ascale);
}

}  // namespace

std::string numbered_file_name(const std::string& name_stem, const std::string& cen, int inum) {
  if (inum < 0 || inum > 99999)
    ORV_FAIL(local, "ERROR: frame number " + std::to_string(inum) + " does not fit the five digits of the file name " +
                trimmed(name_stem) + trimmed(cen) + "NNNNN");
  const std::string name = trimmed(name_stem) + trimmed(cen) + cnum(inum);
  if (name.size() > 99) ORV_FAIL(local, "ERROR: file name " + name + " is longer than 99 characters");
  return name;
}

// The tables are static, so the pointer stays valid and the caller frees nothing. Any count other
// than 1 or 2 gets the table for three fields; write_field checks the range 1 to 3 first.
const double* surface_z_table(int nfields) {
  static const double one[] = {0.99, 1.0, 1.01};
  static const double two[] = {-1.0, 0.0, 0.99, 1.0, 1.01};
  static const double three[] = {-1.0, 0.0, 0.99, 1.0, 1.01, 1.05, 1.1};
  return nfields == 1 ? one : nfields == 2 ? two : three;
}

void write_field(const std::string& name_stem, const std::string& cen, int inum, FView<const double, 5> a,
                 double ascale, int xyghost, int nzin, int nvalin, int istep, double time, double erupta,
                 double bott_val) {
  const double t0 = dclock();
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nb = g.nbpn;

  // Kind: 0 scalar, 1 surface set, 4 four values.
  int kind = 0, nval = 1, nz = nzin;
  // For surface fields nz becomes the number of fields, while nval stays 1, so that the header
  // gets no scale word.
  if (nzin == -1) {
    kind = 1;
    nz = nvalin;
    if (nvalin < 1 || nvalin > 3) ORV_FAIL(collective, "write_2D_fields: nfields must be <=3");
    check_layout(a, {Range{-1, nx}, Range{-1, ny}, Range{0, 0}, Range{1, nb}, Range{1, nvalin}}, "write_field");
  } else if (nvalin == 4 && nzin == g.nzpn) {
    kind = 4;
    nval = 4;
    check_layout(a, halo_layout(g, xyghost, 4), "write_field");
  } else if (nvalin == 1 && nzin == g.nzpn) {
    check_layout(a, halo_layout(g, xyghost, 1), "write_field");
  } else {
    ORV_FAIL(collective, "ERROR: in write_field nval=" + std::to_string(nvalin));
  }
  // With xyghost = 1 a block of 32 cells in x holds 33 points, the last one being the plus-side
  // face.
  const int ex = nx + xyghost, ey = ny + xyghost;
  const std::int64_t block =
      kind == 1 ? static_cast<std::int64_t>(nx) * ny * nz * nb : static_cast<std::int64_t>(nval) * ex * ey * nz * nb;

  // This process's block in file order.
  std::vector<double> buf;
  // Processes above the bottom layer pack nothing and exchange no messages in a surface write;
  // they go straight to the synchronisation at the end.
  const bool contributes = kind != 1 || g.myzc == 0;
  if (contributes) {
    buf.reserve(static_cast<std::size_t>(block));
    if (kind == 1) {
      for (int ib = 1; ib <= nb; ++ib)
        for (int f = 1; f <= nz; ++f)
          for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix) buf.push_back(a(ix, iy, 0, ib, f));
    } else if (kind == 4) {
      // The reader multiplies by the scale word to undo this division, so ascale must not be zero.
      const double rs = 1.0 / ascale;
      for (int ib = 1; ib <= nb; ++ib)
        for (int iz = 0; iz < nz; ++iz)
          for (int iy = 0; iy < ey; ++iy)
            for (int ix = 0; ix < ex; ++ix)
              for (int c = 1; c <= 4; ++c) buf.push_back(a(ix, iy, iz, ib, c) * rs);
    } else {
      for (int ib = 1; ib <= nb; ++ib)
        for (int iz = 0; iz < nz; ++iz)
          for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix) buf.push_back(a(ix, iy, iz, ib, 1));
    }
  }
  // Process 0 expects this same length from every sender, which relies on all processes having
  // equal local sizes.
  const int nbytes = static_cast<int>(block * 8);

  if (g.me == 0) {
    const std::string name = numbered_file_name(name_stem, cen, inum);
    OutFile f(name, OutFile::Mode::replace);
    write_header(f, kind, kind == 1 ? nz : grid.nztot, nval, ascale, istep, time, erupta, bott_val);
    // Holds one foreign block at a time, so process 0 never needs memory for the whole field.
    std::vector<double> other(static_cast<std::size_t>(block));
    const int nzc = kind == 1 ? 1 : g.nnz;
    for (int bc = 0; bc < g.nnb; ++bc)
      for (int zc = 0; zc < nzc; ++zc)
        for (int yc = 0; yc < g.nny; ++yc)
          for (int xc = 0; xc < g.nnx; ++xc) {
            // The rank is looked up from the coordinates, so the file layout does not depend on
            // how ranks are numbered.
            const int rank = g.nodeno(xc, yc, zc, bc);
            if (rank == 0) {
              rwrite(f, buf.data(), block);
              continue;
            }
            // Only the arrival of this message counts, its value is not used. A sender waits for
            // it, so blocks reach process 0 singly and in file order.
            int go = 1;
            const int got = csendrecv_with(tag_goahead, &go, static_cast<int>(sizeof go), rank, tag_data,
                                           other.data(), nbytes, g);
            if (got != nbytes)
              ORV_FAIL(local, "ERROR in write_field: " + std::to_string(got) + " bytes arrived from process " +
                          std::to_string(rank) + " instead of " + std::to_string(nbytes) + " for " + name);
            rwrite(f, other.data(), block);
          }
    f.close();
  } else if (contributes) {
    int go = 0;
    // Receiving first is what holds the block back until process 0 has come to this process in its
    // loop.
    crecv(tag_goahead, &go, static_cast<int>(sizeof go), g);
    csend(tag_data, buf.data(), nbytes, 0, g);
  }
  // Every process gets here, process 0 only after it has closed the file.
  gsync();
  timing_add(timing_t::fwrite, t0);
}

void write_scalar_field(const std::string& name_stem, const std::string& cen, int inum, FView<const double, 4> a,
                        int istep, double time, double erupta, double bott_val) {
  // The scalar is viewed as a field of one component. The scale 1.0 has no effect, since one-value
  // files neither divide by it nor store it.
  write_field(name_stem, cen, inum, as_components(a), 1.0, 0, grid.gl.nzpn, 1, istep, time, erupta, bott_val);
}

void write_vector_field(const std::string& name_stem, const std::string& cen, int inum, FView<const double, 5> a,
                        double ascale, int istep, double time, double erupta, double bott_val) {
  write_field(name_stem, cen, inum, a, ascale, 1, grid.gl.nzpn, 4, istep, time, erupta, bott_val);
}

void write_2d_fields(const std::string& name_stem, const std::string& cen, int inum, FView<const double, 4> a,
                     int istep, double time, double erupta, double bott_val, int nfields) {
  if (nfields > 3 || nfields < 1) ORV_FAIL(collective, "write_2D_fields: nfields must be <=3");
  const geominfo& g = grid.gl;
  const int nx = g.nxpn, ny = g.nypn, nb = g.nbpn;
  // The first dimension may be larger than nfields; only the first nfields entries are copied.
  if (a.lbound(1) != 1 || a.ubound(1) < nfields || a.lbound(2) != -1 || a.ubound(2) != nx || a.lbound(3) != -1 ||
      a.ubound(3) != ny || a.lbound(4) != 1 || a.ubound(4) != nb)
    ORV_FAIL(local, "ERROR in write_2D_fields: the surface array does not match the grid");
  // The field index moves from first to last place and a single layer 0 is put in, the shape
  // write_field checks for surface sets.
  FArray<double, 5> r(Range{-1, nx}, Range{-1, ny}, Range{0, 0}, Range{1, nb}, Range{1, nfields});
  for (int f = 1; f <= nfields; ++f)
    for (int ib = 1; ib <= nb; ++ib)
      for (int iy = -1; iy <= ny; ++iy)
        for (int ix = -1; ix <= nx; ++ix) r(ix, iy, 0, ib, f) = a(f, ix, iy, ib);
  const FArray<double, 5>& rc = r;
  // The -1 in place of the layer count selects the surface branch of write_field.
  write_field(name_stem, cen, inum, FView<const double, 5>(rc.data(), rc.bounds()), 1.0, 0, -1, nfields, istep, time,
              erupta, bott_val);
}

}  // namespace orv
