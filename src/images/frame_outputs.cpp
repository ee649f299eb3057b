/*
 * Builds one ordered list of output descriptions and decides for a frame which of them apply. A
 * row holds pointers to its switch members and plain functions for its feature test and its data,
 * so building the list reads no settings; the globals are read when a row is tested or its data
 * are requested. A data function returns views, either straight into the fields and products of
 * the frame or into the single work array. Rows that combine or copy fields share that array, so
 * the data of one row must be used up before the next row is asked for its own.
 */
#include "images/frame_outputs.hpp"

#include "base/fatal.hpp"
#include "parallel/field_layout.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/meltstuff.hpp"
#include "state/tracerstuff.hpp"
#include "state/viscostuff.hpp"

namespace orv {
namespace {

namespace Q = frame_quantity;
using K = FrameOutputKind;
using P = FrameProducts;
using W = FrameWork;
using F = const FrameFields&;
using CView4 = FView<const double, 4>;
using CView5 = FView<const double, 5>;

// Sets the scalar member and leaves the other three views empty, so the kind of the row must be
// one that reads s. The view owns nothing: the memory behind it has to outlive the writing of the
// row.
FrameData scalar_data(CView4 s) { return FrameData{s, {}, {}, {}}; }
FrameData vector_data(CView5 v) { return FrameData{{}, v, {}, {}}; }

// Gives read-only access to an array under its own bounds, so the indices of the ghost layers stay
// the same for whoever reads the view.
CView4 view(const FArray<double, 4>& a) { return CView4(a.data(), a.bounds()); }

// work := component c of a over the scalar layout.
CView4 take(CView5 a, int c, W& w) {
  // The bounds come from the grid record rather than from either array, so both a and w.work must
  // cover -1 to nxpn, nypn and nzpn and blocks 1 to nbpn. Indices are matched by value, which lets
  // a have a wider layout than work.
  const geominfo& g = grid.gl;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) w.work(ix, iy, iz, ib) = a(ix, iy, iz, ib, c);
  // The result is the work array itself. A second take, fill_cells or combine on the same W
  // replaces these values, so a row can hold only one such result at a time.
  return view(w.work);
}

// work(ix, iy, iz, ib) := fn(ix, iy, iz, ib) over the scalar layout, ghost
// layers included.
template <class Fn>
CView4 fill_cells(W& w, Fn&& fn) {
  // fn receives the ghost indices too, starting at -1, so whatever it reads must be defined there.
  // It runs to completion inside this call, which is why the rows may hand in lambdas that capture
  // their local variables by reference.
  const geominfo& g = grid.gl;
  for (int ib = 1; ib <= g.nbpn; ++ib)
    for (int iz = -1; iz <= g.nzpn; ++iz)
      for (int iy = -1; iy <= g.nypn; ++iy)
        for (int ix = -1; ix <= g.nxpn; ++ix) w.work(ix, iy, iz, ib) = fn(ix, iy, iz, ib);
  return view(w.work);
}

// work := op(a(i), b(i)) over every point, ghosts included.
template <class Op>
CView4 combine(CView4 a, CView4 b, W& w, Op op) {
  // Points are matched by their position in memory and not by index, so a and b must have exactly
  // the bounds of work; fields with another extent would pair up different cells. Use fill_cells
  // where the layouts differ. Each point depends on its own position alone, so the order of the
  // loop does not matter.
  for (std::size_t k = 0; k < w.work.size(); ++k) w.work.flat(k) = op(a.flat(k), b.flat(k));
  return view(w.work);
}

// A layer-layout quantity or field as one surface map (1:1, x, y, block).
CView4 as_surface(FView<const double, 3> a) {
  // Only the shape changes and no data are copied: a leading dimension of extent one leaves the
  // address of every element as it was. This lets a map with a single field go through the same
  // four-index view as maps with several fields, and its row then has to state nfields as 1.
  return CView4(a.data(), Range{1, 1}, a.range(1), a.range(2), a.range(3));
}

// The iron share of the magnesium and iron oxides of field set a, as the
// images show it.
CView4 iron_share_image(CView5 a, int mgo, int feo, W& w) {
  // The component numbers are taken in the order magnesium, then iron, the reverse of the order of
  // the fields in iron_share_file. Swapping them would show the magnesium share instead.
  return fill_cells(w, [&](int ix, int iy, int iz, int ib) {
    const double fe = a(ix, iy, iz, ib, feo);
    // The tiny term keeps a cell that has neither oxide at 0 instead of 0/0, and is lost in
    // rounding for ordinary amounts: fe 0.1 and mg 0.3 give 0.25.
    return fe / (a(ix, iy, iz, ib, mgo) + fe + 1e-20);
  });
}

// fe/(mg + fe) of two fields, as the files hold it.
CView4 iron_share_file(CView4 fe, CView4 mg, W& w) {
  // Iron comes first here, then magnesium. The ratio is stored without the small term of the image
  // variant, and both views must have the layout of work because combine pairs them by position.
  return combine(fe, mg, w, [](double fe, double mg) { return fe / (mg + fe); });
}

// The total melt fraction that the images show.
double total_melt(F f, int ix, int iy, int iz, int ib) {
  // The components that add up to the melt depend on the run. With oxide compositions the four
  // oxides are summed; otherwise it is components 1 and 2 when harzburgite melts, or component 1
  // alone. For example, 0.03 and 0.01 in the first two components give 0.04 with harzburgite melt
  // and 0.03 without it.
  const meltstuff_t& ms = meltstuff;
  auto m = [&](int n) { return f.fmelt(ix, iy, iz, ib, n); };
  if (tracerstuff.oxides_compositions) return m(ms.m_sio2) + m(ms.m_mgo) + m(ms.m_feo) + m(ms.m_xo);
  return ms.harzburgite_melts ? m(1) + m(2) : m(1);
}

// Sources by a member of comppars or meltstuff: a composition or melt
// field, as a view (files) or as a copy over the scalar layout (images).
template <int comppars_t::*M>
FrameData comp_file(P& p, W&) {
  // The member pointer is a template argument, so each field gets its own plain function that fits
  // FrameDataFn. The component number is looked up when the row's data are requested, and so
  // follows the value that comppars holds by then. No work space is used.
  return scalar_data(component(p.inputs().comp, comppars.*M));
}
template <int comppars_t::*M>
FrameData comp_image(P& p, W& w) {
  // Unlike the file variant, this copies into w.work, so the image gets an array with the bounds
  // of the scalar layout.
  return scalar_data(take(p.inputs().comp, comppars.*M, w));
}
template <int meltstuff_t::*M>
FrameData melt_file(P& p, W&) {
  // The melt counterpart of comp_file: it yields the component as held, a fraction of the cell,
  // whereas melt_share_image divides by the total melt.
  return scalar_data(component(p.inputs().fmelt, meltstuff.*M));
}
template <int meltstuff_t::*M>
FrameData melt_share_image(P& p, W& w) {
  // The component number is read once before the loop, while the total is summed afresh in every
  // cell from the same frame fields.
  const FrameFields& f = p.inputs();
  const int m = meltstuff.*M;
  return scalar_data(fill_cells(w, [&](int ix, int iy, int iz, int ib) {
    // The share of one component in the melt of the cell: 0.02 out of a total of 0.05 gives 0.4. A
    // cell without melt gives 0, because the small term keeps the divisor above zero.
    return f.fmelt(ix, iy, iz, ib, m) / (total_melt(f, ix, iy, iz, ib) + 1e-20);
  }));
}
// A derived quantity of the products.
template <FrameQuantity q>
FrameData quantity(P& p, W&) {
  // Rows that name the same q share one result through the products. The stress, for instance,
  // serves an image, a profile and a file. The work array is not touched.
  return scalar_data(p.field(q));
}

// The features of groups of rows.
bool compositions(F) { return control.composition || control.tracers; }
// Builds on compositions, so the oxide images need composition or tracers switched on as well as
// the oxide setting itself.
bool oxides(F f) { return compositions(f) && tracerstuff.oxides_compositions; }
bool u_th_pb_he(F f) { return compositions(f) && tracerstuff.traceelement_u_th_pb_he; }
// Tests a second plot switch besides the one in the row: the oxide images of the melt appear only
// when both f_plot and oxides_plot are on.
bool melt_oxides(F) { return control.melting && tracerstuff.oxides_compositions && plotpars.oxides_plot; }
bool melting(F) { return control.melting; }
// Age and melt count are shown as images only when tracers carry the time of melting. The "_age"
// and "_nm" files ask for melting alone.
bool timemelt(F) { return control.melting && control.tracers && tracerstuff.tracers_timemelt; }
bool harzburgite_melt(F) { return control.melting && meltstuff.harzburgite_melts; }
// Reads a second file switch, oxides_write, so the melt oxide files need it in addition to the
// f_write of their rows.
bool harzburgite_melt_oxides(F f) { return harzburgite_melt(f) && io.oxides_write; }
// Checks the pointer as well as the setting, so a frame that was handed no tracer store skips the
// tracer rows even in a run with tracers.
bool with_tracer_store(F f) { return control.tracers && f.tracers != nullptr; }

// The suffix has to be exactly five characters, which is why the short ones are padded with
// blanks. The arguments that rows change most often come first among the defaults.
FrameOutputRow image(const char* cen, bool plotpars_t::*plot, int palette, bool (*needs)(F), FrameDataFn data,
                     ImageArrows arrows = ImageArrows::flow, ImageScale scale = ImageScale::as_is,
                     ImageRange range = ImageRange::autoscale) {
  // The values are matched to the members of FrameOutputRow by position, so a member added or
  // moved there has to be followed here. Scale comes before arrows in the struct but after it in
  // the parameters above. The null write pointer makes frame_output_on look at the plot switch
  // only.
  return {K::image, cen, nullptr, plot, needs, data, palette, scale, arrows, range, 0};
}
FrameOutputRow log_image(const char* cen, bool plotpars_t::*plot, bool (*needs)(F), FrameDataFn data) {
  // Fixes palette 3 and the flow arrows, leaving the logarithmic scale as the difference from a
  // plain image.
  return image(cen, plot, 3, needs, data, ImageArrows::flow, ImageScale::log10);
}
FrameOutputRow melt_image(const char* cen, bool plotpars_t::*plot, int palette, bool (*needs)(F), FrameDataFn data) {
  return image(cen, plot, palette, needs, data, ImageArrows::melt_flow);
}
// With no switch and no feature test, such a row passes frame_output_on in every frame. The
// members not listed take their default initialisers.
FrameOutputRow profile(FrameDataFn data) { return {K::profile, "", nullptr, nullptr, nullptr, data}; }
// nfields matters for surface files, where 2 stands for bottom and top; a row with a single map
// must pass 1. Other kinds can leave the default.
FrameOutputRow file(K kind, const char* cen, bool io_t::*write, bool (*needs)(F), FrameDataFn data, int nfields = 2) {
  // The four image members are spelled out with their default values only because nfields comes
  // after them in the struct and initialisation goes by position.
  return {kind, cen, write, nullptr, needs, data, 3, ImageScale::as_is,
          ImageArrows::flow, ImageRange::autoscale, nfields};
}
FrameOutputRow scalar(const char* cen, bool io_t::*write, bool (*needs)(F), FrameDataFn data) {
  return file(K::scalar_file, cen, write, needs, data);
}

// The order of the rows is part of the result, since the frame writes its outputs in this
// sequence. Suffixes may repeat: "_hfs" names both a coefficient file and a surface file, told
// apart by their kind, and some suffixes have alternative rows whose feature tests exclude each
// other.
std::vector<FrameOutputRow> build_table() {
  using pp = plotpars_t;
  using o = io_t;
  using c = comppars_t;
  using m = meltstuff_t;
  using IA = ImageArrows;
  using IR = ImageRange;
  // Rows that set a colour range have to pass the scale before it, and this short name keeps them
  // readable.
  const ImageScale as_is = ImageScale::as_is;
  // The lambdas in the rows capture nothing, which is what lets them convert to plain function
  // pointers; one with a capture would not compile here. Settings therefore come from the globals
  // and frame data from p and w. The rows of kind tracer_file and basalt_profile have a null data
  // function, so the kind must be checked before data is called.
  return {
      // The images, in this order.
      image("_T   ", &pp::t_plot, 1, nullptr,
            [](P& p, W&) {
              // Both conditions are needed to switch to the advected variable. Otherwise the
              // temperature of the frame is shown directly and the derived field is not requested
              // for this image.
              const bool advected = plotpars.t_superadiabatic && control.compressible;
              return scalar_data(advected ? p.field(Q::advected_temperature) : p.inputs().temp);
            },
            IA::flow, as_is, IR::wall_temperatures),
      image("_dT  ", &pp::dt_plot, 2, [](F) { return plotpars.t_plot; },
            [](P& p, W& w) {
              const CView4 t = p.inputs().temp;
              // Positive values mean warming since the earlier image: 1.20 now and 1.15 then give
              // 0.05. The earlier temperature must have the bounds of work, as combine pairs by
              // position, and has to be set in w before this row is run.
              return scalar_data(combine(t, w.previous_temperature, w, [](double t, double t0) { return t - t0; }));
            },
            IA::flow, as_is, IR::wall_temperatures),
      image("_tra ", &pp::tra_plot, 3, [](F) { return control.tracers; },
            [](P& p, W&) { return scalar_data(p.inputs().temp); }, IA::flow, as_is, IR::tracer_dots),
      image("_tpc ", &pp::trapercell_plot, 3, [](F) { return control.tracers; }, quantity<Q::tracers_per_cell>),
      image("_p   ", &pp::p_plot, 3, nullptr, [](P& p, W& w) { return scalar_data(take(p.inputs().u, 4, w)); }),
      image("_pd  ", &pp::pd_plot, 3, [](F) { return control.total_pressure; }, quantity<Q::dynamic_pressure>),
      image("_rho ", &pp::rho_plot, 3, nullptr, [](P& p, W&) { return scalar_data(p.inputs().rho); }),
      image("_eta ", &pp::eta_plot, 3, [](F) { return !viscostuff.const_eta; },
            [](P& p, W& w) { return scalar_data(take(p.inputs().eta, 1, w)); }, IA::flow, ImageScale::log10),
      image("_kz  ", &pp::tcond_plot, 3, nullptr, [](P& p, W& w) { return scalar_data(take(p.inputs().tcond, 3, w)); }),
      image("_kx  ", &pp::tcond_plot, 3, [](F) { return !control.twod_yz; },
            [](P& p, W& w) { return scalar_data(take(p.inputs().tcond, 1, w)); }),
      image("_ky  ", &pp::tcond_plot, 3, [](F) { return !control.twod_xz; },
            [](P& p, W& w) { return scalar_data(take(p.inputs().tcond, 2, w)); }),
      image("_Cp  ", &pp::cp_plot, 3, nullptr, [](P& p, W&) { return scalar_data(p.inputs().cp); }),
      image("_ex  ", &pp::expan_plot, 3, nullptr, [](P& p, W&) { return scalar_data(p.inputs().expan); }),
      // The composition: the composite, the single fractions, the vacuum
      // above a free surface, the oxides and the trace elements.
      image("_c   ", &pp::c_plot, 2, [](F f) { return compositions(f) && comppars.ncompfields > 0; },
            quantity<Q::composite>),
      image("_bs  ", &pp::bs_plot, 2, [](F f) { return compositions(f) && tracerstuff.basalt_harzburgite; },
            comp_image<&c::c_basalt>),
      image("_hz  ", &pp::hz_plot, 2, [](F f) { return compositions(f) && tracerstuff.basalt_harzburgite; },
            comp_image<&c::c_harz>),
      image("_cc  ", &pp::cc_plot, 2, [](F f) { return compositions(f) && tracerstuff.continental_crust; },
            comp_image<&c::c_ccrust>),
      image("_nrc ", &pp::nrc_plot, 2, [](F f) { return compositions(f) && control.cont_tracers; },
            [](P& p, W&) { return scalar_data(p.inputs().cont_nrc); }),
      image("_air ", &pp::air_plot, 2, [](F f) { return compositions(f) && bcs.air_layer; }, comp_image<&c::c_air>),
      image("_vac ", &pp::vacuum_plot, 2,
            [](F f) { return compositions(f) && bcs.air_layer && bcs.free_surface_duretz; }, quantity<Q::vacuum>),
      image("_prm ", &pp::primordial_plot, 2, [](F f) { return compositions(f) && tracerstuff.primordial_layer; },
            comp_image<&c::c_prim>),
      image("_grs ", &pp::grainsize_plot, 2, [](F f) { return compositions(f) && tracerstuff.track_grainsize; },
            comp_image<&c::c_gs>),
      image("_SiO2", &pp::oxides_plot, 3, oxides, comp_image<&c::c_sio2>),
      image("_MgO ", &pp::oxides_plot, 3, oxides, comp_image<&c::c_mgo>),
      image("_FeO ", &pp::oxides_plot, 3, oxides, comp_image<&c::c_feo>),
      image("_XO  ", &pp::oxides_plot, 3, oxides, comp_image<&c::c_xo>),
      image("_FeR ", &pp::oxides_plot, 3, oxides,
            [](P& p, W& w) {
              // Divides by magnesium plus iron alone, so the other oxides of the cell do not
              // affect the image.
              return scalar_data(iron_share_image(p.inputs().comp, comppars.c_mgo, comppars.c_feo, w));
            }),
      image("_hpe ", &pp::hpe_plot, 3, [](F f) { return compositions(f) && tracerstuff.traceelement_hpe; },
            comp_image<&c::c_hpe>),
      image("_wtr ", &pp::water_plot, 3, [](F f) { return compositions(f) && tracerstuff.traceelement_water; },
            comp_image<&c::c_h2o>),
      image("_crb ", &pp::carbon_plot, 3, [](F f) { return compositions(f) && tracerstuff.traceelement_carbon; },
            comp_image<&c::c_co2>),
      image("_ntg ", &pp::nitrogen_plot, 3, [](F f) { return compositions(f) && tracerstuff.traceelement_nitrogen; },
            comp_image<&c::c_n2>),
      image("_40K ", &pp::k_ar_plot, 3, [](F f) { return compositions(f) && tracerstuff.traceelement_k_ar; },
            comp_image<&c::c_k40>),
      image("_40Ar", &pp::k_ar_plot, 3, [](F f) { return compositions(f) && tracerstuff.traceelement_k_ar; },
            comp_image<&c::c_ar40>),
      image("_36Ar", &pp::k_ar_plot, 3, [](F f) { return compositions(f) && tracerstuff.traceelement_k_ar; },
            comp_image<&c::c_ar36>),
      image("_47Sm", &pp::sm_nd_plot, 3, [](F f) { return compositions(f) && tracerstuff.traceelement_sm_nd; },
            comp_image<&c::c_sm147>),
      image("_44Nd", &pp::sm_nd_plot, 3, [](F f) { return compositions(f) && tracerstuff.traceelement_sm_nd; },
            comp_image<&c::c_nd144>),
      image("_43Nd", &pp::sm_nd_plot, 3, [](F f) { return compositions(f) && tracerstuff.traceelement_sm_nd; },
            comp_image<&c::c_nd143>),
      image("_238U", &pp::u_th_pb_he_plot, 3, u_th_pb_he,
            comp_image<&c::c_u238>),
      image("_235U", &pp::u_th_pb_he_plot, 3, u_th_pb_he,
            comp_image<&c::c_u235>),
      image("_32Th", &pp::u_th_pb_he_plot, 3, u_th_pb_he,
            comp_image<&c::c_th232>),
      image("_08Pb", &pp::u_th_pb_he_plot, 3, u_th_pb_he,
            comp_image<&c::c_pb208>),
      image("_07Pb", &pp::u_th_pb_he_plot, 3, u_th_pb_he,
            comp_image<&c::c_pb207>),
      image("_06Pb", &pp::u_th_pb_he_plot, 3, u_th_pb_he,
            comp_image<&c::c_pb206>),
      image("_04Pb", &pp::u_th_pb_he_plot, 3, u_th_pb_he,
            comp_image<&c::c_pb204>),
      image("_4He ", &pp::u_th_pb_he_plot, 3, u_th_pb_he,
            comp_image<&c::c_he4>),
      image("_3He ", &pp::u_th_pb_he_plot, 3, u_th_pb_he,
            comp_image<&c::c_he3>),
      image("_ph  ", &pp::ph_plot, 1, [](F) { return control.phase_changes; }, quantity<Q::phase_index>),
      // The melt, with arrows from the melt velocity (the solid velocity
      // with the vertical melt velocity added).
      melt_image("_vm  ", &pp::vm_plot, 3, [](F) { return control.melting && meltstuff.melt_segregation; },
                 [](P& p, W& w) { return scalar_data(take(p.inputs().vmelt, 1, w)); }),
      melt_image("_f   ", &pp::f_plot, 1, melting,
                 [](P& p, W& w) {
                   // This reference is captured by the lambda below, which fill_cells finishes
                   // using before it returns.
                   const FrameFields& f = p.inputs();
                   return scalar_data(
                       fill_cells(w, [&](int ix, int iy, int iz, int ib) { return total_melt(f, ix, iy, iz, ib); }));
                 }),
      melt_image("_fSiO", &pp::f_plot, 3, melt_oxides,
                 melt_share_image<&m::m_sio2>),
      melt_image("_fMgO", &pp::f_plot, 3, melt_oxides,
                 melt_share_image<&m::m_mgo>),
      melt_image("_fFeO", &pp::f_plot, 3, melt_oxides,
                 melt_share_image<&m::m_feo>),
      melt_image("_fXO ", &pp::f_plot, 3, melt_oxides,
                 melt_share_image<&m::m_xo>),
      melt_image("_fFeR", &pp::f_plot, 3, melt_oxides,
                 [](P& p, W& w) {
                   // The same ratio as the "_FeR" image, but from the melt components, whose
                   // numbers come from meltstuff and not from comppars.
                   return scalar_data(iron_share_image(p.inputs().fmelt, meltstuff.m_mgo, meltstuff.m_feo, w));
                 }),
      melt_image("_fc  ", &pp::f_plot, 1,
                 [](F) { return control.melting && !tracerstuff.oxides_compositions && meltstuff.harzburgite_melts; },
                 [](P& p, W& w) {
                   const FrameFields& f = p.inputs();
                   // The feature test of this row rules out oxide compositions and requires
                   // harzburgite melt, so components 1 and 2 are the two melts here.
                   return scalar_data(fill_cells(w, [&](int ix, int iy, int iz, int ib) {
                     const double f1 = f.fmelt(ix, iy, iz, ib, 1);
                     // The first melt's share of the two: 0.03 and 0.01 give 0.75, and a cell
                     // without melt gives 0 thanks to the small term.
                     return f1 / (f1 + f.fmelt(ix, iy, iz, ib, 2) + 1e-20);
                   }));
                 }),
      melt_image("_age ", &pp::age_plot, 3, timemelt, [](P& p, W&) { return scalar_data(p.inputs().age); }),
      melt_image("_nm  ", &pp::nmelt_plot, 3, timemelt, [](P& p, W&) { return scalar_data(p.inputs().nmelt); }),
      log_image("_ed  ", &pp::edot_plot, nullptr, quantity<Q::strain_rate>),
      log_image("_str ", &pp::stress_plot, nullptr, quantity<Q::stress>),
      // The work of the stress invariant on the strain-rate invariant
      // rather than the dissipation of the "_vd" file.
      log_image("_vd  ", &pp::vd_plot, nullptr, quantity<Q::deformation_work>),
      image("_ly  ", &pp::lyap_plot, 3, nullptr, quantity<Q::lyapunov>),
      // The continuity residual, with arrows from the momentum residuals.
      image("_rs  ", &pp::residue_plot, 3, nullptr,
            [](P& p, W& w) { return scalar_data(take(p.residuals(), 4, w)); }, IA::residuals),
      image("_rhs ", &pp::rhs_plot, 3, nullptr, [](P& p, W& w) { return scalar_data(take(p.inputs().rhs, 4, w)); },
            IA::rhs),

      // The radial profiles take the stress and strain-rate invariants and
      // the viscous dissipation, in this order.
      profile(quantity<Q::stress>),
      profile(quantity<Q::strain_rate>),
      profile(quantity<Q::dissipation>),

      // The field files, in this order. Temperature spectrum, velocity,
      // toroidal and poloidal parts, density, normalised density, phase
      // index.
      file(K::spectrum_file, "_tlm", &o::t_spectrum_write, nullptr,
           [](P& p, W&) { return FrameData{{}, {}, {}, p.spectrum(Q::temperature_spectrum)}; }),
      file(K::vector_file, "_vp", &o::vp_write, nullptr, [](P& p, W&) { return vector_data(p.inputs().u); }),
      file(K::vector_file, "_to", &o::torpol_write, nullptr, [](P& p, W&) { return vector_data(p.inputs().ut); }),
      file(K::vector_file, "_po", &o::torpol_write, nullptr, [](P& p, W&) { return vector_data(p.inputs().up); }),
      scalar("_rho", &o::rho_write, nullptr, [](P& p, W&) { return scalar_data(p.inputs().rho); }),
      scalar("_nrh", &o::nrho_write, nullptr, quantity<Q::normalised_density>),
      scalar("_ph", &o::ph_write, nullptr, quantity<Q::phase_index>),
      // Surface maps: field 1 the bottom (core-mantle boundary), field 2
      // the top.
      file(K::surface_file, "_cs", &o::topo_write, nullptr, quantity<Q::topography>),
      file(K::surface_file, "_g", &o::g_write, [](F) { return io.topo_write; }, quantity<Q::geoid>),
      file(K::surface_file, "_csg", &o::g_write, [](F) { return io.topo_write; }, quantity<Q::geoid_topography>),
      file(K::harmonics_file, "_cslm", &o::g_write, [](F) { return io.topo_write; },
           [](P& p, W&) { return FrameData{{}, {}, p.coefficients(Q::topography_coefficients), {}}; }),
      file(K::harmonics_file, "_glm", &o::g_write, [](F) { return io.topo_write; },
           [](P& p, W&) { return FrameData{{}, {}, p.coefficients(Q::geoid_coefficients), {}}; }),
      file(K::surface_file, "_hf", &o::heatflux_write, nullptr, quantity<Q::heat_flux>),
      file(K::harmonics_file, "_hfs", &o::heatflux_spectrum_write, [](F) { return io.heatflux_write; },
           [](P& p, W&) { return FrameData{{}, {}, p.coefficients(Q::heat_flux_coefficients), {}}; }),
      file(K::surface_file, "_hfs", &o::heatflux_spectrum_write, [](F) { return io.heatflux_write; },
           quantity<Q::heat_flux_truncated>),
      file(K::surface_file, "_cr", &o::crust_write, nullptr,
           [](P& p, W&) { return scalar_data(as_surface(p.layer(Q::crustal_thickness))); }, 1),
      // Lyapunov exponents, divergence and vorticity, viscosity.
      scalar("_ly", &o::lyap_write, nullptr, quantity<Q::lyapunov>),
      scalar("_div", &o::divvor_write, nullptr, quantity<Q::divergence>),
      scalar("_vor", &o::divvor_write, nullptr, quantity<Q::vorticity>),
      scalar("_eta", &o::eta_write, nullptr, [](P& p, W&) { return scalar_data(component(p.inputs().eta, 1)); }),
      // The composition: the composite, or a grid composition field of its
      // own (no material field assigned), which "_c" holds so that a
      // continued run reads it back; then every single field switched on.
      scalar("_c", &o::c_write, [](F) { return comppars.ncompfieldsbulk > 0; }, quantity<Q::composite>),
      scalar("_c", &o::c_write,
             [](F) { return !(comppars.ncompfieldsbulk > 0) && control.composition && !control.tracers; },
             [](P& p, W&) { return scalar_data(component(p.inputs().comp, 1)); }),
      scalar("_bs", &o::bs_write, nullptr, comp_file<&c::c_basalt>),
      scalar("_hz", &o::hz_write, nullptr, comp_file<&c::c_harz>),
      scalar("_cc", &o::cc_write, nullptr, comp_file<&c::c_ccrust>),
      // The continents. The continent numbers of the cells ("_nrc") come
      // with continents on tracers, which start-up refuses.
      scalar("_c", &o::cont_write, nullptr, comp_file<&c::c_archean>),
      scalar("_cc", &o::cont_write, [](F) { return contstuff.cont_crust; }, comp_file<&c::c_ccrust>),
      scalar("_prot", &o::cont_write, [](F) { return contstuff.proterozoic_belts || contstuff.proterozoic_sutures; },
             comp_file<&c::c_proterozoic>),
      scalar("_phan", &o::cont_write, [](F) { return contstuff.phanerozoic_belts || contstuff.phanerozoic_sutures; },
             comp_file<&c::c_phanerozoic>),
      scalar("_air", &o::air_write, nullptr, comp_file<&c::c_air>),
      scalar("_prm", &o::primordial_write, nullptr, comp_file<&c::c_prim>),
      scalar("_gs", &o::grainsize_write, nullptr, comp_file<&c::c_gs>),
      scalar("_hpe", &o::hpe_write, nullptr, comp_file<&c::c_hpe>),
      scalar("_wtr", &o::water_write, nullptr, comp_file<&c::c_h2o>),
      scalar("_crb", &o::carbon_write, nullptr, comp_file<&c::c_co2>),
      scalar("_ntg", &o::nitrogen_write, nullptr, comp_file<&c::c_n2>),
      scalar("_mtl", &o::metal_write, nullptr, comp_file<&c::c_metal>),
      scalar("_K40", &o::k_ar_write, nullptr, comp_file<&c::c_k40>),
      scalar("_Ar40", &o::k_ar_write, nullptr, comp_file<&c::c_ar40>),
      scalar("_Ar36", &o::k_ar_write, nullptr, comp_file<&c::c_ar36>),
      scalar("_Sm147", &o::sm_nd_write, nullptr, comp_file<&c::c_sm147>),
      scalar("_Nd144", &o::sm_nd_write, nullptr, comp_file<&c::c_nd144>),
      scalar("_Nd143", &o::sm_nd_write, nullptr, comp_file<&c::c_nd143>),
      scalar("_U238", &o::u_th_pb_he_write, nullptr, comp_file<&c::c_u238>),
      scalar("_U235", &o::u_th_pb_he_write, nullptr, comp_file<&c::c_u235>),
      scalar("_Th232", &o::u_th_pb_he_write, nullptr, comp_file<&c::c_th232>),
      scalar("_Pb208", &o::u_th_pb_he_write, nullptr, comp_file<&c::c_pb208>),
      scalar("_Pb207", &o::u_th_pb_he_write, nullptr, comp_file<&c::c_pb207>),
      scalar("_Pb206", &o::u_th_pb_he_write, nullptr, comp_file<&c::c_pb206>),
      scalar("_Pb204", &o::u_th_pb_he_write, nullptr, comp_file<&c::c_pb204>),
      scalar("_He4", &o::u_th_pb_he_write, nullptr, comp_file<&c::c_he4>),
      scalar("_He3", &o::u_th_pb_he_write, nullptr, comp_file<&c::c_he3>),
      scalar("_SiO2", &o::oxides_write, nullptr, comp_file<&c::c_sio2>),
      scalar("_MgO", &o::oxides_write, nullptr, comp_file<&c::c_mgo>),
      scalar("_FeO", &o::oxides_write, nullptr, comp_file<&c::c_feo>),
      scalar("_XO", &o::oxides_write, nullptr, comp_file<&c::c_xo>),
      scalar("_FeR", &o::oxides_write, nullptr,
             [](P& p, W& w) {
               const CView5 a = p.inputs().comp;
               // Both component views refer to the composition of the frame, which is only read;
               // the ratio goes into w.work.
               return scalar_data(iron_share_file(component(a, comppars.c_feo), component(a, comppars.c_mgo), w));
             }),
      // Surface age and the melt: fractions, ratios, velocity, age and
      // count.
      file(K::surface_file, "_sage", &o::agesurf_write, nullptr,
           [](P& p, W&) { return scalar_data(as_surface(p.inputs().agesurf)); }, 1),
      scalar("_f", &o::f_write, harzburgite_melt,
             [](P& p, W& w) {
               // This "_f" row and the later one for runs without harzburgite melt test opposite
               // values of the same setting, so at most one of them is written in a frame.
               const FrameFields& f = p.inputs();
               // The file holds the sum of both melts, 0.03 and 0.01 giving 0.04, since neither
               // component alone is the melt fraction in such a run.
               return scalar_data(combine(component(f.fmelt, meltstuff.m_basalt), component(f.fmelt, meltstuff.m_harz),
                                          w, [](double b, double h) { return b + h; }));
             }),
      scalar("_fc", &o::f_write, harzburgite_melt,
             [](P& p, W& w) {
               const FrameFields& f = p.inputs();
               // The basalt part of the melt, to be read together with the sum in "_f": with 0.03
               // and 0.01 it is 0.75, and multiplying by 0.04 returns the basalt melt. Cells
               // without melt hold 0 because of the small term.
               return scalar_data(combine(component(f.fmelt, meltstuff.m_basalt), component(f.fmelt, meltstuff.m_harz),
                                          w, [](double b, double h) { return b / (h + b + 1e-20); }));
             }),
      scalar("_fSiO2", &o::f_write, harzburgite_melt_oxides, melt_file<&m::m_sio2>),
      scalar("_fMgO", &o::f_write, harzburgite_melt_oxides, melt_file<&m::m_mgo>),
      scalar("_fFeO", &o::f_write, harzburgite_melt_oxides, melt_file<&m::m_feo>),
      scalar("_fXO", &o::f_write, harzburgite_melt_oxides, melt_file<&m::m_xo>),
      scalar("_fFeR", &o::f_write, harzburgite_melt_oxides,
             [](P& p, W& w) {
               const CView5 a = p.inputs().fmelt;
               // Takes the iron share of the melt, with the iron view first as iron_share_file
               // expects.
               return scalar_data(iron_share_file(component(a, meltstuff.m_feo), component(a, meltstuff.m_mgo), w));
             }),
      scalar("_f", &o::f_write, [](F) { return control.melting && !meltstuff.harzburgite_melts; },
             [](P& p, W&) { return scalar_data(component(p.inputs().fmelt, 1)); }),
      scalar("_vm", &o::vm_write, melting, [](P& p, W&) { return scalar_data(component(p.inputs().vmelt, 1)); }),
      scalar("_age", &o::age_write, melting, [](P& p, W&) { return scalar_data(p.inputs().age); }),
      scalar("_nm", &o::nmelt_write, melting, [](P& p, W&) { return scalar_data(p.inputs().nmelt); }),
      // Strain rate, stress, conductivity, principal stresses, seismic
      // velocities (owned cells, ghosts 0), dissipation and residuals.
      scalar("_ed", &o::edot_write, nullptr, quantity<Q::strain_rate>),
      scalar("_str", &o::stress_write, nullptr, quantity<Q::stress>),
      scalar("_k", &o::tcond_write, nullptr, [](P& p, W&) { return scalar_data(component(p.inputs().tcond, 3)); }),
      file(K::vector_file, "_sx", &o::stress_axis_write, nullptr,
           [](P& p, W&) { return vector_data(p.vector(Q::principal_stresses)); }),
      scalar("_Svel", &o::svel_write, nullptr, quantity<Q::shear_velocity>),
      scalar("_Pvel", &o::pvel_write, nullptr, quantity<Q::compressional_velocity>),
      scalar("_Bvel", &o::bvel_write, nullptr, quantity<Q::bulk_velocity>),
      scalar("_vd", &o::vd_write, nullptr, quantity<Q::dissipation>),
      file(K::vector_file, "_rs", &o::residue_write, nullptr, [](P& p, W&) { return vector_data(p.residuals()); }),
      // The tracers, their count per cell and the basalt profile.
      file(K::tracer_file, "_tra", &o::tra_write, with_tracer_store, nullptr),
      scalar("_tpc", &o::trapercell_write, with_tracer_store, quantity<Q::tracers_per_cell>),
      file(K::basalt_profile, "", &o::morbprof_write, [](F f) { return f.tracers != nullptr; }, nullptr),
      // Temperature last: as held in dimensional runs, otherwise the
      // advected variable.
      scalar("_t", &o::t_write, nullptr,
             [](P& p, W&) {
               // The choice depends on the units of the run and not on the plot setting tested for
               // the "_T" image, so the image and the file of one frame can show different
               // variables. The derived field is requested only in runs without dimensional units.
               return scalar_data(control.dimensional_units ? p.inputs().temp : p.field(Q::advected_temperature));
             }),
  };
}

}  // namespace

const std::vector<FrameOutputRow>& frame_output_table() {
  // Built on the first call and kept until the program ends, so references to its rows stay valid.
  // Settings changed later still take effect, because the rows point to the switches and do not
  // copy them.
  static const std::vector<FrameOutputRow> table = build_table();
  return table;
}

// The tests run from the cheapest to the most specific, and the first that fails decides. A null
// pointer means that the test does not apply and counts as passed.
bool frame_output_on(const FrameOutputRow& row, const FrameFields& f) {
  // The member pointer picks the switch out of the global io at the time of the call.
  if (row.write != nullptr && !(io.*row.write)) return false;
  if (row.plot != nullptr && !(plotpars.*row.plot)) return false;
  // The feature test is reached only with the switch on. The "_g" row, for example, has g_write as
  // its switch and still stays off when topo_write is off, because its test asks for that too.
  return row.needs == nullptr || row.needs(f);
}

}  // namespace orv
