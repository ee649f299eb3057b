/*
 * Saves the tracers of all processes in one binary file and loads such a file back into the store.
 * Writing funnels everything through process 0, which puts down a header and then asks each
 * process in turn for its records, block by block. Reading is done by all processes together: they
 * check the header, walk through the records in chunks and offer each one to the local store. If
 * some process runs out of room, the store is enlarged and the file is read again from the top.
 * The order of the header words in write_header and read_tracers must stay the same.
 */
#include "tracers/tracer_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/text.hpp"
#include "base/fileout.hpp"
#include "base/format.hpp"
#include "output/field_file.hpp"
#include "output/raw_file.hpp"
#include "parallel/message.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/precision.hpp"
#include "parallel/timing_table.hpp"
#include "state/tracerstuff.hpp"
#include "tracers/tracer_checks.hpp"

namespace orv {
namespace {

// The count tag of one rank equals the record tag of the next: rank 3 counts and rank 4 records
// both use 9003. The go-ahead keeps them apart, since a process sends nothing until process 0 has
// finished with the one before it.
constexpr int tag_goahead = 10000;
constexpr int tag_count = 9000;
constexpr int tag_records = 8999;

// Called on process 0 with the global count of each block. read_tracers takes the words back one
// by one in this order, so a new word needs a new version number and a matching branch there.
void write_header(OutFile& f, const std::vector<int>& ntrg, const TracerBudget& budget, int istep, double time) {
  const tracerstuff_t& t = tracerstuff;
  const int version = 2;
  // The magic number packs three things: version 2 with two blocks gives 202, and 8-byte integers
  // make it 8202. known_tracer_magic accepts the value only without the 8000.
  intwrite1(f, 100 * version + grid.nbtot + (precision.outputilen == 8 ? 8000 : 0));
  rwrite1(f, grid.aspect_ratio(1));
  rwrite1(f, grid.aspect_ratio(2));
  intwrite1(f, istep);
  rwrite1(f, time);
  intwrite1(f, t.ntracervar);
  intwrite(f, ntrg.data(), grid.nbtot);
  rwrite1(f, t.tracer_ideal_mass);
  const int geometry = control.spherical ? 2 : control.cylindrical ? 1 : 0;
  intwrite1(f, geometry);
  // The core radius is present only for curved geometries; the reader decides by the geometry word
  // just before it whether to expect it.
  if (geometry > 0) rwrite1(f, grid.r_cmb);
  std::string names;
  // The names are joined without separators and the reader cuts them every 16 characters, so each
  // name has to fill exactly 16.
  for (int i = 0; i < t.ntracervar; ++i) names += t.tracervarname[i];
  f.write(names.data(), names.size());
  intwrite1(f, t.ntraceelements);
  if (t.ntraceelements > 0) rwrite(f, budget.outgassed_amount.data(), t.ntraceelements);
}

// Magic numbers of tracer files: versions 0 to 2, one or two blocks.
bool known_tracer_magic(std::int64_t m) { return m > 0 && m % 100 >= 1 && m % 100 <= 2 && m / 100 <= 2; }

// Largest record length and tracer count a header may claim.
constexpr int max_slots = 1000;
// Small enough that byte counts fit in 64 bits: 2^40 tracers of 1000 slots of 8 bytes are about
// 8.8e15 bytes.
constexpr std::int64_t max_tracers = std::int64_t(1) << 40;

// Leading blanks of the reason are dropped, so that text built by free_line joins the sentence
// with a single space.
[[noreturn]] void refuse(const std::string& why, const std::string& name) {
  const std::size_t k = why.find_first_not_of(' ');
  ORV_FAIL(collective, "ERROR: tracer file " + (k == std::string::npos ? why : why.substr(k)) + " : " + name);
}

// A position rounded to single precision just outside [lo, hi] (within
// 1e-6 of the extent) is put back on the side; others are left alone.
double onto_side(double v, double lo, double hi) {
  // Example: a side at 2 pi = 6.28318531 comes back from single precision as 6.28318548. That is
  // 1.7e-7 too far and within the tolerance of 6.3e-6, so hi is returned. A value of 6.3 stays as
  // it is and fails the domain test later.
  const double tol = 1e-6 * (hi - lo);
  if (v < lo && v >= lo - tol) return lo;
  if (v > hi && v <= hi + tol) return hi;
  return v;
}

// Process 0 writes the label and the counts on one line, quiet or not.
void print_counts(const char* label, const std::vector<int>& counts) {
  FmtItems items;
  items.add(label);
  for (int n : counts) items.add(n);
  console::text(console::always, free_line_items(items.items()));
}

// Store of ntrpn_max records per local block, empty.
void reallocate(TracerStore& ts, int ntrpn_max) {
  // Whatever the store held is lost. read_tracers can afford this because it either has taken no
  // record yet in this pass or starts the file again afterwards.
  ts.tra.deallocate();
  allocate_tracer_store(ts, ntrpn_max);
}

}  // namespace

std::string tracer_file_name(const std::string& name_stem, int inum) {
  return numbered_file_name(name_stem, "_tra", inum);
}

// Collective. Process 0 holds at most one other process's block in memory at a time, because
// records are sent only on request.
void write_tracers(const TracerStore& ts, const std::string& name_stem, int inum, int istep, double time) {
  const double t0 = dclock();
  const geominfo& g = grid.gl;
  const int nv = tracerstuff.ntracervar;
  console::line("Writing tracers :");
  // The header counts the records as they are now: the store's global
  // counts lag behind tracers added since its last compaction (the copies
  // of melting, the transport tracers), and a reader takes only as many
  // records as the header says.
  std::vector<int> ntrg(static_cast<std::size_t>(grid.nbtot), 0);
  // Each process fills just the entries of its own blocks and leaves the rest zero, so the sum
  // over processes gives the total per block.
  for (int b = 1; b <= g.nbpn; ++b) ntrg[static_cast<std::size_t>(g.ib0 + b - 1)] = ts.ntrl(b);
  gisum(ntrg.data(), grid.nbtot, g);
  gsync();
  if (g.me == 0) {
    const std::string name = tracer_file_name(name_stem, inum);
    OutFile f(name, OutFile::Mode::replace);
    write_header(f, ntrg, ts.budget, istep, time);
    std::vector<double> other;
    long written = 0;
    // Blocks vary slower than the x, y and z coordinates, whether one process holds both blocks
    // (loop over b) or they are split (loop over bc). The reader relies on this: it tells blocks
    // apart only by the counts in the header.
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
              // Sends the go-ahead and takes the count in reply; the other side of this exchange
              // is the loop over local blocks in the else branch below.
              const int got = csendrecv_with(tag_goahead, &go, sizeof go, rank, tag_count + rank, &n, sizeof n, g);
              // Another process's store may have grown beyond this one's:
              // the bound is what one message of records can carry.
              if (got != static_cast<int>(sizeof n) || n < 0 ||
                  n > std::numeric_limits<int>::max() / (static_cast<int>(sizeof(double)) * nv))
                ORV_FAIL(local, "ERROR in write_tracers: bad tracer count from process " + std::to_string(rank) +
                            " for " + name);
              // A process without records sends no second message, so waiting for one here would
              // hang.
              if (n < 1) continue;
              other.resize(static_cast<std::size_t>(n) * nv);
              const int bytes = static_cast<int>(sizeof(double)) * n * nv;
              if (crecv(tag_records + rank, other.data(), bytes, g) != bytes)
                ORV_FAIL(local, "ERROR in write_tracers: short tracer records from process " + std::to_string(rank) +
                            " for " + name);
              rwrite(f, other.data(), static_cast<std::int64_t>(n) * nv);
              written += n;
            }
    f.close();
    console::line("Written ", written, " tracers");
  } else {
    // Answers one go-ahead per local block, in the same block order as the loops of process 0. The
    // test for n > 0 must match the one there.
    for (int b = 1; b <= g.nbpn; ++b) {
      int go = 0;
      crecv(tag_goahead, &go, sizeof go, g);
      const int n = ts.ntrl(b);
      csend(tag_count + g.me, &n, sizeof n, 0, g);
      if (n > 0) csend(tag_records + g.me, ts.record(1, b), static_cast<int>(sizeof(double)) * n * nv, 0, g);
    }
  }
  gsync();
  // Runs only after the new file is closed, so the new file and the one before it remain. Frames
  // that are multiples of save_file_framestep are kept: with a step of 10, writing frame 12 spares
  // frame 10, while writing frame 13 deletes frame 11. A step of 0 deletes nothing and never
  // reaches the remainder.
  if (io.delete_old_trafiles && control.me0 && inum > 1 && io.save_file_framestep > 0 &&
      (inum - 2) % io.save_file_framestep != 0) {
    console::line(console::always, "Deleting last-but-one tracer file");
    std::remove(tracer_file_name(name_stem, inum - 2).c_str());
  }
  gsync();
  timing_add(timing_t::trawrite, t0);
}

