/*
 * Turns a file of spherical polygons into continent numbers for the surface columns. The rows of
 * the file become one record per polygon, a finder tests points against those records in file
 * order, and the map routine asks it about each column centre twice, once per Yin-Yang frame. The
 * results go into bcs.cid under global column indices.
 */
#include "conditions/continent_polygons.hpp"

#include "base/text.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/settings_writer.hpp"
#include "state/bcs.hpp"
#include "state/contstuff.hpp"
#include "state/grid.hpp"

namespace orv {
namespace {

constexpr double dtr = 0.017453292519943295;

}  // namespace

std::vector<continent_polygon_record> read_continent_polygons(const std::string& name) {
  const std::vector<std::vector<double>> rows = read_number_lines(name, 2, "Error reading data file");
  const char* routine = "get_continentsid";
  if (rows.empty()) polygon_file_error(routine, name, "holds no continent");
  std::vector<continent_polygon_record> polys;
  const std::size_t nl = rows.size();
  // A header at line i (the first line whatever it holds) and its two
  // reference lines.
  auto start = [&](std::size_t i) {
    // Both reference lines must exist, so a header at index i needs i + 2 < nl; with three rows in
    // all, the header at 0 passes and gives a polygon without vertices.
    if (i + 2 >= nl)
      polygon_file_error(routine, name, "line " + std::to_string(i + 1) + ": header without its two reference points");
    bool ok = true;
    continent_polygon_record p;
    p.number = id_part(rows[i][0], ok);
    if (!ok) polygon_file_error(routine, name, "line " + std::to_string(i + 1) + ": the continent number is not an integer");
    p.xlat = rows[i + 1][0];
    p.xlon = rows[i + 1][1];
    p.xlat2 = rows[i + 2][0];
    p.xlon2 = rows[i + 2][1];
    polys.push_back(std::move(p));
  };
  start(0);
  for (std::size_t i = 3; i < nl;) {
    // A second number of exactly 1000 can't be a longitude in degrees, so it marks a header; its
    // three lines are consumed together.
    if (rows[i][1] == 1000) {
      start(i);
      i += 3;
    } else {
      polys.back().vlat.push_back(rows[i][0]);
      polys.back().vlon.push_back(rows[i][1]);
      ++i;
    }
  }
  return polys;
}

// The polygons are held by reference, so the caller's vector must outlive the finder and keep its
// order, because prepared_ is matched to it by index.
continent_finder::continent_finder(const std::vector<continent_polygon_record>& polygons)
    : polygons_(polygons), prepared_(polygons.size()) {}

int continent_finder::getcontinent(double plat, double plon) {
  for (std::size_t k = 0; k < polygons_.size(); ++k) {
    const continent_polygon_record& r = polygons_[k];
    if (!prepared_[k])
      prepared_[k] =
          defspolybndry(polygon_kind::continent, r.vlat, r.vlon, r.xlat, r.xlon, r.number, r.xlat2, r.xlon2);
    if (lctptrelbndry(*prepared_[k], plat, plon) != 0) return r.number;
  }
  return 0;
}

void get_continentsid(int nx, int ny, int /*nb*/, double /*total_time*/) {
  const std::vector<continent_polygon_record> polys = read_continent_polygons(trimmed(contstuff.polygon_name));
  continent_finder finder(polys);
  const geominfo& g = grid.gl;
  // The continent map is part of the settings: it is worked out once, at
  // start-up, and does not change with time.
  FArray<double, 3>& cid = writable(bcs).cid;
  for (int ix = -1; ix <= nx; ++ix)
    for (int iy = -1; iy <= ny; ++iy) {
      const int ixg = ix + g.ix0, iyg = iy + g.iy0;
      // Indices count cells from the global origin, and the half step moves to the cell centre.
      // theta is a colatitude in radians, hence 90 - theta / dtr below: pi/2 becomes latitude 0.
      const double theta = (ixg + 0.5) * g.dx + grid.theta0, phi = (iyg + 0.5) * g.dy + grid.phi0;
      cid(ixg, iyg, 1) = finder.getcontinent(90 - theta / dtr, phi / dtr);
      double tg = 0, pg = 0;
      yintoyang(theta, phi, tg, pg);
      cid(ixg, iyg, 2) = finder.getcontinent(90 - tg / dtr, pg / dtr);
    }
}

}  // namespace orv
