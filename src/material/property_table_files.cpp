/*
 * Reads depth-temperature tables for each end-member into perplexstuff, choosing the files from
 * the composition settings and the reader from the first file's suffix. A binary file is read
 * whole, parsed into raw single-precision tables, averaged onto the model's axes by filter_table
 * and then differentiated by calc_derivatives. A text file already holds the derivatives and is
 * stored as it stands. The axes zref and tpref are shared state that each file sets again, so the
 * grid and the smoothing step must be known before loading starts. Bad input ends the run instead
 * of returning an error.
 */
#include "material/property_table_files.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "base/console_lines.hpp"
#include "base/text.hpp"
#include "material/property_tables.hpp"
#include "material/material_messages.hpp"
#include "parallel/message.hpp"
#include "state/comppars.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/perplexstuff.hpp"
#include "state/phase_change.hpp"
#include "state/refstat.hpp"
#include "parallel/timing_table.hpp"
#include "state/tracerstuff.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

// Sane limits for the sizes a table file announces.
constexpr std::int64_t kMaxNodes = 1000000;
// Limits one table's node count. Both factors are at most a million, so their product fits easily
// in 64 bits before it is compared with this.
constexpr std::int64_t kMaxTableWords = 200000000;

[[noreturn]] void bad_file(const std::string& name, const std::string& why) {
  ORV_FAIL_EACH("ERROR: thermodynamic table file " + trimmed(name) + ": " + why);
}

// Having all bytes in memory lets the parsers compare announced sizes with the real length before
// they index anything.
std::vector<unsigned char> read_whole_file(const std::string& name, const std::string& open_error) {
  std::ifstream in(name, std::ios::binary);
  if (!in) ORV_FAIL_EACH(open_error);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) bad_file(name, std::strerror(errno));
  return bytes;
}