// Collective. Each pass opens the file, checks the header, sizes the store and offers every record
// to add_oldtracer on every process; the pass is repeated with more room until no process
// overflows. The step, time, aspect ratios and rescaled ideal mass of the file are returned, not
// put into the running state.
TracerFileFrame read_tracers(TracerStore& ts, const std::string& name_stem, int inum,
                             const std::array<double, 2>& asp_ratio) {
  const double t0 = dclock();
  const geominfo& g = grid.gl;
  const tracerstuff_t& t = tracerstuff;
  const int nv = t.ntracervar;
  const std::string name = tracer_file_name(name_stem, inum);
  TracerFileFrame fr;
  std::int64_t inside = 0, total_read = 0, negative_mass = 0;
  // Every re-read at least doubles the room of the fullest block, so a
  // store that never fits means a broken count.
  constexpr int max_reads = 40;
  for (int pass = 1;; ++pass) {
    ORV_CHECK(pass <= max_reads, "the tracer store never fits the file " + name);
    gsync();
    console::line(console::always, "Reading from file", padded(name, 100));
    RawFile f = open_file(name, g);
    const int magic = read_magic_word(f, known_tracer_magic, g);
    console::line(console::always, f.inputilen == 8 ? "Input file is 64-bit" : "Input file is 32-bit");
    if (f.byte_reverse) console::line(console::always, " Byte reversing input file !");
    // For example 202 means version 2 with 2 blocks, and 1 means version 0 with 1 block.
    const int version = magic / 100, nb_in = magic % 100;
    if (nb_in != grid.nbtot) {
      console::line(console::always, "ERROR: Input #blocks is different from current #blocks", nb_in, grid.nbtot);
      gsync();
      ORV_FAIL(collective, "ERROR: tracer file of another number of blocks : " + name);
    }
    grread1(f, fr.asp_in[0], g);
    grread1(f, fr.asp_in[1], g);
    giread1(f, fr.istep, g);
    grread1(f, fr.time, g);
    int nv_in = 0;
    giread1(f, nv_in, g);
    // The first three slots are the position, so a shorter record cannot be used.
    if (nv_in < 3 || nv_in > max_slots) refuse(trimmed_line(free_line("has a bad record length", nv_in)), name);
    std::vector<int> counts(nb_in);
    giread(f, counts.data(), nb_in, g);
    std::int64_t total = 0;
    for (int n : counts) {
      if (n < 0) refuse(trimmed_line(free_line("has a negative tracer count", n)), name);
      total += n;
    }
    total_read = total;
    if (total > max_tracers) refuse("claims too many tracers", name);
    // The file must be long enough for the records its counts announce
    // before the store is sized from them: the rest of the header takes at
    // least the ideal mass, the geometry word, the slot names and the
    // trace-element count.
    const std::int64_t header_rest =
        f.inputrlen + (version >= 1 ? f.inputilen + 16 * std::int64_t{nv_in} : 0) + (version >= 2 ? f.inputilen : 0);
    // Example: version 2 with 8-byte words and 7 slots needs 8 + 8 + 112 + 8 = 136 more header
    // bytes, and 100 tracers add 5600. The core radius and the outgassed amounts are left out
    // because their presence is not known yet, so this is a lower bound; the exact test follows
    // after the header.
    if (const std::int64_t least = f.pos + header_rest + total * nv_in * f.inputrlen; f.size < least)
      refuse("is truncated: it holds " + std::to_string(f.size) + " bytes, its header announces at least " +
                 std::to_string(least),
             name);
    if (!std::isfinite(fr.time))
      refuse("header holds the time " + real_text(fr.time) + ", not a finite number", name);
    double mass_in = 0;
    grread1(f, mass_in, g);
    // Written as a negated test so that a NaN, for which every comparison is false, is refused
    // too. It has to precede the division by these ratios below.
    if (!(fr.asp_in[0] > 0 && fr.asp_in[1] > 0 && std::isfinite(fr.asp_in[0]) && std::isfinite(fr.asp_in[1])))
      refuse("header holds the aspect ratios " + real_text(fr.asp_in[0]) + ", " + real_text(fr.asp_in[1]) +
                 ", not positive and finite",
             name);
    if (!(mass_in > 0 && std::isfinite(mass_in)))
      refuse("header holds the tracer ideal mass " + real_text(mass_in) + ", not positive and finite", name);
    // The mass scales with the horizontal extent: a file of ratios 2 and 1 with ideal mass 0.5,
    // read into a run of ratios 4 and 1, gives 0.5 * 2 * 1 = 1.
    fr.ideal_mass = mass_in * (asp_ratio[0] / fr.asp_in[0]) * (asp_ratio[1] / fr.asp_in[1]);
    print_counts("Number of input tracers : ", counts);
    console::line(console::always, "Number of tracer var.   : ", nv_in);
    console::line(console::always, "Tracer ideal mass       : ", fr.ideal_mass);
    console::line(console::always, "Input aspect ratios     : ", fr.asp_in[0], fr.asp_in[1]);

    // Room for the tracers of an even share, with a margin.
    const std::int64_t share = total / g.nnodes;
    // Example: 1,200,000 tracers on 4 processes make a share of 300,000; a store below 600,000
    // records per block is replaced by one of 900,000.
    if (ts.ntrpn_max < 2 * share) {
      const int n = static_cast<int>(std::min<std::int64_t>(3 * share, max_tracers));
      console::line(console::always, "WARNING: Increasing tracer storage per node to", n);
      reallocate(ts, n);
    }

    // Slot names (versions 1 and 2) and the source slot of each running slot.
    std::vector<int> source(nv, -1);
    if (version >= 1) {
      int geometry = 0;
      giread1(f, geometry, g);
      double rcmb = 0;
      if (geometry > 0) grread1(f, rcmb, g);
      if (geometry == 0)
        console::line(console::always, "Cartesian input domain");
      else if (geometry == 1)
        console::line(console::always, "Cylindrical input domain with r_cmb =", rcmb);
      else
        console::line(console::always, "Spherical input domain with r_cmb =", rcmb);
      std::string names(static_cast<std::size_t>(16) * nv_in, ' ');
      gcread(f, names.data(), static_cast<std::int64_t>(names.size()), g);
      console::line(console::always, "Each tracer contains:");
      for (int j = 0; j < nv_in; ++j) console::line(console::always, j + 1, names.substr(16 * j, 16));
      // Names are compared only when the record lengths differ. With equal lengths the slots are
      // taken over by position, whatever they are called.
      if (nv_in != nv) {
        console::line(console::always, "WARNING: Number of input tracer variables does NOT match number used");
        for (int i = 0; i < nv; ++i) {
          // Padded to the width of a name in the file, so that the comparison covers all 16
          // characters. The first matching slot wins if a name occurs twice.
          const std::string want = padded(t.tracervarname[i], 16);
          for (int j = 0; j < nv_in && source[i] < 0; ++j)
            if (names.compare(16 * j, 16, want) == 0) source[i] = j;
          console::line(console::always, " Tracer variable " + trimmed(want) +
                                             (source[i] >= 0 ? " matches" : " is NOT in the input file"));
        }
      }
    } else if (nv_in != nv) {
      // A version-0 file has no names to match slots by.
      refuse(trimmed_line(free_line("of version 0 has another record length", nv_in, nv)), name);
    }
    if (version >= 2) {
      int nte_in = 0;
      giread1(f, nte_in, g);
      // The amounts are read straight into the running budget, one per trace element, so the two
      // numbers have to agree.
      if (nte_in != t.ntraceelements) ORV_FAIL(collective, "ERROR: nTraceElements different in input file : " + name);
      if (nte_in > 0) grread(f, ts.budget.outgassed_amount.data(), nte_in, g);
    }
    // The records must all be there before any is taken.
    const std::int64_t need = f.pos + total * nv_in * f.inputrlen;
    // The optional header words are behind us and f.pos stands at the first record, so this bound
    // is exact. Bytes beyond the last record are accepted.
    if (f.size < need)
      refuse(trimmed_line(free_line("is truncated: it holds", f.size, "bytes, its header announces", need)), name);

    // Store sizes may differ between processes, but the reads are collective. The largest quarter
    // is used by all, so that every process makes the same number of calls.
    int chunk = std::max(ts.ntrpn_max / 4, 1);
    gihigh(&chunk, 1, g);
    // Each pass starts from an empty store and fresh tallies; otherwise a repeated pass would
    // count its tracers twice.
    ts.ntrl.fill(0);
    int overflow = 0;
    inside = 0;
    negative_mass = 0;
    std::int64_t record = 0;
    std::vector<double> buf;
    std::vector<double> rec(nv);
    const double w1 = grid.domain_width(1), w2 = grid.domain_width(2);
    const double zb = grid.zg(0, 0), zt = grid.zg(0, grid.nztot);
    for (int b = 1; b <= nb_in; ++b) {
      // With 2500 records and a chunk of 1000, the reads take 1000, 1000 and 500.
      for (std::int64_t left = counts[b - 1]; left > 0;) {
        const int n = static_cast<int>(std::min<std::int64_t>(left, chunk));
        console::line(console::always, "Reading ", n, " tracers from ", left);
        console::flush(console::always);
        buf.resize(static_cast<std::size_t>(n) * nv_in);
        grread(f, buf.data(), static_cast<std::int64_t>(n) * nv_in, g);
        for (int k = 0; k < n; ++k) {
          const double* in = &buf[static_cast<std::size_t>(k) * nv_in];
          if (nv_in == nv) {
            std::copy(in, in + nv, rec.begin());
          } else {
            // A running slot without a counterpart in the file gets its default; tra_default
            // counts slots from 1.
            for (int i = 0; i < nv; ++i) rec[i] = source[i] >= 0 ? in[source[i]] : t.tra_default(i + 1);
          }
          // Counts from 1 across both blocks, so the number in an error message is the position in
          // the file.
          ++record;
          // A value that is not a number or infinite would reach the
          // composition fields and stop a solver later without naming the
          // file.
          for (int i = 0; i < nv; ++i)
            if (!std::isfinite(rec[i]))
              refuse(std::string(std::isnan(rec[i]) ? "holds a value that is not a number" : "holds an infinite value") +
                         " in record " + std::to_string(record) + " (slot " + trimmed(t.tracervarname[i]) + ")",
                     name);
          // masspos is a slot number counted from 1; without a positive one there is no mass to
          // test.
          if (t.masspos > 0 && rec[t.masspos - 1] < 0) ++negative_mass;
          // Has to come before the domain test, which would otherwise leave out tracers that only
          // rounding pushed across a side.
          rec[0] = onto_side(rec[0], 0, w1);
          rec[1] = onto_side(rec[1], 0, w2);
          rec[2] = onto_side(rec[2], zb, zt);
          if (tracer_point_in_domain(rec[0], rec[1], rec[2])) ++inside;
          // A positive result means that this process lacked room. The rest of the file is still
          // read, which keeps the collective reads in step.
          overflow = std::max(overflow, add_oldtracer(ts, rec.data(), b));
        }
        left -= n;
      }
    }
    gsyncs_start();
    {
      FmtItems items;
      items.add("  node");
      items.add(g.me);
      items.add("- Tracers read - ntrl=");
      for (int b = 1; b <= g.nbpn; ++b) items.add(ts.ntrl(b));
      items.add("; overflow=");
      items.add(overflow);
      console::text(console::each_always, free_line_items(items.items()));
      console::flush(console::each_always);
    }
    gsyncs_end();
    close_file(f);
    // The local value starts at 0 and only rises, so the sum is positive as soon as one process
    // ran short, and all processes repeat together.
    gisum(&overflow, 1, g);
    if (overflow <= 0) break;
    // The new size comes from the fullest block of any process, so every process gets the same
    // room.
    int m = 0;
    for (int b = 1; b <= g.nbpn; ++b) m = std::max(m, ts.ntrl(b));
    gihigh(&m, 1, g);
    console::line(console::always, "WARNING: nodal tracer storage overflowed:", m);
    console::line(console::always, " - Increasing ntrpn_max from", ts.ntrpn_max, " to ", 2 * m);
    console::line(console::always, "     and re-reading tracers");
    reallocate(ts, 2 * m);
  }
  // Brings the global counts up to date with what was just stored; the check and the report below
  // depend on them.
  update_ntrg(ts);
  std::int64_t kept = 0;
  for (int b = 1; b <= grid.nbtot; ++b) kept += ts.ntrg(b);
  // kept is a global count, while inside needs no sum because each process went through every
  // record. A tracer taken by no process makes kept too small, one taken by two makes it too
  // large.
  if (kept != inside)
    ORV_FAIL(collective, trimmed_line(free_line("ERROR: tracers lost in reading: kept", kept, "of", inside,
                                 "inside the domain")) + " : " + name);
  // Tracers that the run cannot use are reported, not hidden: those outside
  // the running domain are left out, those with a negative mass kept as read.
  if (total_read > inside)
    console::line(console::always, "WARNING: tracer file " + name + " : " + std::to_string(total_read - inside) +
                                       " tracers lie outside the domain and are left out");
  if (negative_mass > 0)
    console::line(console::always, "WARNING: tracer file " + name + " : " + std::to_string(negative_mass) +
                                       " tracers have a negative mass");
  print_counts(" Total number of tracers initialized =", std::vector<int>(ts.ntrg.data(), ts.ntrg.data() + grid.nbtot));
  count_tracer_types(ts);
  timing_add(timing_t::traread, t0);
  return fr;
}

}  // namespace orv
