// The derived quantities of a frame. A quantity is a row object, its name
// and the routine that computes it; the built-in ones are declared here
// (frame_quantity::...) and defined in frame_quantities.cpp. A quantity
// that no file but its own output rows names may instead be defined beside
// those rows (frame_outputs.cpp), with no line here. A FrameProducts object holds the fields of one
// frame and runs a routine at the first request of one of its quantities
// only, so the field files, the images and the radial profiles of a frame
// share one computation (and its statistics lines are printed once). A
// routine may produce several quantities in one run: every quantity whose
// storage the run allocates is then in place. Each run is counted per
// quantity in a per-process counter (frame_computations), so that a test
// sees a quantity computed twice however the second computation came about,
// for example through a second FrameProducts.
//
// The quantities sit beside the image driver: the image driver draws them
// on its own when it is called without the frame's products, and this is
// the lowest folder that reaches every computing routine (rheology,
// diagnostics, stokes, material, conditions, tracers). The outputs that
// show the quantities are the rows of frame_outputs.hpp. The frame output
// of the driver owns the products of each frame.
#pragma once

#include <array>
#include <complex>
#include <deque>
#include <vector>

#include "base/farray.hpp"
#include "conditions/wall_values.hpp"
#include "stokes/relax_form.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

struct FrameQuantityRow;
class FrameProducts;
struct FrameFields;

// A quantity is its row: the row's address tells the quantities apart.
using FrameQuantity = const FrameQuantityRow&;

// The routine of a quantity: fills every quantity it produces into `p`,
// each through p's storage (the quantities whose storage a run allocates
// are the ones it produced).
using FrameQuantityFn = void (*)(const FrameFields& in, FrameProducts& p);

struct FrameQuantityRow {
  const char* name;  // what it is, for messages
  FrameQuantityFn compute;
};

// The built-in quantities. A new quantity that only its own output rows
// show may be defined beside them instead (frame_outputs.cpp).
namespace frame_quantity {
extern const FrameQuantityRow strain_rate;           // second invariant of the strain rate
extern const FrameQuantityRow stress;                // second invariant of the deviatoric stress
extern const FrameQuantityRow dissipation;           // viscous dissipation
extern const FrameQuantityRow deformation_work;      // stress invariant times strain-rate invariant
extern const FrameQuantityRow lyapunov;              // Lyapunov exponents of the velocity gradient
extern const FrameQuantityRow residuals;             // residuals of the four Stokes equations (velocity-pressure layout)
extern const FrameQuantityRow phase_index;           // phase index of the phase changes
extern const FrameQuantityRow tracers_per_cell;      // number of tracers in each cell
extern const FrameQuantityRow advected_temperature;  // the temperature variable that is advected (t_to_s)
extern const FrameQuantityRow composite;             // bulk composition fields weighted by their field number
extern const FrameQuantityRow temperature_spectrum;  // power spectrum of the temperature in every layer (complex, 1 value)
extern const FrameQuantityRow normalised_density;    // density divided by the reference density of its level
extern const FrameQuantityRow topography;            // dynamic topography: surface maps, 1 bottom, 2 top
extern const FrameQuantityRow geoid;                 // geoid maps (1 bottom, 2 top)
extern const FrameQuantityRow geoid_topography;      // the topography maps the geoid is computed with
extern const FrameQuantityRow geoid_coefficients;    // spherical-harmonic coefficients of the geoid (complex)
extern const FrameQuantityRow topography_coefficients;  // those of the topography maps (complex)
extern const FrameQuantityRow heat_flux;             // wall heat flux maps (1 bottom, 2 top)
extern const FrameQuantityRow heat_flux_coefficients;   // spherical-harmonic coefficients of the heat flux maps (complex)
extern const FrameQuantityRow heat_flux_truncated;   // the heat flux maps truncated at degree lmax
extern const FrameQuantityRow free_surface;          // height of the free surface in each column (layer layout)
extern const FrameQuantityRow crustal_thickness;     // thickness of the basaltic crust in each column (layer layout)
extern const FrameQuantityRow divergence;            // horizontal divergence of the flow
extern const FrameQuantityRow vorticity;             // vertical vorticity of the flow
extern const FrameQuantityRow principal_stresses;    // principal stresses (velocity-pressure layout)
extern const FrameQuantityRow shear_velocity;        // seismic velocities from the thermodynamic tables
extern const FrameQuantityRow compressional_velocity;
extern const FrameQuantityRow bulk_velocity;
extern const FrameQuantityRow dynamic_pressure;      // the pressure less its horizontal mean
extern const FrameQuantityRow vacuum;                // 1 in the cells above the free surface
extern const FrameQuantityRow melt_flow;             // the flow with the vertical melt velocity added (velocity-pressure layout)
}  // namespace frame_quantity

using cplx = std::complex<double>;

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

// How many times this process has computed quantity q since the last
// reset, counted where its routine runs (FrameProducts), and every
// quantity computed since then, in the order of their first computation.
struct FrameComputationCount {
  const FrameQuantityRow* quantity;
  int runs;
};
int frame_computations(FrameQuantity q);
std::vector<FrameComputationCount> frame_computation_counts();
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
  FView<const double, 5> residuals() { return vector(frame_quantity::residuals); }
  // How many times this object has run the routine of q (0 or 1).
  int runs(FrameQuantity q) const;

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
  // One quantity's storage in the layout it has.
  struct Slot {
    explicit Slot(const FrameQuantityRow* q) : quantity(q) {}
    const FrameQuantityRow* quantity;
    int runs = 0;  // runs of the routine that produced it (0 or 1)
    FArray<double, 3> r3;
    FArray<double, 4> r4;
    FArray<double, 5> r5;
    FArray<cplx, 3> c3;
    FArray<cplx, 4> c4;
  };

  // The slot of q, added at the first request.
  Slot& slot(FrameQuantity q);
  // The first storage call of a quantity while its routine runs.
  template <class A, class B>
  auto allocated(FrameQuantity q, A Slot::*member, const B& bounds);
  void produce(FrameQuantity q);
  // The quantity q, produced at its first request, in the member's layout.
  template <class A>
  auto produced(FrameQuantity q, A Slot::*member);

  FrameFields in_;
  // One slot per quantity asked for, in the order of the requests (a deque,
  // so that views of a slot's storage stay valid as slots are added).
  std::deque<Slot> slots_;
  // The quantities whose storage the routine now running has allocated.
  std::vector<const FrameQuantityRow*>* fresh_ = nullptr;
};

}  // namespace orv