// The 4-byte little-endian word at byte offset `at`, reversed on a big-endian host.
std::uint32_t word_at(const std::vector<unsigned char>& b, std::size_t at) {
  // Each byte is widened before its shift so the top one cannot run into the sign bit of an int.
  // Shifting gives the same value on either byte order: bytes 2C 01 00 00 are 300. There is no
  // bounds check, so callers must have ensured four bytes from `at`.
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::int32_t int_at(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::int32_t>(word_at(b, at));
}
float real_at(const std::vector<unsigned char>& b, std::size_t at) {
  const std::uint32_t w = word_at(b, at);
  float f;
  // Copying the bits reinterprets them as a float without breaking the aliasing rules.
  std::memcpy(&f, &w, 4);
  return f;
}

// The axes and the four tables of one binary file.
struct RawTables {
  // The axes count from 0 and the tables from 1, so depth[i - 1] belongs to row i.
  std::vector<float> depth, temp;
  std::array<FArray<float, 2>, 4> table;  // density, bulk modulus, shear modulus, enthalpy
};

// At least two temperatures are required because derivatives are later taken along that axis. The
// limits also make the later casts to int exact.
void check_counts(const std::string& name, std::int64_t nz_in, std::int64_t nt_in) {
  if (nz_in < 1 || nz_in > kMaxNodes || nt_in < 2 || nt_in > kMaxNodes || nz_in * nt_in > kMaxTableWords)
    bad_file(name, "node counts out of range (" + std::to_string(nz_in) + " depths, " + std::to_string(nt_in) +
                       " temperatures)");
}

// Plain-word file: every item is one word, tables depth-major.
RawTables parse_plain_words(const std::string& name, const std::vector<unsigned char>& b) {
  // A trailing partial word is dropped, and extra words after the last table are ignored; only a
  // short file is refused.
  const std::int64_t words = static_cast<std::int64_t>(b.size() / 4);
  auto need = [&](std::int64_t n) {
    if (words < n) bad_file(name, "file ends early");
  };
  need(1);
  const std::int64_t nz_in = int_at(b, 0);
  // nz must be checked before it is used to locate nt. The 2 is a valid temperature count, so only
  // nz can fail here.
  if (nz_in < 1 || nz_in > kMaxNodes) check_counts(name, nz_in, 2);
  // With nz = 3, word 0 is nz, words 1 to 3 are depths, 4 to 6 pressures and word 7 is nt, so 8
  // words must exist.
  need(2 * nz_in + 2);
  const std::int64_t nt_in = int_at(b, static_cast<std::size_t>(4 * (2 * nz_in + 1)));
  check_counts(name, nz_in, nt_in);
  // The loops below read without checks and depend on this total. For nz = 3 and nt = 2 it is 8 +
  // 2 + 24 = 34 words.
  need(2 * nz_in + 2 + nt_in + 4 * nz_in * nt_in);
  RawTables r;
  std::size_t at = 4;
  for (std::int64_t i = 0; i < nz_in; ++i, at += 4) r.depth.push_back(real_at(b, at));
  at += static_cast<std::size_t>(4 * nz_in) + 4;  // pressures, then nt_in
  for (std::int64_t i = 0; i < nt_in; ++i, at += 4) r.temp.push_back(real_at(b, at));
  for (auto& t : r.table) {
    // The file runs through all temperatures of one depth first, so the temperature loop is the
    // inner one; swapping the loops would scramble the table without any error.
    t.allocate(Range{1, static_cast<int>(nz_in)}, Range{1, static_cast<int>(nt_in)});
    for (int iz = 1; iz <= nz_in; ++iz)
      for (int it = 1; it <= nt_in; ++it, at += 4) t(iz, it) = real_at(b, at);
  }
  return r;
}

// Length-framed records: each a byte count, the data, the count again; tables temperature-major.
RawTables parse_records(const std::string& name, const std::vector<unsigned char>& b) {
  std::size_t at = 0;
  // Returns the offset of the next record's data after checking that it holds `bytes` bytes.
  auto record = [&](std::int64_t bytes) {
    if (at + 4 > b.size()) bad_file(name, "file ends early");
    // The length is read unsigned and kept in 64 bits, so a huge count cannot turn negative and
    // slip past the size test.
    const std::int64_t len = word_at(b, at);
    // The order of the tests matters: the trailing count is read only once the whole frame is
    // known to fit in the file.
    if (len != bytes || at + 8 + static_cast<std::size_t>(len) > b.size() ||
        word_at(b, at + 4 + static_cast<std::size_t>(len)) != static_cast<std::uint32_t>(len))
      bad_file(name, "record of unexpected length");
    const std::size_t data = at + 4;
    // The two counts add 8 bytes, so a 4-byte record at offset 0 puts the next one at 12.
    at += 8 + static_cast<std::size_t>(len);
    return data;
  };
  std::size_t p = record(4);
  const std::int64_t nz_in = int_at(b, p);
  if (nz_in < 1 || nz_in > kMaxNodes) check_counts(name, nz_in, 2);
  // Depths and pressures share one record of 2*nz reals; only the first half is read.
  p = record(8 * nz_in);
  RawTables r;
  for (std::int64_t i = 0; i < nz_in; ++i) r.depth.push_back(real_at(b, p + 4 * static_cast<std::size_t>(i)));
  p = record(4);
  const std::int64_t nt_in = int_at(b, p);
  // Both counts are checked together before nt sizes the next records.
  check_counts(name, nz_in, nt_in);
  p = record(4 * nt_in);
  for (std::int64_t i = 0; i < nt_in; ++i) r.temp.push_back(real_at(b, p + 4 * static_cast<std::size_t>(i)));
  for (auto& t : r.table) {
    p = record(4 * nz_in * nt_in);
    t.allocate(Range{1, static_cast<int>(nz_in)}, Range{1, static_cast<int>(nt_in)});
    // Here depth varies fastest, the reverse of the plain-word layout, though both fill t(depth,
    // temperature).
    for (int it = 1; it <= nt_in; ++it)
      for (int iz = 1; iz <= nz_in; ++iz, p += 4) t(iz, it) = real_at(b, p);
  }
  return r;
}

// The lowest-addressed byte of a 16-bit 1 is 1 only on a little-endian host. The result is
// recorded and reported; word_at does not depend on it.
void endian() {
  auto& perplexstuff = writable(orv::perplexstuff);
  const std::uint16_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  perplexstuff.litend = (first == 1);
  if (perplexstuff.litend) say0("little endian machine");
}

void read_filter_thermo_binary(const std::string& ficbin, FArray<double, 2>& rho, FArray<double, 2>& bs,
                               FArray<double, 2>& g, FArray<double, 2>& dhdt, FArray<double, 2>& ealpha) {
  say0("---> Reading Perple_X table from binary file " + trimmed(ficbin));
  endian();
  const std::vector<unsigned char> bytes =
      read_whole_file(trimmed(ficbin), "Error opening Perple_X data file: " + ficbin);
  RawTables raw = perplexstuff.direct_access ? parse_plain_words(ficbin, bytes) : parse_records(ficbin, bytes);
  say0_fmt("(a,i4,a,i4)", " Number of input vertical nodes: ", static_cast<int>(raw.depth.size()),
           "   Number of temperature nodes: ", static_cast<int>(raw.temp.size()));
  // Enthalpy is needed only for its temperature derivative, so its resampled table is dropped on
  // return.
  FArray<double, 2> h;
  // Each call sets the same axes again from the same raw axes. The derivatives must come last,
  // since they use the tpref and the resampled density that these calls produce.
  filter_table(raw.table[0], raw.depth, raw.temp, rho);
  filter_table(raw.table[1], raw.depth, raw.temp, bs);
  filter_table(raw.table[2], raw.depth, raw.temp, g);
  filter_table(raw.table[3], raw.depth, raw.temp, h);
  calc_derivatives(h, rho, perplexstuff.tpref, ealpha, dhdt);
}

// Free-format numbers of a text table: an item starts on a new line and may
// continue over further lines; the rest of the line after its last number is ignored.
class TextItems {
 public:
  TextItems(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {}
  // Skips whole lines whatever they contain, and fails if the file has fewer.
  void skip_lines(int n) {
    std::string line;
    for (int i = 0; i < n; ++i)
      if (!std::getline(in_, line)) bad_file(name_, "file ends early");
  }
  // Reads lines until n values are found. Asking for 3 from the lines "1, 2" and "3 4" returns 1,
  // 2, 3 and discards the 4, so the next item begins on a fresh line.
  std::vector<double> numbers(std::int64_t n) {
    std::vector<double> v;
    std::string line;
    while (static_cast<std::int64_t>(v.size()) < n) {
      if (!std::getline(in_, line)) bad_file(name_, "file ends early");
      std::replace(line.begin(), line.end(), ',', ' ');
      std::istringstream ls(line);
      std::string tok;
      while (static_cast<std::int64_t>(v.size()) < n && ls >> tok) {
        char* end = nullptr;
        const double x = std::strtod(tok.c_str(), &end);
        // The whole token must be numeric: "12km" is refused rather than read as 12.
        if (end == tok.c_str() || *end != '\0') bad_file(name_, "malformed number '" + tok + "'");
        v.push_back(x);
      }
    }
    return v;
  }
  // Reading the count as a real accepts "50." as well as "50", while 50.5, zero, NaN and anything
  // above kMaxNodes are refused before the cast.
  std::int64_t count() {
    const double x = numbers(1)[0];
    if (x != std::floor(x) || x < 1 || x > kMaxNodes) bad_file(name_, "node count out of range");
    return static_cast<std::int64_t>(x);
  }

 private:
  std::istream& in_;
  std::string name_;
};

void read_thermo_ascii(const std::string& ficmin, FArray<double, 2>& rho, FArray<double, 2>& bs,
                       FArray<double, 2>& g, FArray<double, 2>& dhdp, FArray<double, 2>& dhdt,
                       FArray<double, 2>& ealpha) {
  const std::string name100 = ficmin.substr(0, std::min<std::size_t>(100, ficmin.size()));
  std::ifstream in(trimmed(name100));
  if (!in) ORV_FAIL_EACH("Error opening data file " + name100);
  perplexstuff_t& px = writable(perplexstuff);
  TextItems items(in, name100);
  items.skip_lines(1);
  const std::int64_t nz = items.count();
  const std::vector<double> z = items.numbers(nz);
  // The call is still needed to move the stream past the pressures.
  items.numbers(nz);  // pressures, not used
  items.skip_lines(1);
  const std::int64_t ntp = items.count();
  if (nz * ntp > kMaxTableWords) bad_file(name100, "table too large");
  const std::vector<double> t = items.numbers(ntp);
  items.skip_lines(2);
  // Table shapes come from this file's own counts while the axes are overwritten for everyone, so
  // files loaded together must agree on their axes.
  px.nz = static_cast<int>(nz);
  px.ntp = static_cast<int>(ntp);
  px.zref.allocate(Range{1, px.nz});
  px.tpref.allocate(Range{1, px.ntp});
  for (int i = 1; i <= px.nz; ++i) px.zref(i) = z[i - 1];
  for (int i = 1; i <= px.ntp; ++i) px.tpref(i) = t[i - 1];
  for (FArray<double, 2>* a : {&rho, &bs, &g, &dhdp, &dhdt, &ealpha}) a->allocate(Range{1, px.nz}, Range{1, px.ntp});
  for (int iz = 1; iz <= px.nz; ++iz)
    for (int it = 1; it <= px.ntp; ++it) {
      // Each depth-temperature pair starts on its own line. v[3], the enthalpy, is skipped because
      // its derivatives follow in the same row.
      const std::vector<double> v = items.numbers(7);
      rho(iz, it) = v[0];
      bs(iz, it) = v[1];
      g(iz, it) = v[2];
      dhdp(iz, it) = v[4];
      dhdt(iz, it) = v[5];
      ealpha(iz, it) = v[6];
    }
}

}  // namespace

void load_thermo_data() {
  const double t0 = dclock();
  perplexstuff_t& px = writable(perplexstuff);
  const refstat_t& r = refstat;
  px.nendmembers = comppars.ncompfieldsbulk;
  const int n = px.nendmembers;
  // Has to be set before any binary file is read, as filter_table takes its temperature step from
  // here.
  px.dt_smooth = r.perplex_dt;
  const bool bh = tracerstuff.basalt_harzburgite, prim = tracerstuff.primordial_layer;
  // The order of names fixes the end-member order: entry i of each table list comes from
  // ficmin[i]. A single end-member uses the pyrolite file whatever the flags say, and with two the
  // basalt-harzburgite pair is tested before the primordial one.
  if (n == 1)
    px.ficmin = {r.perplex_py_file};
  else if (n == 2 && bh)
    px.ficmin = {r.perplex_bs_file, r.perplex_hz_file};
  else if (n == 2 && prim)
    px.ficmin = {r.perplex_py_file, r.perplex_pr_file};
  else if (n == 3 && bh && prim)
    px.ficmin = {r.perplex_bs_file, r.perplex_hz_file, r.perplex_pr_file};
  else
    ORV_FAIL_EACH("ERROR: perplex_properties only handles hz, bs & prim");
  // Written as a negation so that NaN fails too. The step is later a divisor.
  if (!(px.dt_smooth > 0)) ORV_FAIL(collective, free_text("ERROR: perplex_dt must be > 0"));
  // Replaces whatever was loaded before with n empty tables. The binary path never fills dhdp, so
  // there it stays in this state.
  for (auto* v : {&px.rho, &px.bs, &px.g, &px.dhdp, &px.dhdt, &px.ealpha}) v->assign(n, FArray<double, 2>());

  // The first name decides for all files, so formats cannot be mixed. The match is case-sensitive,
  // and a name shorter than four characters matches none.
  const std::string first = trimmed(px.ficmin[0]);
  const std::string suffix = first.size() >= 4 ? first.substr(first.size() - 4) : std::string();
  bool binary;
  if (suffix == ".bin") {
    px.direct_access = true;
    binary = px.binary_files = true;
  } else if (suffix == ".bse") {
    px.direct_access = false;
    binary = px.binary_files = true;
  } else if (suffix == ".dat") {
    binary = px.binary_files = false;
  } else {
    ORV_FAIL_EACH("unrecognized file suffix");
  }
  for (int i = 0; i < n; ++i) {
    if (binary)
      read_filter_thermo_binary(px.ficmin[i], px.rho[i], px.bs[i], px.g[i], px.dhdt[i], px.ealpha[i]);
    else
      read_thermo_ascii(px.ficmin[i], px.rho[i], px.bs[i], px.g[i], px.dhdp[i], px.dhdt[i], px.ealpha[i]);
  }
  px.read_files = true;
  timing_add(timing_t::perplexread, t0);
}

void filter_table(const FArray<float, 2>& property, const std::vector<float>& d_perp,
                  const std::vector<float>& t_perp, FArray<double, 2>& property_fil) {
  perplexstuff_t& px = writable(perplexstuff);
  const int nztot = grid.nztot;
  // One node for each cell centre plus the two walls.
  px.nz = nztot + 2;
  px.zref.allocate(Range{1, px.nz});
  px.zref(1) = depth_km(grid.domain_depth);
  // Heights are filled in reverse so that depth grows with the index. With nztot = 4, the lowest
  // centre (k = 1) goes to node 5 and the highest (k = 4) to node 2, between the walls at 1 and 6.
  for (int k = 1; k <= nztot; ++k) px.zref(px.nz - k) = depth_km(grid.zg(1, k - 1));
  px.zref(px.nz) = depth_km(0.0);

  const double tmin = t_perp.front(), tmax = t_perp.back(), dt = px.dt_smooth;
  // Rounding up makes the axis reach tmax. From 300 to 1000 in steps of 200, 4.5 becomes 5 nodes,
  // the last at 1100.
  const double span = std::ceil((tmax - tmin) / dt + 1.0);
  // The test comes before the cast to int and also catches NaN.
  if (!(span >= 1 && span <= kMaxNodes)) bad_file("(temperature axis)", "temperatures out of range");
  px.ntp = static_cast<int>(span);
  px.tpref.allocate(Range{1, px.ntp});
  for (int it = 1; it <= px.ntp; ++it) px.tpref(it) = tmin + (it - 1) * dt;

  // Counts and sums are built with += and no explicit clearing, so they rely on newly allocated
  // arrays starting at zero.
  FArray<int, 2> count(Range{1, px.nz}, Range{1, px.ntp});
  property_fil.allocate(Range{1, px.nz}, Range{1, px.ntp});
  const int nz_perp = static_cast<int>(d_perp.size()), nt_perp = static_cast<int>(t_perp.size());
  for (int izp = 1; izp <= nz_perp; ++izp) {
    const double dp = d_perp[izp - 1];
    // Walks down while the next node is strictly closer, which finds the nearest one because zref
    // is ordered. With nodes 0, 50 and 150, depth 90 stops at 50; a tie at 100 also stays at 50.
    int izf = 1;
    while (izf < px.nz && std::fabs(px.zref(izf + 1) - dp) < std::fabs(px.zref(izf) - dp)) ++izf;
    for (int itp = 1; itp <= nt_perp; ++itp) {
      // Nearest temperature node, kept as a real until its range is checked. With tmin = 300 and a
      // step of 20, 329 goes to node 2 (320) and 330 to node 3 (340).
      const double itf_real = std::round((t_perp[itp - 1] - tmin) / dt) + 1;
      if (!(itf_real >= 1 && itf_real <= px.ntp)) bad_file("(temperature axis)", "temperatures not ascending");
      const int itf = static_cast<int>(itf_real);
      count(izf, itf) += 1;
      property_fil(izf, itf) += property(izp, itp);
    }
  }
  // Each target node needs a raw value, or the mean below would divide by zero. The raw table must
  // therefore be dense enough for the model's grid and for dt_smooth.
  for (std::size_t k = 0; k < count.size(); ++k)
    if (count.flat(k) == 0) {
      console::line(console::always, count);
      ORV_FAIL_EACH("ERROR: 0 values in cell during filtering perplex to grid resolution");
    }
  for (std::size_t k = 0; k < count.size(); ++k) property_fil.flat(k) /= count.flat(k);
}

void calc_derivatives(const FArray<double, 2>& h, const FArray<double, 2>& rho, const FArray<double, 1>& t,
                      FArray<double, 2>& ealpha, FArray<double, 2>& dhdt) {
  const int nz = h.extent(1), nt = h.extent(2);
  ealpha.allocate(Range{1, nz}, Range{1, nt});
  dhdt.allocate(Range{1, nz}, Range{1, nt});
  for (int iz = 1; iz <= nz; ++iz)
    for (int it = 1; it <= nt; ++it) {
      // At either end one neighbour is the node itself, and dtemp shrinks to match. At least two
      // temperature nodes are needed, otherwise dtemp is 0.
      const int itm = std::max(it - 1, 1), itp = std::min(it + 1, nt);
      const double dtemp = t(itp) - t(itm);
      // The minus sign makes expansivity positive where density falls with temperature. Densities
      // 3310, 3300 and 3290 at 20 K spacing give 20 / 3300 / 40, about 1.5e-4 per K.
      ealpha(iz, it) = -(rho(iz, itp) - rho(iz, itm)) / rho(iz, it) / dtemp;
      dhdt(iz, it) = (h(iz, itp) - h(iz, itm)) / dtemp;
    }
}

}  // namespace orv
