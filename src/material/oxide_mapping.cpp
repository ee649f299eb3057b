/*
 * Converts the composition of one point between amounts of fixed rock components and amounts of
 * four oxides, in both directions. The forward mapping sums end-member oxide rows weighted by
 * component; the backward one recovers the components from the SiO2 share alone, by linear
 * interpolation between two neighbouring end-members. The bulk conversion runs the forward mapping
 * on the solid and on the melt and combines the results. In oxide mode the end-member tables must
 * be filled before a call, with SiO2 rising from harzburgite through basalt to continental crust.
 */
#include "material/oxide_mapping.hpp"

#include <algorithm>
#include <string>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "material/field_point.hpp"
#include "base/format.hpp"
#include "state/comppars.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"

namespace orv {
namespace {

// Field numbers of one registry.
struct Registry {
  int basalt, harz, ccrust, prim, sio2, mgo, feo, xo;
};

bool is_solid(std::string_view state) { return state.substr(0, 5) == "solid"; }

Registry registry(std::string_view state) {
  if (is_solid(state)) {
    const comppars_t& c = comppars;
    return {c.c_basalt, c.c_harz, c.c_ccrust, c.c_prim, c.c_sio2, c.c_mgo, c.c_feo, c.c_xo};
  }
  const meltstuff_t& m = meltstuff;
  return {m.m_basalt, m.m_harz, m.m_ccrust, m.m_prim, m.m_sio2, m.m_mgo, m.m_feo, m.m_xo};
}

// Field numbers count from 1. A number outside the vector, such as 0, is dropped without a write,
// so callers need not test whether a field exists.
void set_entry(std::span<double> c, int i, double v) {
  if (i >= 1 && static_cast<std::size_t>(i) <= c.size()) c[static_cast<std::size_t>(i - 1)] = v;
}

[[noreturn]] void stop_here() {
  console::flush(console::each_always);
  ORV_FAIL_PRINTED(local);
}

void print_vector(std::span<const double> c, std::string_view state) {
  console::line(console::each_always, c);
  console::line(console::each_always, std::string(state));
}

}  // namespace

void map_fixedcomps_to_oxides(std::span<const double> c, std::string_view state, std::array<double, 4>& oxides) {
  const tracerstuff_t& t = tracerstuff;
  if (!t.oxides_compositions) return;
  const bool solid = is_solid(state);
  const Registry k = registry(state);
  oxides = {0, 0, 0, 0};
  const bool bshz = t.basalt_harzburgite;
  // Which materials may be molten is switched separately from which exist as solids, so the flags
  // follow the state just as the field numbers do.
  const bool prim = solid ? t.primordial_layer : meltstuff.primordial_melts;
  const bool ccrust = solid ? t.continental_crust : meltstuff.contcrust_melts;
  auto add = [&](int field, const FArray<double, 1>& row) {
    const double x = entry(c, field);
    for (int i = 0; i < 4; ++i) oxides[i] += x * row(i + 1);
  };
  if (bshz) {
    add(k.basalt, t.oxides_basalt);
    add(k.harz, t.oxides_harz);
  }
  if (prim) add(k.prim, t.oxides_prim);
  if (ccrust) add(k.ccrust, t.oxides_ccrust);

  const double fsilicate = oxides[0] + oxides[1] + oxides[2] + oxides[3];
  // A point that holds none of these components keeps four zeros; leaving here also avoids the
  // divisions by zero below.
  if (fsilicate == 0) return;
  auto fail = [&](const char* text) {
    console::line(console::each_always, text);
    stop_here();
  };
  if (fsilicate > 1.00001) {
    console::line(console::each_always, "ERROR in map_fixedcomps_to_oxides: fsilicate>1", fsilicate);
    console::line(console::each_always, oxides[0], oxides[1], oxides[2], oxides[3]);
    stop_here();
  }
  const double fsio2 = oxides[0] / fsilicate;
  // Mixing harzburgite with material richer in SiO2 cannot give a share below that of harzburgite,
  // so a lower one points to bad component amounts. The 1e-5 absorbs rounding.
  if (fsio2 < t.oxides_harz(1) - 1e-5) {
    console::line(console::each_always, "ERROR in map_fixedcomps_to_oxides: fSiO2<fSiO2_harz", fsio2, t.oxides_harz(1));
    if (bshz) {
      console::line(console::each_always, "basalt", entry(c, k.basalt));
      console::line(console::each_always, "  harz", entry(c, k.harz));
    }
    if (prim) console::line(console::each_always, "  prim", entry(c, k.prim));
    if (ccrust) console::line(console::each_always, "ccrust", entry(c, k.ccrust));
    console::line(console::each_always, std::string(state));
    stop_here();
  }
  if (fsio2 > t.oxides_ccrust(1) + 1e-5) fail("ERROR in map_fixedcomps_to_oxides: fSiO2>fSiO2_ccrust");
  if (!t.continental_crust && fsio2 > t.oxides_basalt(1) + 1e-5)
    fail("ERROR in map_fixedcomps_to_oxides: fSiO2>fSiO2_basalt");
  if (oxides[1] / fsilicate > 1) fail("ERROR in map_fixedcomps_to_oxides: fMgO>1.0");
  if (oxides[2] / fsilicate > 1) fail("ERROR in map_fixedcomps_to_oxides: fFeO>1.0");
  if (oxides[3] / fsilicate > 1) fail("ERROR in map_fixedcomps_to_oxides: fXO>1.0");
}

void map_oxides_to_fixedcomps(std::span<double> c, std::string_view state) {
  const tracerstuff_t& t = tracerstuff;
  if (!t.oxides_compositions) return;
  // One SiO2 share can fix the split between two end-members only; a further component with its
  // own SiO2 value could not be told apart from their mixture.
  if (t.primordial_layer) {
    console::line(console::each_always, "map_oxides_to_fixedcomps: primordial not implemented");
    stop_here();
  }
  const Registry k = registry(state);
  // A read-only view of the same memory as c: reads through cc after a set_entry see the new
  // value, which the sign checks at the end rely on.
  const std::span<const double> cc(c.data(), c.size());
  // Cleared first so that the early return for a point without silicate leaves zeros and not old
  // amounts.
  set_entry(c, k.basalt, 0);
  set_entry(c, k.harz, 0);
  if (t.continental_crust) set_entry(c, k.ccrust, 0);

  const double sio2 = entry(cc, k.sio2), mgo = entry(cc, k.mgo), feo = entry(cc, k.feo), xo = entry(cc, k.xo);
  const double fsilicate = sio2 + mgo + feo + xo;
  if (std::abs(fsilicate) < 1e-7) return;
  const double fsio2 = sio2 / fsilicate;
  const double hz = t.oxides_harz(1), bs = t.oxides_basalt(1), cr = t.oxides_ccrust(1);

  auto error_a = [&]() {
    console::line(console::each_always, "ERROR in map_oxides_to_fixedcomps: fraction of SiO2 < that of harzburgite!!",
                  fsio2, hz);
    console::line(console::each_always, "  state=", std::string(state));
    console::line(console::each_always, "  c(oxides):", sio2, mgo, feo, xo);
    stop_here();
  };
  auto fail_with_vector = [&](const char* text) {
    console::line(console::each_always, text);
    print_vector(cc, state);
    stop_here();
  };
  // Interpolation weight limited to [0, 1]; a value that is not a number
  // counts as above 1.
  auto limited = [](double x) { return x >= 0 ? (x <= 1 ? x : 1.0) : (x < 0 ? 0.0 : 1.0); };

  // The tolerance of 0.001 lets slightly low shares through; limited() then turns their negative
  // weight into 0, which gives pure harzburgite.
  if (fsio2 < hz - 0.001) error_a();
  if (!t.continental_crust) {
    const double bs_threshold = bs + 1e-7;
    if (fsio2 > bs_threshold + 1e-5) {
      console::line(console::each_always, "ERROR in map_oxides_to_fixedcomps: fraction of SiO2 > that of basalt!!",
                    fsio2, bs_threshold, bs, fsio2 - bs);
      stop_here();
    }
    // Example with hz = 0.4, bs = 0.5, fsio2 = 0.42 and fsilicate = 0.5: x = 0.2, so basalt gets
    // 0.1 and harzburgite 0.4. Scaling with fsilicate keeps the sum of the components equal to the
    // sum of the oxides.
    const double x = limited((fsio2 - hz) / (bs - hz));
    set_entry(c, k.basalt, x * fsilicate);
    set_entry(c, k.harz, (1 - x) * fsilicate);
  } else {
    // With crust the SiO2 range has two pieces that meet at basalt. A point lies in one of them,
    // so the end-member outside that piece is set to 0.
    if (fsio2 <= bs) {
      const double x = limited((fsio2 - hz) / (bs - hz));
      set_entry(c, k.basalt, x * fsilicate);
      set_entry(c, k.harz, (1 - x) * fsilicate);
      set_entry(c, k.ccrust, 0);
    } else {
      if (fsio2 > cr + 1e-5) {
        console::line(console::each_always, "ERROR: fraction of SiO2 > that of continental crust!!", fsio2, cr);
        stop_here();
      }
      const double x = limited((fsio2 - bs) / (cr - bs));
      set_entry(c, k.ccrust, x * fsilicate);
      set_entry(c, k.basalt, (1 - x) * fsilicate);
      set_entry(c, k.harz, 0);
    }
    if (entry(cc, k.ccrust) < 0) fail_with_vector("ERROR in map_oxides_to_fixedcomps: ccrust<0");
  }
  const double basalt = entry(cc, k.basalt), harz = entry(cc, k.harz);
  const double s = basalt + harz + (t.continental_crust ? entry(cc, k.ccrust) : 0.0);
  if (basalt / s < 0) fail_with_vector("ERROR in map_oxides_to_fixedcomps: basalt<0");
  if (harz / s < 0) fail_with_vector("ERROR in map_oxides_to_fixedcomps: harz<0");
}

std::array<double, 4> map_fixed_cf_to_oxides(std::span<const double> c, std::span<const double> f) {
  double fmelt = 0, fsolid = 0;
  for (int i = 1; i <= meltstuff.nmeltfieldsrock; ++i) fmelt += entry(f, i);
  for (int i = 1; i <= comppars.ncompfieldsrock; ++i) fsolid += entry(c, i);
  std::array<double, 4> oxides_s{0, 0, 0, 0}, oxides_m{0, 0, 0, 0}, oxides{};
  // A state is converted only when it is needed; a skipped one keeps its zeros and adds nothing to
  // the sum. The same zeros come back when oxide mode is off, as the mapping then leaves its
  // output untouched.
  if (fmelt < 1) map_fixedcomps_to_oxides(c, "solid", oxides_s);
  if (fmelt > 0) map_fixedcomps_to_oxides(f, "melt ", oxides_m);
  for (int i = 0; i < 4; ++i) oxides[i] = oxides_m[i] * fmelt + oxides_s[i] * fsolid;
  return oxides;
}

}  // namespace orv
