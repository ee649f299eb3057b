// The derived quantities of a frame: one table row per quantity with its
// field file (suffix and ioin switch), its image (suffix, plot switch,
// palette and scale) and the routine that computes it. A FrameProducts
// object holds the fields of one frame and runs each routine at the first
// request of one of its quantities only, so the field files, the images and
// the radial profiles of a frame share one computation (and its statistics
// lines are printed once).
//
// The table sits beside the image driver: the image driver draws these
// quantities on its own when it is called without the frame's products, and
// this is the lowest folder that reaches every computing routine (rheology,
// diagnostics, stokes, material, tracers). The frame output of the driver
// owns the products of each frame.
#pragma once

#include <array>

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "state/io.hpp"
#include "state/plotpars.hpp"
#include "stokes/relax_form.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

enum class FrameQuantity : int {
  strain_rate,           // second invariant of the strain rate
  stress,                // second invariant of the deviatoric stress
  dissipation,           // viscous dissipation
  deformation_work,      // stress invariant times strain-rate invariant
  lyapunov,              // Lyapunov exponents of the velocity gradient
  residuals,             // residuals of the four Stokes equations (velocity-pressure layout)
  phase_index,           // phase index of the phase changes
  tracers_per_cell,      // number of tracers in each cell
  advected_temperature,  // the temperature variable that is advected (t_to_s)
  composite,             // bulk composition fields weighted by their field number
};
inline constexpr int n_frame_quantities = 10;

// How an image shows its quantity: as it is, or as log10check of it.
enum class ImageScale { as_is, log10 };

class FrameProducts;

// The fields of a frame, as the run holds them: read-only views of the
// calling process's sub-block of the finest grid with one ghost layer
// (scalar, velocity-pressure and multi-component layouts). Arrays of a
// feature that is off may hold a single element: their switches are off.
// The driver fills one record per frame; the derived quantities, the
// images and the field files all read that one.
struct FrameFields {
  FView<const double, 4> temp;      // temperature
  FView<const double, 5> u;         // velocity and pressure
  FView<const double, 5> eta;       // viscosity with its slots, slot 1 the cell centre
  FView<const double, 4> rho;       // density handed to the solver
  FView<const double, 5> rhs;       // Stokes right-hand side
  FView<const double, 5> tcond;     // conductivity on the x, y, z faces (components 1..3)
  FView<const double, 4> cp;        // effective heat capacity
  FView<const double, 4> expan;     // effective thermal expansivity
  FView<const double, 5> comp;      // composition fields
  FView<const double, 4> cont_nrc;  // continent number of each cell (continents on tracers)
  FView<const double, 5> fmelt;     // melt fractions
  FView<const double, 5> vmelt;     // vertical melt velocity (component 1), multi-component layout
  FView<const double, 4> age;       // tracer age (tracers_timemelt)
  FView<const double, 3> agesurf;   // surface age
  FView<const double, 4> nmelt;     // melting count (tracers_timemelt)
  FView<const double, 5> ut, up;    // toroidal and poloidal velocity potentials
  const TracerStore* tracers = nullptr;  // the run's tracers (with tracers on)
  const WallValues* walls = nullptr;     // the run's wall values in force
  RelaxForm relax_form;                  // the Stokes solver's kernel: the form of the residuals
  double dt = 0;  // time step of the solve that gave u (the residuals' stencils look ahead by it)
};

struct FrameQuantityRow {
  FrameQuantity id;
  const char* name;        // what it is, for messages
  const char* file;        // field-file suffix; "" when no file of its own
  bool io_t::*write;       // its ioin switch; nullptr when no file
  const char* image;       // 5-character image suffix; "" when no image of its own
  bool plotpars_t::*plot;  // its plot switch; nullptr when no image
  int palette;             // palette of the image, 1 to 3
  ImageScale scale;        // how the image shows it
  // The routine: fills every quantity it produces into `p` (a routine that
  // produces two quantities appears in both rows).
  void (*compute)(const FrameFields& in, FrameProducts& p);
};

// The table, in the order of the quantities.
const std::array<FrameQuantityRow, n_frame_quantities>& frame_quantity_table();
const FrameQuantityRow& frame_quantity(FrameQuantity q);

// One frame's derived quantities, each computed on first request. The
// fields of `in` must stay as they are while the object lives. Every
// process must request the same quantities in the same order (the routines
// are collective).
class FrameProducts {
 public:
  explicit FrameProducts(const FrameFields& in) : in_(in) {}
  FrameProducts(const FrameProducts&) = delete;
  FrameProducts& operator=(const FrameProducts&) = delete;

  const FrameFields& inputs() const { return in_; }
  // A quantity of the scalar layout (every quantity but residuals).
  FView<const double, 4> field(FrameQuantity q);
  // The residuals (velocity-pressure layout, the four equations).
  FView<const double, 5> residuals();
  // How many times the routine of q has run for this frame (0 or 1).
  int runs(FrameQuantity q) const { return runs_[index(q)]; }

  // For the routines: the storage of a quantity, allocated in its layout.
  FView<double, 4> scalar_storage(FrameQuantity q);
  FView<double, 5> residual_storage();

 private:
  static int index(FrameQuantity q) { return static_cast<int>(q); }
  void produce(FrameQuantity q);

  FrameFields in_;
  std::array<FArray<double, 4>, n_frame_quantities> scalars_;
  FArray<double, 5> residuals_;
  std::array<bool, n_frame_quantities> done_{};
  std::array<int, n_frame_quantities> runs_{};
};

}  // namespace orv
