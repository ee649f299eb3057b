// Great-circle point-in-polygon test: east-west relation and transformed
// longitudes, the locations of the plate and continent rules (inside,
// outside, vertex, side, reference point, no vertices, two vertices), and
// the refusals of faulty polygons with their messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conditions/spherical_polygon.hpp"
#include "support/death_test_output.hpp"

namespace orv {
namespace {

// A 10-degree square on the equator: (lat, lon) = (0,0), (0,10), (10,10), (10,0).
const std::vector<double> sq_lat{0, 0, 10, 10}, sq_lon{0, 10, 10, 0};

TEST(SphericalPolygon, EastOrWestAndTransformedLongitude) {
  struct C {
    double c, d;
    int expect;
  };
  for (const C& k : {C{0, 10, -1}, C{0, -10, 1}, C{0, 180, 0}, C{0, -180, 0}, C{170, -170, -1}, C{-170, 170, 1},
                     C{5, 5, 0}})
    EXPECT_EQ(eastorwest(k.c, k.d), k.expect) << k.c << " " << k.d;
  EXPECT_EQ(trnsfmlon(90, 123, 10, 45), 45);             // about the north pole: the longitude itself
  EXPECT_DOUBLE_EQ(trnsfmlon(0, 0, 0, 90), 90);          // east of the pole point
  EXPECT_NEAR(trnsfmlon(0, 0, 90, 17), 0, 1e-12);         // the geographic north pole lies at 0
  EXPECT_DOUBLE_EQ(trnsfmlon(20, 0, 0, 0), 180);         // due south
}

TEST(SphericalPolygon, LocationsOfBothRules) {
  const prepared_polygon plate = defspolybndry(polygon_kind::plate, sq_lat, sq_lon, -20, 50, 7);
  const prepared_polygon cont = defspolybndry(polygon_kind::continent, sq_lat, sq_lon, 5, 5, 3);
  struct C {
    const char* what;
    double lat, lon;
    int plate, continent;
  };
  const C cases[] = {
      {"inside", 3, 7, 1, 1},          {"outside", 20, 20, 0, 0},     {"far outside", -40, 170, 0, 0},
      {"vertex", 10, 10, 2, 2},        {"first vertex", 0, 0, 2, 2},  {"equator side", 0, 5, 3, 2},
      {"meridian side", 5, 10, 3, 2},  {"continent X", 5, 5, 1, 1},
  };
  for (const C& c : cases) {
    EXPECT_EQ(lctptrelbndry(plate, c.lat, c.lon), c.plate) << c.what;
    EXPECT_EQ(lctptrelbndry(cont, c.lat, c.lon), c.continent) << c.what;
  }
  // The plate's reference point itself is not inside.
  EXPECT_EQ(lctptrelbndry(plate, -20, 50), 4);
  // A point antipodal to X: X moves a little and the point is still located.
  EXPECT_EQ(lctptrelbndry(plate, 20, -130), 0);
  EXPECT_EQ(lctptrelbndry(cont, -5, -175), 0);
}

TEST(SphericalPolygon, DegeneratePolygons) {
  // Without vertices: nothing is inside a plate, everything inside a continent.
  const prepared_polygon p0 = defspolybndry(polygon_kind::plate, {}, {}, -20, 50, 1);
  const prepared_polygon c0 = defspolybndry(polygon_kind::continent, {}, {}, 5, 5, 1);
  // Two vertices: the two sides coincide, so every arc crosses them an even
  // number of times; only the points of the side itself are on the plate.
  const prepared_polygon p2 = defspolybndry(polygon_kind::plate, {0, 0}, {0, 10}, -20, 50, 1);
  const prepared_polygon c2 = defspolybndry(polygon_kind::continent, {0, 0}, {0, 10}, 5, 5, 1);
  for (const double lat : {-60.0, 3.0, 45.0}) {
    EXPECT_EQ(lctptrelbndry(p0, lat, 5), 0);
    EXPECT_EQ(lctptrelbndry(c0, lat, 5), 1);
    EXPECT_EQ(lctptrelbndry(p2, lat, 5), 0);
    EXPECT_EQ(lctptrelbndry(c2, lat, 5), 1);
  }
  EXPECT_EQ(lctptrelbndry(p2, 0, 5), 3);
  EXPECT_EQ(lctptrelbndry(c2, 0, 5), 2);
}

using testsupport::literal;

TEST(SphericalPolygon, FaultyPolygonsStop) {
  // Explicit closure: the first vertex repeated at the end.
  const std::vector<double> cl_lat{0, 0, 10, 0}, cl_lon{0, 10, 10, 0};
  EXPECT_ENDS_RUN(defspolybndry(polygon_kind::plate, cl_lat, cl_lon, -20, 50, 7),
                  "DefSPolyBndry error:\n vertex +1 +and +4 +equals\n plate +7");
  EXPECT_ENDS_RUN(defspolybndry(polygon_kind::continent, cl_lat, cl_lon, 5, 5, 3),
                  "DefSPolyBndry detecte une erreur:\n sommet +1 +and +4 +ne sont pas distincts\n plaque +3");
  // The closing side lies on the meridian through X.
  EXPECT_ENDS_RUN(defspolybndry(polygon_kind::plate, sq_lat, sq_lon, 20, 0, 7),
                  "vertex +1 +and +4 +on the same great circle that X\n tlonv\\(i\\)= +180\\.0* +et tlonv\\(ip\\)= +180\\.0* *\n plate +7");
  EXPECT_ENDS_RUN(defspolybndry(polygon_kind::continent, sq_lat, sq_lon, 20, 0, 3),
                  "sommet +1 +and +4 +sur le mm gd cercle que X\n tlonv\\(i\\)=.*\n plaque +3");
  // Antipodal neighbours.
  const std::vector<double> an_lat{10, -10, 0}, an_lon{20, -160, 90};
  EXPECT_ENDS_RUN(defspolybndry(polygon_kind::plate, an_lat, an_lon, 45, -60, 7),
                  "vertex +2 +and +1 +antipodals\n plate +7");
  EXPECT_ENDS_RUN(defspolybndry(polygon_kind::continent, an_lat, an_lon, 45, -60, 3),
                  "sommets +2 +et +1 +sont antipodaux\n plaque\n");
  // Too many vertices.
  const std::vector<double> many(max_polygon_vertices + 1, 1.0);
  EXPECT_ENDS_RUN(defspolybndry(polygon_kind::plate, many, many, 0, 0, 9),
                  literal("nv > to authorised max :)\n Ajust mxnv in module plates_Vosk\n plate"));
  EXPECT_ENDS_RUN(defspolybndry(polygon_kind::continent, many, many, 0, 0, 9),
                  literal("nv superieur au maximun autorise :)\n Ajustez mxnv dans la module plates_Vosk\n plaque"));
}

}  // namespace
}  // namespace orv
