/*
 * Writes the tracers of all processes into one file through process 0. Process 0 writes the header
 * and then visits the processes in a fixed order for each block, asking each for its count and
 * records while the others wait for their turn. Both sides must therefore loop over the same
 * number of blocks and use the same number of variables per tracer. An older frame is deleted only
 * after the new file has been closed.
 */
#include "output/tracer_file.hpp"

#include <cstdio>
#include <iostream>
#include <vector>

#include "base/fatal.hpp"
#include "base/fileout.hpp"
#include "base/format.hpp"
#include "output/field_file.hpp"
#include "output/raw_file.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/precision.hpp"
#include "state/timing.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

// The last two are bases to which the sender's rank is added. Rank 1's count and rank 2's records
// both get tag 9001; they cannot be confused because a process sends nothing before its go-ahead.
constexpr int tag_goahead = 10000;
constexpr int tag_count = 9000;
constexpr int tag_records = 8999;

void write_header(OutFile& f, const TracerStore& ts, int istep, double time) {
  const tracerstuff_t& t = tracerstuff;
  const int version = 2;
  // The first word carries version, block count and integer width: one block gives 201, or 8201
  // with 8-byte integers, which is the offset recognise_magic removes. A reader needs it before
  // any other word.
  intwrite1(f, 100 * version + grid.nbtot + (precision.outputilen == 8 ? 8000 : 0));
  rwrite1(f, grid.aspect_ratio(1));
  rwrite1(f, grid.aspect_ratio(2));
  intwrite1(f, istep);
  rwrite1(f, time);
  intwrite1(f, t.ntracervar);
  intwrite(f, ts.ntrg.data(), grid.nbtot);
  rwrite1(f, t.tracer_ideal_mass);
  const int geometry = control.spherical ? 2 : control.cylindrical ? 1 : 0;
  intwrite1(f, geometry);
  // This word exists only for curved geometries, so a reader must evaluate the geometry code
  // before going on.
  if (geometry > 0) rwrite1(f, grid.r_cmb);
  std::string names;
  for (int i = 0; i < t.ntracervar; ++i) names += t.tracervarname[i];
  // The names are raw characters joined without separators, not words of the output width.
  f.write(names.data(), names.size());
  intwrite1(f, t.ntraceelements);
  if (t.ntraceelements > 0) rwrite(f, t.outgassed_amount.data(), t.ntraceelements);
}

}  // namespace

std::string tracer_file_name(const std::string& name_stem, int inum) {
  return numbered_file_name(name_stem, "_tra", inum);
}

void write_tracers(const TracerStore& ts, const std::string& name_stem, int inum, int istep, double time) {
  const double t0 = dclock();
  const geominfo& g = grid.gl;
  const int nv = tracerstuff.ntracervar;
  const bool say = control.me0 && !control.quiet;
  if (say) std::cout << free_line("Writing tracers :");
  gsync();
  if (g.me == 0) {
    const std::string name = tracer_file_name(name_stem, inum);
    OutFile f(name, OutFile::Mode::replace);
    write_header(f, ts, istep, time);
    std::vector<double> other;
    long written = 0;
    // This nesting fixes the order of records in the file: all processes for block 1, then all for
    // block 2.
    for (int b = 1; b <= g.nbpn; ++b)
      for (int bc = 0; bc < g.nnb; ++bc)
        for (int zc = 0; zc < g.nnz; ++zc)
          for (int yc = 0; yc < g.nny; ++yc)
            for (int xc = 0; xc < g.nnx; ++xc) {
              const int rank = g.nodeno(xc, yc, zc, bc);
              if (rank == 0) {
                if (ts.ntrl(b) > 0) rwrite(f, ts.record(1, b), static_cast<std::int64_t>(ts.ntrl(b)) * nv);
                written += ts.ntrl(b);
                continue;
              }
              int go = 1, n = 0;
              // The go-ahead and the wait for the count are one exchange, so process 0 buffers the
              // records of one other process at a time.
              const int got = csendrecv_with(tag_goahead, &go, sizeof go, rank, tag_count + rank, &n, sizeof n, g);
              // The count is checked before it sizes the buffer. Only process 0 sees the failure
              // while others may be waiting in crecv, hence the abort.
              if (got != static_cast<int>(sizeof n) || n < 0 || n > ts.ntrpn_max)
                fatal_abort("ERROR in write_tracers: bad tracer count from process " + std::to_string(rank) +
                            " for " + name);
              // The sender leaves out the record message when its count is 0, so waiting for one
              // here would hang.
              if (n < 1) continue;
              other.resize(static_cast<std::size_t>(n) * nv);
              const int bytes = static_cast<int>(sizeof(double)) * n * nv;
              if (crecv(tag_records + rank, other.data(), bytes, g) != bytes)
                fatal_abort("ERROR in write_tracers: short tracer records from process " + std::to_string(rank) +
                            " for " + name);
              rwrite(f, other.data(), static_cast<std::int64_t>(n) * nv);
              written += n;
            }
    f.close();
    if (say) std::cout << free_line("Written ", written, " tracers");
  } else {
    for (int b = 1; b <= g.nbpn; ++b) {
      int go = 0;
      crecv(tag_goahead, &go, sizeof go, g);
      const int n = ts.ntrl(b);
      csend(tag_count + g.me, &n, sizeof n, 0, g);
      if (n > 0) csend(tag_records + g.me, ts.record(1, b), static_cast<int>(sizeof(double)) * n * nv, 0, g);
    }
  }
  // Process 0 reaches this point after closing the new file, so the deletion below cannot run
  // ahead of it.
  gsync();
  // With a framestep of 10, writing frame 13 deletes frame 11, but writing frame 12 keeps frame
  // 10. The test for a positive step must precede the remainder, which would otherwise divide by
  // 0; inum > 1 keeps the frame number from going negative.
  if (io.delete_old_trafiles && control.me0 && inum > 1 && io.save_file_framestep > 0 &&
      (inum - 2) % io.save_file_framestep != 0) {
    std::cout << free_line("Deleting last-but-one tracer file");
    std::remove(tracer_file_name(name_stem, inum - 2).c_str());
  }
  gsync();
  // The time measured includes the waits at the synchronisations, not just the writing.
  timing.ti(timing_t::trawrite) += dclock() - t0;
  timing.nt(timing_t::trawrite) += 1;
}

}  // namespace orv
