// Surface velocities from a global plate reconstruction (top velocity mode
// "plates:Vosk", Yin-Yang grids only).
//
// A reconstruction age clock runs backwards from platerecon_time_origin as
// model time advances. Whenever the clock enters a new whole million years,
// every process reads, for the nearest whole age NNN, the plate polygons
// "PlateReconstructionData/topology_platepolygons_NNNMa.xy" and the stage
// rotations "PlateReconstructionData/equivalent_stage_rotation_tab_NNNMa.csv",
// finds the plate under every surface velocity point of its columns and
// blocks (spherical_polygon.hpp) and fills the imposed plate velocities of
// the wall values (WallValues::vplates) with the velocity of
// rigid rotation of that plate about its pole. No communication.
//
// Polygon file: two numbers per line, longitude then latitude (degrees); a
// polygon is a header line "1000 id", its reference point X (outside the
// polygon), a line that is passed over, then its vertices (a vertex equal to
// the line just before it is dropped). Rotation file: per line plate id,
// pole latitude, pole longitude, rate in degrees per million years.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "conditions/spherical_polygon.hpp"
#include "conditions/wall_values.hpp"

namespace orv {

// What the reconstruction keeps between calls: the age of the last
// recomputation or of the last call of the reconstruction stage.
struct platesvosk_state {
  double time_old = 0;
};

// Velocity of rigid rotation at P = (plat, plon) about the pole
// Q = (qlat, qlon) at w degrees per million years, in metres per million
// years on a sphere of radius 6371 km: speed vp, eastward vx, northward vy,
// azimuth azimutv (degrees clockwise from north; 0 where the point is at
// rest). At the pole of rotation the point is at rest; at a geographic pole
// the components are the limits along the point's meridian plon.
struct plate_velocity {
  double vp = 0, vx = 0, vy = 0, azimutv = 0;
};
plate_velocity vitesse(double plat, double plon, double w, double qlat, double qlon);

// One row of the stage-rotation table.
struct stage_rotation {
  int plate = 0;
  double qlat = 0, qlon = 0, w = 0;
};

// The velocity of plate pid at P from the last row of the table for pid; a
// plate without a row (or an empty table) is at rest.
plate_velocity get_pvel(int pid, double plat, double plon, const std::vector<stage_rotation>& rows);

// One polygon of the polygon file, vertices as the reader keeps them.
struct plate_polygon_record {
  int id = 0;
  double xlat = 0, xlon = 0;
  std::vector<double> vlat, vlon;
};

// The polygons of a plate polygon file. A missing file, an unreadable line
// ("Error reading data file"), an empty file, a file that does not begin
// with a header line, a header without its reference line and an id that
// is not an integer end the run with the file's name.
std::vector<plate_polygon_record> read_plate_polygons(const std::string& name);

// The rows of a stage-rotation file ("ERROR reading data file" for an
// unreadable line).
std::vector<stage_rotation> read_stage_rotations(const std::string& name);

// Plate id of P = (plat, plon): the first polygon in file order that holds
// P inside, on a vertex or on a side; the id of the last polygon when none
// does. Each polygon is prepared when a scan first reaches it (so a faulty
// polygon ends the run exactly when a point's scan reaches it) and kept for
// later points.
class plate_finder {
 public:
  explicit plate_finder(const std::vector<plate_polygon_record>& polygons);
  int getplate(double plat, double plon);

 private:
  const std::vector<plate_polygon_record>& polygons_;
  std::vector<std::optional<prepared_polygon>> prepared_;
};

// The three-digit age of the files of reconstruction age a (nearest whole
// age, halves away from zero); an age outside 0..999 ends the run.
std::string reconstruction_age_text(double a);

// Reads the two files of age a and fills vplates (WallValues::vplates) for
// the columns -1..nx, -1..ny and blocks of this process (finest grid),
// multiplying the velocities in metres per million years by `scale`.
void recompute_vplates(double a, int nx, int ny, int nb, double scale, FArray<double, 4>& vplates);

// The reconstruction clock, called once per pass of the time loop with the
// model time: stops the run outside Yin-Yang grids and when the age falls
// below platerecon_time_end ("ERROR: End of the run"), and recomputes
// vplates at model time 0, on the first call of a continued run within the
// initialisation stage, and whenever the age enters a new whole million
// years, into w.vplates.
void get_platesid(int nx, int ny, int nz, int nb, double total_time, platesvosk_state& st, WallValues& w);

}  // namespace orv
