// Output of one frame, run when the frame cadence finds a frame due: the
// global extremes of the fields and their report, the derived fields and
// radial profiles, the optional analyses, the per-frame blocks of the scalar
// text files, and the field files, whose temperature file, written last,
// completes the frame. The frame counter inum names every numbered file of
// the frame and advances by one at its end.
#pragma once

#include <string>
#include <vector>

#include "driver/fields.hpp"
#include "driver/run_state.hpp"
#include "images/frame_quantities.hpp"
#include "stokes/stokes_solver.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// One row of the extremes report: its label and the global minimum and
// maximum of its field (velocities already in the report's unit), and the
// unit label written after them (empty for none).
struct extremes_row {
  std::string label;
  double min = 0, max = 0;
  std::string unit;
};

// The rows of the extremes report whose condition holds, in report order,
// with the global extremes of their fields. Collective.
std::vector<extremes_row> field_extremes(const RunState& rs, const FieldArrays& f);

// The report: "   Min & Max Fields :", then one free-format line per row.
std::string extremes_report(const std::vector<extremes_row>& rows);

// The console line of the top layer's strain rate: "   surf. edot ", the
// unit label without trailing blanks, then minimum, mean and maximum of
// level nztot-1 of eprof (1:3 = mean, min, max; 0:nztot).
std::string surface_edot_line(FView<const double, 2> eprof, int nztot, const std::string& units);

// The console lines of the vorticity and the divergence of the whole
// domain: "  z vorticity ", "  h vorticity " and "   Divergence ", each with
// the unit label without trailing blanks, then minimum, rms and maximum
// from wg (1:3, 1:2: horizontal, vertical) and dg (1:3).
std::string vorticity_divergence_lines(FView<const double, 2> wg, FView<const double, 1> dg,
                                       const std::string& units);

// The plate analysis of a frame (plates_analyse): the toroidal-poloidal
// split of an incompressible flow and its speeds, the plateness of the
// surface, and process 0's report and row of "_plates_analyse.dat".
// Needs the frame's radial profiles; the split solves over the hierarchy
// `levels` (horizontal). Collective.
void plate_analysis_of_frame(RunState& rs, FieldArrays& f, LevelHierarchy& levels);

// The temperature-continent correlation of a frame (fourier_coeff, a y-z
// run with continents on tracers): the continent mask of the composition
// and the coefficients over the bands z_temp and z_comp of contstuff.
// Collective.
void correlation_of_frame(FieldArrays& f);

// The frame's fields: views of the main program's arrays and its tracers,
// from which the derived quantities are computed and which the images and
// the field files show, with the run's wall values `walls`; the residuals
// take the form of the solver's kernel and dt, the time step of the solve
// that gave the flow.
FrameFields frame_fields_of(const FieldArrays& f, const TracerStore& ts, const WallValues& walls,
                            const RelaxForm& form, double dt);

// The whole frame output, on every process. Collective. Each derived
// quantity of the frame (images, profiles, field files) is computed once,
// in `prod` (over frame_fields_of(f, ts, rs.walls, sd.form(), rs.dt)) when the caller passes it. The
// plate analysis solves over the solvers' hierarchies in sd.
void frame_output(RunState& rs, FieldArrays& f, StokesSolver& sd, const TracerStore& ts);
void frame_output(RunState& rs, FieldArrays& f, StokesSolver& sd, FrameProducts& prod);

}  // namespace orv
