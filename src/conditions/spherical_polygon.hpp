// Spherical polygons and the great-circle point-in-polygon test shared by the
// plate polygons of the plate reconstructions and the continent polygons.
//
// A polygon is prepared once with a reference point X: the longitude of
// every vertex in a frame whose north pole is X ("transformed longitude").
// A point P is then located by counting how often the great-circle arc from
// P to X crosses the polygon's sides. Plate polygons take X outside the
// polygon (an odd count is inside); continent polygons take X inside (an
// even count, zero included, is inside). All angles are degrees; every
// comparison is exact, as the rules of the two kinds fix them.
#pragma once

#include <string>
#include <vector>

namespace orv {

enum class polygon_kind { plate, continent };

// The largest vertex count of one polygon.
inline constexpr int max_polygon_vertices = 500000;

// Longitude of Q = (qlat, qlon) in the frame whose north pole is
// P = (plat, plon); qlon itself when P is the north pole.
double trnsfmlon(double plat, double plon, double qlat, double qlon);

// East-west relation of longitude dlon to clon: -1 when dlon lies east of
// clon (by less than 180 degrees), +1 when west, 0 when equal or opposite.
int eastorwest(double clon, double dlon);

// A polygon prepared for locating points.
struct prepared_polygon {
  polygon_kind kind = polygon_kind::plate;
  int id = 0;                             // plate id or continent number; labels the messages
  std::vector<double> vlat, vlon, tlonv;  // vertices and their transformed longitudes about X
  double xlat = 0, xlon = 0;              // reference point X
  double xlat2 = 0, xlon2 = 0;            // second reference point of a continent (kept, not used)
};

// Prepares the polygon with vertices (vlat, vlon), closed implicitly, about
// X = (xlat, xlon). Checks every side, the closing one included, and ends
// the run (this process prints the lines, then every process stops) when
// the polygon has more than max_polygon_vertices vertices, when two adjacent
// vertices are equal, when a side lies on a great circle through X, or when
// two adjacent vertices are antipodal. A polygon without vertices is valid.
prepared_polygon defspolybndry(polygon_kind kind, const std::vector<double>& vlat, const std::vector<double>& vlon,
                               double xlat, double xlon, int id, double xlat2 = 0, double xlon2 = 0);

// Location of P = (plat, plon) against the prepared polygon.
// Plate polygons: 0 outside, 1 inside, 2 on a vertex, 3 on a side, 4 P is X.
// Continent polygons: 1 inside (P equal to X included), 2 on a vertex or a
// side, 0 outside.
// When P is antipodal to X, X is moved by 0.01 degree (plates) or 0.1 degree
// (continents) in latitude and longitude for this call; the transformed
// longitudes of the vertices stay those of the prepared X.
int lctptrelbndry(const prepared_polygon& p, double plat, double plon);

// Reads a text file of `ncol` numbers per line (further numbers on a line
// are passed over), returned line by line. A file that cannot be opened,
// and a line with fewer numbers or a value that is not a finite number, end
// the run on every process: the file's name, line and reason are printed,
// then `read_error` as the last line. Blank lines at the end are ignored.
std::vector<std::vector<double>> read_number_lines(const std::string& name, int ncol, const std::string& read_error);

// Ends the run (on every process) for a structurally bad polygon file:
// prints "ERROR in <routine>: <name>, <what>".
[[noreturn]] void polygon_file_error(const std::string& routine, const std::string& name, const std::string& what);

// The integer part (toward zero) of an id column, or -1 with `ok` false
// when the value does not fit an integer.
int id_part(double v, bool& ok);

}  // namespace orv
