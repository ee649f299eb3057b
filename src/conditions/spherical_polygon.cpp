/*
 * Locates points against spherical polygons and reads tables of finite numbers from text files.
 * defspolybndry checks the vertices and stores their longitudes about the reference point X;
 * lctptrelbndry then reuses these for each point, so preparation comes first and vlat, vlon and
 * tlonv must keep equal lengths. The polygon kind selects the message texts, the nudge of X and
 * the meaning of the crossing count. Bad input ends the run instead of returning an error code.
 */
#include "conditions/spherical_polygon.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "base/list_values.hpp"
#include "parallel/fatal_every.hpp"

namespace orv {
namespace {

constexpr double dtr = 0.017453292519943295;

// Texts of the two polygon kinds.
struct polygon_texts {
  const char* too_many_1;
  const char* too_many_2;
  const char* label;       // "plate" or "plaque", followed by the id
  const char* def_error;   // first line of a preparation error
  const char* vertex;      // "vertex" or "sommet"
  const char* equals;
  const char* great_circle;
  const char* vertices;    // antipodal pair: "vertex" or "sommets"
  const char* and_word;    // antipodal pair: "and" or "et"
  const char* antipodal;
  bool antipodal_label_id;  // the antipodal error names the polygon's id
  double nudge;             // shift of X away from an antipodal point
};

// The values follow the member order of polygon_texts; neighbouring members share the type const
// char*, so two swapped texts would still compile.
constexpr polygon_texts plate_texts{"nv > to authorised max :)",
                                    "Ajust mxnv in module plates_Vosk",
                                    "plate",
                                    "DefSPolyBndry error:",
                                    "vertex",
                                    "equals",
                                    "on the same great circle that X",
                                    "vertex",
                                    "and",
                                    "antipodals",
                                    true,
                                    0.01};

constexpr polygon_texts continent_texts{"nv superieur au maximun autorise :)",
                                        "Ajustez mxnv dans la module plates_Vosk",
                                        "plaque",
                                        "DefSPolyBndry detecte une erreur:",
                                        "sommet",
                                        "ne sont pas distincts",
                                        "sur le mm gd cercle que X",
                                        "sommets",
                                        "et",
                                        "sont antipodaux",
                                        false,
                                        0.1};

const polygon_texts& texts_of(polygon_kind k) { return k == polygon_kind::plate ? plate_texts : continent_texts; }

// Longitude difference wrapped into [-180, 180].
double wrapped(double d) {
  // One correction suffices for differences up to 540 in size: 170 - (-170) = 340 becomes -20.
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

bool antipodal(double lat1, double lon1, double lat2, double lon2) {
  return lat1 == -lat2 && std::abs(wrapped(lon1 - lon2)) == 180;
}

// This process prints the lines before `last`, then the run ends.
[[noreturn]] void polygon_error(const std::vector<std::string>& lines, const std::string& last) {
  // The lines are flushed before the failure so that they are out when the run ends.
  for (const std::string& l : lines) console::text(console::each_always, l);
  console::flush(console::each_always);
  ORV_FAIL(local, without_newline(last));
}

}  // namespace

double trnsfmlon(double plat, double plon, double qlat, double qlon) {
  // At the pole the general formula would give 180 minus the longitude difference, so qlon is
  // returned directly. Elsewhere the result is the bearing from P to Q, clockwise from north: P =
  // (0, 0) and Q = (0, 90) give 90.
  if (plat == 90) return qlon;
  const double pl = plat * dtr, ql = qlat * dtr, dl = (qlon - plon) * dtr;
  return std::atan2(std::sin(dl) * std::cos(ql), std::sin(ql) * std::cos(pl) - std::sin(pl) * std::cos(ql) * std::cos(dl)) /
         dtr;
}

int eastorwest(double clon, double dlon) {
  // Wrapping lets the comparison work across the date line: clon 170 and dlon -170 give 20, so
  // dlon lies east and the result is -1.
  const double d = wrapped(dlon - clon);
  if (d > 0 && d < 180) return -1;
  if (d < 0 && d > -180) return 1;
  return 0;
}

prepared_polygon defspolybndry(polygon_kind kind, const std::vector<double>& vlat, const std::vector<double>& vlon,
                               double xlat, double xlon, int id, double xlat2, double xlon2) {
  const polygon_texts& t = texts_of(kind);
  const int nv = static_cast<int>(vlat.size());
  if (nv > max_polygon_vertices)
    polygon_error({free_line(t.too_many_1), free_line(t.too_many_2)}, free_line(t.label, id));
  prepared_polygon p;
  p.kind = kind;
  p.id = id;
  p.vlat = vlat;
  p.vlon = vlon;
  p.xlat = xlat;
  p.xlon = xlon;
  p.xlat2 = xlat2;
  p.xlon2 = xlon2;
  p.tlonv.resize(nv);
  // Computed once here, so that locating a point needs only the point's own longitude about X.
  for (int i = 0; i < nv; ++i) p.tlonv[i] = trnsfmlon(xlat, xlon, vlat[i], vlon[i]);
  // Every side i with its predecessor ip (1-based numbers in the messages).
  for (int i = 0; i < nv; ++i) {
    // The first vertex is paired with the last, which checks the closing side. A single vertex is
    // paired with itself and fails the equality test below.
    const int ip = i == 0 ? nv - 1 : i - 1;
    const int in = i + 1, ipn = ip + 1;
    if (vlat[i] == vlat[ip] && vlon[i] == vlon[ip])
      polygon_error({free_line(t.def_error), free_line(t.vertex, in, "and", ipn, t.equals)}, free_line(t.label, id));
    // Both ends in the same direction from X leave the side no east-west extent for the crossing
    // test. Equal vertices would also match here, so they are reported first.
    if (p.tlonv[i] == p.tlonv[ip])
      polygon_error({free_line(t.def_error), free_line(t.vertex, in, "and", ipn, t.great_circle),
                     free_line("tlonv(i)=", p.tlonv[i], "et tlonv(ip)=", p.tlonv[ip])},
                    free_line(t.label, id));
    // Antipodal ends do not fix a unique great circle, so the side would be undefined.
    if (antipodal(vlat[i], vlon[i], vlat[ip], vlon[ip]))
      polygon_error({free_line(t.def_error), free_line(t.vertices, in, t.and_word, ipn, t.antipodal)},
                    t.antipodal_label_id ? free_line(t.label, id) : free_line(t.label));
  }
  return p;
}

int lctptrelbndry(const prepared_polygon& p, double plat, double plon) {
  const bool plate = p.kind == polygon_kind::plate;
  double xlat = p.xlat, xlon = p.xlon;
  // Every great circle through P also passes through its antipode, so the arc from P to X is not
  // unique until X is moved.
  if (antipodal(plat, plon, xlat, xlon)) {
    const double nudge = texts_of(p.kind).nudge;
    xlat += nudge;
    xlon += nudge;
    if (xlat > 90) xlat -= 180;
    if (xlon > 180) xlon -= 360;
  }
  // P at X has no direction from X, so this case is settled before tlonp is computed.
  if (plat == xlat && plon == xlon) return plate ? 4 : 1;
  const double tlonp = trnsfmlon(xlat, xlon, plat, plon);
  const int nv = static_cast<int>(p.vlat.size());
  int icross = 0;
  for (int i = 0; i < nv; ++i) {
    const int ib = i + 1 == nv ? 0 : i + 1;
    const double tlona = p.tlonv[i], tlonb = p.tlonv[ib];
    const int e = eastorwest(tlona, tlonb);
    // The side is a candidate when P's longitude lies between those of its ends. The start counts
    // and the end does not, so a shared vertex is taken once: with ends 10 and 30, 10 and 20
    // strike, while 30 is left to the next side.
    const bool strikes = tlonp == tlona || (e == eastorwest(tlona, tlonp) && e == eastorwest(tlonp, tlonb));
    if (!strikes) continue;
    const double alat = p.vlat[i], alon = p.vlon[i];
    if (plat == alat && plon == alon) return 2;
    // Seen from the side's first vertex, the arc crosses when X and P lie on opposite sides of the
    // direction to the second. With tlon_b = 0, tlon_x = 40 and tlon_p = -30 the relations are -1
    // and +1, so it counts.
    const double tlon_x = trnsfmlon(alat, alon, xlat, xlon);
    const double tlon_b = trnsfmlon(alat, alon, p.vlat[ib], p.vlon[ib]);
    const double tlon_p = trnsfmlon(alat, alon, plat, plon);
    if (tlon_p == tlon_b) return plate ? 3 : 2;
    if (eastorwest(tlon_b, tlon_x) == -eastorwest(tlon_b, tlon_p)) ++icross;
  }
  // Without vertices the count stays zero, which puts P outside a plate but inside a continent.
  const bool odd = icross % 2 == 1;
  if (plate) return odd ? 1 : 0;
  return odd ? 0 : 1;
}

std::vector<std::vector<double>> read_number_lines(const std::string& name, int ncol, const std::string& read_error) {
  std::ifstream in(name);
  if (!in) ORV_FAIL(local, "ERROR opening file " + name + ": " + std::strerror(errno));
  std::vector<std::string> text;
  for (std::string line; std::getline(in, line);) text.push_back(line);
  if (in.bad()) ORV_FAIL(local, "ERROR reading file " + name + ": " + std::strerror(errno));
  while (!text.empty() && text.back().find_first_not_of(" \t\r") == std::string::npos) text.pop_back();
  // Only trailing blank lines have been removed; one between data lines still fails the column
  // check.
  std::vector<std::vector<double>> rows;
  rows.reserve(text.size());
  std::vector<double> v;
  for (std::size_t k = 0; k < text.size(); ++k) {
    v.clear();
    bool ok = list_values(text[k], v);
    // The check covers all values in v, so a surplus value that is not finite also ends the run.
    for (const double x : v) ok = ok && std::isfinite(x);
    if (!ok || static_cast<int>(v.size()) < ncol) {
      console::line(console::each_always, name + ", line " + std::to_string(k + 1) + ": expected " +
                                              std::to_string(ncol) + " finite numbers");
      console::flush(console::each_always);
      ORV_FAIL(local, read_error);
    }
    v.resize(ncol);
    rows.push_back(v);
  }
  return rows;
}

void polygon_file_error(const std::string& routine, const std::string& name, const std::string& what) {
  ORV_FAIL(local, "ERROR in " + routine + ": " + name + ", " + what);
}

int id_part(double v, bool& ok) {
  // The test precedes the cast because converting an out-of-range double to int is undefined; NaN
  // fails it too. Since -1.5 validly gives -1, callers must look at ok, not at the result.
  ok = std::abs(v) < 2147483647.0;
  return ok ? static_cast<int>(v) : -1;
}

}  // namespace orv
