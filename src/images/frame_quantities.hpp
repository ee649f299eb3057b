// The derived quantities of a frame: one table row per quantity with the
// routine that computes it. A FrameProducts object
// holds the fields of one frame and runs each routine at the first request
// of one of its quantities only, so the field files, the images and the
// radial profiles of a frame share one computation (and its statistics
// lines are printed once). Every routine counts its runs in a per-process
// counter (frame_computations), so that a test sees a quantity computed
// twice however the second computation came about.
//
// The table sits beside the image driver: the image driver draws these
// quantities on its own when it is called without the frame's products, and
// this is the lowest folder that reaches every computing routine (rheology,
// diagnostics, stokes, material, conditions, tracers). The outputs that
// show the quantities are the rows of frame_outputs.hpp. The frame output
// of the driver owns the products of each frame.
#pragma once

#include <array>
#include <complex>

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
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
  temperature_spectrum,  // power spectrum of the temperature in every layer (complex, 1 value)
  normalised_density,    // density divided by the reference density of its level
  topography,            // dynamic topography: surface maps, 1 bottom, 2 top
  geoid,                 // geoid maps (1 bottom, 2 top)
  geoid_topography,      // the topography maps the geoid is computed with
  geoid_coefficients,    // spherical-harmonic coefficients of the geoid (complex)
  topography_coefficients,  // those of the topography maps (complex)
  heat_flux,             // wall heat flux maps (1 bottom, 2 top)
  heat_flux_coefficients,   // spherical-harmonic coefficients of the heat flux maps (complex)
  heat_flux_truncated,   // the heat flux maps truncated at degree lmax
  free_surface,          // height of the free surface in each column (layer layout)
  crustal_thickness,     // thickness of the basaltic crust in each column (layer layout)
  divergence,            // horizontal divergence of the flow
  vorticity,             // vertical vorticity of the flow
  principal_stresses,    // principal stresses (velocity-pressure layout)
  shear_velocity,        // seismic velocities from the thermodynamic tables
  compressional_velocity,
  bulk_velocity,
  dynamic_pressure,      // the pressure less its horizontal mean
  vacuum,                // 1 in the cells above the free surface
  melt_flow,             // the flow with the vertical melt velocity added (velocity-pressure layout)
};
inline constexpr int n_frame_quantities = 31;

using cplx = std::complex<double>;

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
  const WallValues* walls = nullptr;     // the run's wall values in force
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
  RelaxForm relax_form;                  // the Stokes solver's kernel: the form of the residuals
  double dt = 0;  // time step of the solve that gave u (the residuals' stencils look ahead by it)
};

struct FrameQuantityRow {
  FrameQuantity id;
  const char* name;  // what it is, for messages
  // The routine: fills every quantity it produces into `p` (a routine that
  // produces several quantities appears in each of their rows) and counts
  // each of them in frame_computations.
  void (*compute)(const FrameFields& in, FrameProducts& p);
};

// The table, in the order of the quantities.
const std::array<FrameQuantityRow, n_frame_quantities>& frame_quantity_table();
const FrameQuantityRow& frame_quantity(FrameQuantity q);

// How many times this process has computed quantity q since the last
// reset, counted inside the routine that computes it.
int frame_computations(FrameQuantity q);
void reset_frame_computations();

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
  // A quantity of four indices: the scalar layout, or surface maps
  // (1:n, x, y, block).
  FView<const double, 4> field(FrameQuantity q);
  // A quantity of the velocity-pressure layout.
  FView<const double, 5> vector(FrameQuantity q);
  // A quantity of the layer layout (x, y, block).
  FView<const double, 3> layer(FrameQuantity q);
  // Complex coefficients: of one layer (values, l, m) or of several
  // (values, l, m, layer).
  FView<const cplx, 3> coefficients(FrameQuantity q);
  FView<const cplx, 4> spectrum(FrameQuantity q);
  // The residuals (velocity-pressure layout, the four equations).
  FView<const double, 5> residuals() { return vector(FrameQuantity::residuals); }
  // How many times this object has run the routine of q (0 or 1).
  int runs(FrameQuantity q) const { return runs_[index(q)]; }

  // For the routines: the storage of a quantity, allocated with the given
  // bounds (zero) at the first call.
  FView<double, 4> scalar_storage(FrameQuantity q);
  FView<double, 4> storage(FrameQuantity q, const std::array<Range, 4>& b);
  FView<double, 5> storage(FrameQuantity q, const std::array<Range, 5>& b);
  FView<double, 3> storage(FrameQuantity q, const std::array<Range, 3>& b);
  FView<cplx, 3> storage(FrameQuantity q, const std::array<Range, 3>& b, cplx);
  FView<cplx, 4> storage(FrameQuantity q, const std::array<Range, 4>& b, cplx);
  FView<double, 5> residual_storage();

 private:
  static int index(FrameQuantity q) { return static_cast<int>(q); }
  void produce(FrameQuantity q);

  // One quantity's storage in the layout it has.
  struct Slot {
    FArray<double, 3> r3;
    FArray<double, 4> r4;
    FArray<double, 5> r5;
    FArray<cplx, 3> c3;
    FArray<cplx, 4> c4;
  };

  FrameFields in_;
  std::array<Slot, n_frame_quantities> slots_;
  std::array<bool, n_frame_quantities> done_{};
  std::array<int, n_frame_quantities> runs_{};
};

}  // namespace orv
