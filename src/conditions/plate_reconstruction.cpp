/*
 * Imposes surface velocities from a plate reconstruction. Model time is turned into a
 * reconstruction age; when that age enters another whole million years, the plate outlines and
 * rotation poles of the age are read, and each surface point is assigned to a plate and given the
 * speed of that plate's rotation. Before the reconstruction starts, the velocities of its first
 * age are held. The age of the last call lives in the caller's state, and the velocity array must
 * survive between calls, since most of the branches leave it as it was.
 */
#include "conditions/plate_reconstruction.hpp"

#include <algorithm>
#include <cmath>

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/format.hpp"
#include "parallel/yinyang_tables.hpp"
#include "state/bcs.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/refstat.hpp"

namespace orv {
namespace {

// Radians per degree.
constexpr double dtr = 0.017453292519943295;
constexpr double surface_radius = 6371000;  // metres; the radius of the surface speeds

const std::string data_dir = "PlateReconstructionData/";

// Geographic position in degrees of the point (theta, phi) of global block ibg.
void geographic(int ibg, double theta, double phi, double& lat, double& lon, double& phig) {
  // A block 2 point is first turned into the frame of block 1. phig stays in radians, because the
  // caller needs it to turn the velocities back; a colatitude of 60 degrees gives latitude 30.
  if (ibg == 2) {
    double tg = 0;
    yintoyang(theta, phi, tg, phig);
    theta = tg;
    phi = phig;
  } else {
    phig = phi;
  }
  lat = 90 - theta / dtr;
  lon = phi / dtr;
}

void running_for(double myr) { console::line(console::always, "running for=", myr, "Ma"); }

}  // namespace

plate_velocity vitesse(double plat, double plon, double w, double qlat, double qlon) {
  const double p = plat * dtr, q = qlat * dtr, dl = (plon - qlon) * dtr;
  // Cosine of the angular distance between the point and the pole. Rounding can carry it slightly
  // past 1, where acos would return NaN, hence the clamp.
  const double cosd = std::clamp(std::cos(p) * std::cos(q) * std::cos(dl) + std::sin(p) * std::sin(q), -1.0, 1.0);
  const double sind = std::sin(std::acos(cosd));
  // The speed 90 degrees away from the pole: 1 degree per million years gives about 111195 metres
  // per million years.
  const double ws = w * dtr * surface_radius;
  plate_velocity v;
  v.vp = std::abs(ws * sind);
  // The components with the distance from the pole cancelled: the same
  // values as dividing by sin(distance) and cos(latitude), and defined at
  // the pole of rotation (at rest) and at the geographic poles.
  v.vx = ws * (std::cos(p) * std::sin(q) - std::sin(p) * std::cos(q) * std::cos(dl));
  // vx points east and vy north. With the pole of rotation at latitude 90, vx is ws *
  // cos(latitude) and vy vanishes up to rounding.
  v.vy = ws * std::cos(q) * std::sin(dl);
  // A point at rest has no direction, and the division below would be by zero.
  if (v.vp > 0) {
    const double a = std::acos(std::clamp(v.vx / v.vp, -1.0, 1.0)) / dtr;
    // a is the angle from east, the result the angle clockwise from north: due north gives 0, due
    // south 180 and due west -90, so values run from -90 to 270.
    v.azimutv = v.vy >= 0 ? 90 - a : 90 + a;
  }
  return v;
}

plate_velocity get_pvel(int pid, double plat, double plon, const std::vector<stage_rotation>& rows) {
  // Searching from the end makes the last row count when a plate is listed twice. A plate without
  // a row gets a default plate_velocity.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r)
    if (r->plate == pid) return vitesse(plat, plon, r->w, r->qlat, r->qlon);
  return plate_velocity{};
}

std::vector<plate_polygon_record> read_plate_polygons(const std::string& name) {
  const std::vector<std::vector<double>> rows = read_number_lines(name, 2, "Error reading data file");
  const char* routine = "get_platesid";
  if (rows.empty()) polygon_file_error(routine, name, "holds no polygon");
  // This check also carries the loop below: starting with a header ensures that a vertex line
  // always has a polygon to go to and a line before it.
  if (rows[0][0] != 1000) polygon_file_error(routine, name, "line 1: a plate polygon file begins with a header line (1000 and the plate id)");
  std::vector<plate_polygon_record> polys;
  const std::size_t nl = rows.size();
  std::size_t i = 0;
  while (i < nl) {
    const double lon = rows[i][0], lat = rows[i][1];
    // Longitude comes first on a line, and 1000 cannot be a longitude, so it marks a header whose
    // second number is the plate id.
    if (lon == 1000) {
      if (i + 1 >= nl) polygon_file_error(routine, name, "line " + std::to_string(i + 1) + ": header without its reference point");
      bool ok = true;
      plate_polygon_record p;
      p.id = id_part(lat, ok);
      if (!ok) polygon_file_error(routine, name, "line " + std::to_string(i + 1) + ": the plate id is not an integer");
      p.xlon = rows[i + 1][0];
      p.xlat = rows[i + 1][1];
      polys.push_back(std::move(p));
      // Steps over the header, the reference point and the row after it. A header in row 0 thus
      // has its first stored vertex in row 3 at the earliest, and that vertex is still compared
      // with row 2.
      i += 3;
    } else {
      // A vertex equal to the line just before it is dropped.
      if (!(lat == rows[i - 1][1] && lon == rows[i - 1][0])) {
        polys.back().vlat.push_back(lat);
        polys.back().vlon.push_back(lon);
      }
      ++i;
    }
  }
  return polys;
}

std::vector<stage_rotation> read_stage_rotations(const std::string& name) {
  const std::vector<std::vector<double>> rows = read_number_lines(name, 4, "ERROR reading data file");
  std::vector<stage_rotation> out;
  // File order is kept because get_pvel depends on it for repeated plates.
  out.reserve(rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    bool ok = true;
    stage_rotation r;
    r.plate = id_part(rows[k][0], ok);
    if (!ok) polygon_file_error("get_platesid", name, "line " + std::to_string(k + 1) + ": the plate id is not an integer");
    r.qlat = rows[k][1];
    r.qlon = rows[k][2];
    r.w = rows[k][3];
    out.push_back(r);
  }
  return out;
}

// The prepared outlines start empty, one slot per polygon, and are filled by getplate when first
// needed.
plate_finder::plate_finder(const std::vector<plate_polygon_record>& polygons)
    : polygons_(polygons), prepared_(polygons.size()) {}

int plate_finder::getplate(double plat, double plon) {
  const std::size_t n = polygons_.size();
  // The first polygon that accepts the point wins, so file order decides where outlines overlap.
  for (std::size_t k = 0; k < n; ++k) {
    const plate_polygon_record& r = polygons_[k];
    // Preparing an outline is done once and kept for later points. Since the search stops at the
    // first hit, polygons further down may never need it.
    if (!prepared_[k]) prepared_[k] = defspolybndry(polygon_kind::plate, r.vlat, r.vlon, r.xlat, r.xlon, r.id);
    const int location = lctptrelbndry(*prepared_[k], plat, plon);
    if (location >= 1 && location <= 3) return r.id;
  }
  // A point in no polygon takes the id of the last one.
  return n > 0 ? polygons_.back().id : 0;
}

std::string reconstruction_age_text(double a) {
  const double n = std::round(a);
  // Written as a negation so that NaN is refused too. 12.4 gives "012", while 999.5 rounds to 1000
  // and is refused.
  if (!(n >= 0 && n <= 999))
    ORV_FAIL(collective, "ERROR: reconstruction age " + real_text(a) + " Ma has no three-digit file name (0 to 999)");
  return fformat("(i3.3)", static_cast<int>(n)).substr(0, 3);
}

void recompute_vplates(double a, int nx, int ny, int nb, double scale, FArray<double, 4>& vplates) {
  const std::string age = reconstruction_age_text(a);
  const std::vector<plate_polygon_record> polys =
      read_plate_polygons(data_dir + "topology_platepolygons_" + age + "Ma.xy");
  const std::vector<stage_rotation> rots = read_stage_rotations(data_dir + "equivalent_stage_rotation_tab_" + age + "Ma.csv");
  // One finder serves all points, so the prepared outlines are shared by the whole loop.
  plate_finder finder(polys);
  const geominfo& g = grid.gl;
  for (int ib = 1; ib <= nb; ++ib) {
    const int ibg = g.ib0 + ib;
    for (int ix = -1; ix <= nx; ++ix)
      for (int iy = -1; iy <= ny; ++iy) {
        // vplates is indexed globally, but this process fills just its own points and the ghost
        // ring around them.
        const int ixg = ix + g.ix0, iyg = iy + g.iy0;
        // The colatitude-velocity point and the longitude-velocity point.
        const double thc = ixg * g.dx + grid.theta0, phc = (iyg + 0.5) * g.dy + grid.phi0;
        const double thl = (ixg + 0.5) * g.dx + grid.theta0, phl = iyg * g.dy + grid.phi0;
        double latc, lonc, phgc, latl, lonl, phgl;
        geographic(ibg, thc, phc, latc, lonc, phgc);
        geographic(ibg, thl, phl, latl, lonl, phgl);
        // The two components live at different points, so each needs its own plate; near a plate
        // boundary the two may differ.
        const plate_velocity vc = get_pvel(finder.getplate(latc, lonc), latc, lonc, rots);
        const plate_velocity vl = get_pvel(finder.getplate(latl, lonl), latl, lonl, rots);
        if (ibg == 1) {
          // Colatitude grows southward, so the northward speed changes sign.
          vplates(ixg, iyg, 1, 1) = -vc.vy * scale;
          vplates(ixg, iyg, 2, 1) = vl.vx * scale;
        } else {
          // Geographic (yin-frame) components turned into the yang frame.
          const double vthc = -vc.vy, vphc = vc.vx, vthl = -vl.vy, vphl = vl.vx;
          // Each line forms just the component that lives at its point: vth from the values of the
          // colatitude point, vph from those of the longitude point. Mixing the two sets would use
          // angles that do not belong to the velocity.
          const double vth = -std::sin(phc) * std::sin(phgc) * vthc - std::cos(phgc) / std::sin(thc) * vphc;
          const double vph = std::cos(phgl) / std::sin(thl) * vthl - std::sin(phl) * std::sin(phgl) * vphl;
          vplates(ixg, iyg, 1, 2) = vth * scale;
          vplates(ixg, iyg, 2, 2) = vph * scale;
        }
      }
  }
}

void get_platesid(int nx, int ny, int /*nz*/, int nb, double total_time, platesvosk_state& st, WallValues& w) {
  if (!control.yinyang) ORV_FAIL(collective, "ERROR: plates_Vosk mode only works on YinYang!");
  double tscale, scale;
  if (control.dimensional_units) {
    tscale = 1 / 3.15576e13;  // seconds to million years
    scale = 1 / 3.15576e13;   // metres per million years to metres per second
  } else {
    // Without dimensional units, one unit of model time counts as 5100 million years.
    tscale = 5100;
    // The factor follows ra0 to the power 2/3: at ra0 = 1e8 it is 0.09164129, at 8e8 four times as
    // much.
    scale = 0.09164129 * std::pow(refstat.ra0 / 1e8, 2.0 / 3.0);
  }
  const double myr = tscale * total_time;
  // With an origin of 200, a start of 50 and myr = 80, the age is 200 - 30 = 170. Ages run down as
  // the model moves on, and the run stops once they pass platerecon_time_end.
  const double age = bcs.platerecon_time_origin - (myr - bcs.platerecon_time_init);
  if (age < bcs.platerecon_time_end) ORV_FAIL(collective, "ERROR: End of the run");

  if (myr < bcs.platerecon_time_init) {
    console::line(console::always, "Initialisation stage:");
    if (total_time == 0) {
      console::line(console::always, "Tectonic Reconstruction");
      console::line(console::always, "Initialising surface velocity field");
      recompute_vplates(bcs.platerecon_time_origin, nx, ny, nb, scale, w.vplates);
    } else if (control.try_continue && st.time_old == 0) {
      console::line(console::always, "Initialising surface velocity field for try_continue");
      running_for(myr);
      st.time_old = bcs.platerecon_time_origin;
      recompute_vplates(bcs.platerecon_time_origin, nx, ny, nb, scale, w.vplates);
    } else {
      console::line(console::always, "Imposing same surface velocity field for init");
      running_for(myr);
    }
    return;
  }

  console::line(console::always, "Tectonic Reconstruction:");
  console::form(console::always, "(a,f6.2,a,f6.2,a,f7.2,a)", "  time = ", age, "; time_old = ", st.time_old,
                "; Delta = ", st.time_old - age, " Ma");
  // Going from 170.9 to 170.2 keeps the field, going from 170.2 to 169.8 replaces it. time_old is
  // updated either way, so the comparison is with the previous call and not with the last file
  // read.
  if (std::trunc(age) == std::trunc(st.time_old)) {
    console::line(console::always, "Surface velocity has not changed - skipping get_PID & get_pVEL");
    st.time_old = age;
    return;
  }
  console::line(console::always, "Next 1Ma interval - calculating new surface velocity field");
  st.time_old = age;
  // The age is rounded when the file name is made, so an age of 169.8 opens the files of 170. abs
  // keeps an age below zero within the accepted range of names.
  recompute_vplates(std::abs(age), nx, ny, nb, scale, w.vplates);
}

}  // namespace orv
