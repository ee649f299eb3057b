// Continent numbers of the surface columns from a file of spherical
// continent polygons (continents on tracers placed "Earth"-like).
//
// The file named by polygon_name holds two numbers per line, latitude then
// longitude (degrees). Each polygon is a header line "number 1000" (the
// file's first line is taken as a header whatever it holds), its reference
// point X, which lies inside the polygon, a second reference point (kept,
// not used), then its vertices as they stand. Points are located with the
// continent rules of spherical_polygon.hpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "conditions/spherical_polygon.hpp"

namespace orv {

struct continent_polygon_record {
  int number = 0;
  double xlat = 0, xlon = 0, xlat2 = 0, xlon2 = 0;
  std::vector<double> vlat, vlon;
};

// The polygons of a continent polygon file. A missing file, an unreadable
// line ("Error reading data file"), an empty file, a header without its two
// reference lines and a number that is not an integer end the run with the
// file's name.
std::vector<continent_polygon_record> read_continent_polygons(const std::string& name);

// Continent number of P = (plat, plon): the number of the first polygon in
// file order whose location of P is not outside, 0 when there is none.
// Polygons are prepared when a scan first reaches them and kept.
class continent_finder {
 public:
  explicit continent_finder(const std::vector<continent_polygon_record>& polygons);
  int getcontinent(double plat, double plon);

 private:
  const std::vector<continent_polygon_record>& polygons_;
  std::vector<std::optional<prepared_polygon>> prepared_;
};

// Reads the file polygon_name and sets bcs.cid(ixg, iyg, 1) and (…, 2) to
// the continent number of the cell centre of every column -1..nx, -1..ny of
// this process, at its yin position and at its position carried to the
// other Yin-Yang frame (both in every geometry). `nb` and `total_time` are
// not used. No communication.
void get_continentsid(int nx, int ny, int nb, double total_time);

}  // namespace orv
