#include "driver/frame_output.hpp"

#include <array>

#include "base/fatal.hpp"
#include "base/format.hpp"
#include "diagnostics/correlation.hpp"
#include "diagnostics/plateness.hpp"
#include "diagnostics/vorticity_divergence.hpp"
#include "melting/ttg_source.hpp"
#include "driver/corr_cont_core_files.hpp"
#include "driver/frame_images.hpp"
#include "driver/frame_writer.hpp"
#include "driver/plates_files.hpp"
#include "driver/rprof_file.hpp"
#include "driver/stop_rules.hpp"
#include "images/frame_outputs.hpp"
#include "parallel/field_layout.hpp"
#include "parallel/field_stats.hpp"
#include "parallel/message.hpp"
#include "state/bcs.hpp"
#include "state/comppars.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "state/meltstuff.hpp"
#include "state/refstat.hpp"
#include "state/tracerstuff.hpp"
#include "stokes/tor_pol.hpp"
#include "base/console_lines.hpp"

namespace orv {
namespace {

// A report row before its reduction: the field (one component), whether it
// is in the velocity-pressure layout, and a factor for the printed values.
struct row_source {
  const char* label;
  FView<const double, 5> field;
  int xyghost;
  double scale;
  std::string unit;
  bool none_unit;
};

std::string unit6(const std::string& u) {
  std::string s = u;
  s.resize(6, ' ');
  return s;
}

template <class T, int R>
FView<const T, R> cview(const FArray<T, R>& a) {
  return FView<const T, R>(a.data(), a.bounds());
}

}  // namespace

FrameFields frame_fields_of(const FieldArrays& f, const TracerStore& ts, const WallValues& walls,
                            const RelaxForm& form, double dt) {
  FrameFields o;
  o.relax_form = form;
  o.temp = cview(f.temp);
  o.u = cview(f.u);
  o.eta = cview(f.eta);
  o.rho = cview(f.rho4solver);
  o.rhs = cview(f.rhs);
  o.tcond = cview(f.conductivity);
  o.cp = cview(f.heatcap);
  o.expan = cview(f.expan);
  o.comp = cview(f.comp);
  o.cont_nrc = cview(f.cont_nrc);
  o.fmelt = cview(f.fmelt);
  o.vmelt = cview(f.vmelt);
  o.age = cview(f.age);
  o.agesurf = cview(f.agesurf);
  o.nmelt = cview(f.nmelt);
  // The poloidal potential is not computed.
  o.ut = cview(f.ut);
  o.up = cview(f.up);
  o.tracers = &ts;
  o.walls = &walls;
  o.dt = dt;
  return o;
}

std::vector<extremes_row> field_extremes(const RunState& rs, const FieldArrays& f) {
  const geominfo& gl = grid.gl;
  std::vector<row_source> src;
  using CView5 = FView<const double, 5>;
  auto add = [&](bool cond, const char* label, CView5 field, int xyghost, double scale, const std::string* unit) {
    if (cond) src.push_back({label, field, xyghost, scale, unit ? unit6(*unit) : std::string(), unit == nullptr});
  };
  // Component c of a multi-component field as a field of its own.
  auto one = [](const FArray<double, 5>& a, int c) { return components(a.view(), c, c); };
  auto vp = [&](int c) { return one(f.u, c); };
  // A composition or melt field of the registry; absent numbers (-1) give no row.
  auto cfield = [&](int n) { return n >= 1 ? one(f.comp, n) : CView5(); };
  auto mfield = [&](int n) { return n >= 1 ? one(f.fmelt, n) : CView5(); };
  auto addc = [&](bool cond, const char* label, int n) { add(cond && n >= 1, label, cfield(n), 0, 1.0, nullptr); };
  auto addm = [&](bool cond, const char* label, int n) { add(cond && n >= 1, label, mfield(n), 0, 1.0, nullptr); };

  const double cm = refstat.cm_yr;
  add(true, "       vx : ", vp(1), 1, cm, &rs.vunits);
  add(true, "       vy : ", vp(2), 1, cm, &rs.vunits);
  add(true, "       vz : ", vp(3), 1, cm, &rs.vunits);
  add(true, "        p : ", vp(4), 1, 1.0, &rs.punits);
  add(true, "        T : ", as_components(f.temp.view()), 0, 1.0, &rs.tunits);
  add(true, "     visc : ", one(f.eta, 1), 0, 1.0, &rs.etaunits);
  add(true, "  density : ", as_components(f.rho4solver.view()), 0, 1.0, &rs.densityunits);
  add(true, "   Cp_eff : ", as_components(f.heatcap.view()), 0, 1.0, &rs.cpunits);
  add(true, "expan_eff : ", as_components(f.expan.view()), 0, 1.0, &rs.xunits);

  const tracerstuff_t& t = tracerstuff;
  const comppars_t& c = comppars;
  if (control.composition || control.tracers) {
    addc(t.oxides_compositions, "     SiO2 : ", c.c_sio2);
    addc(t.oxides_compositions, "      MgO : ", c.c_mgo);
    addc(t.oxides_compositions, "      FeO : ", c.c_feo);
    addc(t.oxides_compositions, "       XO : ", c.c_xo);
    addc(t.basalt_harzburgite, "   basalt : ", c.c_basalt);
    addc(t.basalt_harzburgite, "     harz : ", c.c_harz);
    addc(t.continental_crust || contstuff.cont_crust, "  c.crust : ", c.c_ccrust);
    addc(control.cont_tracers, "  archean : ", c.c_archean);
    addc(control.cont_tracers && (contstuff.proterozoic_belts || contstuff.proterozoic_sutures), " protero. : ",
         c.c_proterozoic);
    addc(control.cont_tracers && (contstuff.phanerozoic_belts || contstuff.phanerozoic_sutures), " phanero. : ",
         c.c_phanerozoic);
    addc(bcs.air_layer, "      air : ", c.c_air);
    addc(t.primordial_layer, "     prim : ", c.c_prim);
    addc(t.metal, "    metal : ", c.c_metal);
    addc(t.track_grainsize, "  grnsize : ", c.c_gs);
    addc(t.traceelement_hpe, "      HPE : ", c.c_hpe);
    addc(t.traceelement_water, "    water : ", c.c_h2o);
    addc(t.traceelement_k_ar, "      40K : ", c.c_k40);
    addc(t.traceelement_k_ar, "     40Ar : ", c.c_ar40);
    addc(t.traceelement_k_ar, "     36Ar : ", c.c_ar36);
    addc(t.traceelement_sm_nd, "    147Sm : ", c.c_sm147);
    addc(t.traceelement_sm_nd, "    143Nd : ", c.c_nd143);
    addc(t.traceelement_sm_nd, "    144Nd : ", c.c_nd144);
    const bool u = t.traceelement_u_th_pb_he;
    addc(u, "     238U : ", c.c_u238);
    addc(u, "     235U : ", c.c_u235);
    addc(u, "    232Th : ", c.c_th232);
    addc(u, "    208Pb : ", c.c_pb208);
    addc(u, "    207Pb : ", c.c_pb207);
    addc(u, "    206Pb : ", c.c_pb206);
    addc(u, "    204Pb : ", c.c_pb204);
    addc(u, "      4He : ", c.c_he4);
    addc(u, "      3He : ", c.c_he3);
  }
  if (control.melting) {
    const meltstuff_t& m = meltstuff;
    addm(t.oxides_compositions, " melt SiO2 : ", m.m_sio2);
    addm(t.oxides_compositions, " melt  MgO : ", m.m_mgo);
    addm(t.oxides_compositions, " melt  FeO : ", m.m_feo);
    addm(t.oxides_compositions, " melt   XO : ", m.m_xo);
    addm(true, "  bs melt : ", m.m_basalt);
    addm(m.harzburgite_melts, "  hz melt : ", m.m_harz);
    addm(m.metal_melts, "  mt melt : ", m.m_metal);
    add(true, "   melt u : ", one(f.vmelt, 1), 0, cm, &rs.vunits);
    // The magma share exists only with magma-enhanced conductivity.
    add(m.magma_effective_tcond, "  tcond_z : ", m.magma_effective_tcond ? one(f.conductivity, 4) : CView5(), 0, 1.0,
        nullptr);
  }

  // This process's extremes of every row, then one reduction of each table.
  const int n = static_cast<int>(src.size());
  std::vector<double> xmin(n, 0.0), xmax(n, 0.0);
  for (int i = 0; i < n; ++i) field_minmax(src[i].field, src[i].xyghost, gl, xmin[i], xmax[i]);
  grlow(xmin.data(), n, gl);
  grhigh(xmax.data(), n, gl);

  std::vector<extremes_row> rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i)
    rows.push_back({src[i].label, xmin[i] * src[i].scale, xmax[i] * src[i].scale, src[i].unit});
  return rows;
}

std::string surface_edot_line(FView<const double, 2> eprof, int nztot, const std::string& units) {
  std::string u = units;
  u.erase(u.find_last_not_of(' ') + 1);
  const int top = nztot - 1;
  return fformat("(3a,1pe9.2,a,1pe9.2,a,1pe9.2)", "   surf. edot ", u, " : min = ", eprof(2, top), " ;  mean= ",
                 eprof(1, top), " ; max = ", eprof(3, top));
}

std::string vorticity_divergence_lines(FView<const double, 2> wg, FView<const double, 1> dg,
                                       const std::string& units) {
  std::string u = units;
  u.erase(u.find_last_not_of(' ') + 1);
  const char* f = "(3a,1pe9.2,a,1pe9.2,a,1pe9.2)";
  return fformat(f, "  z vorticity ", u, " : min = ", wg(2, 2), " ;  rms = ", wg(1, 2), " ; max = ", wg(3, 2)) +
         fformat(f, "  h vorticity ", u, " : min = ", wg(2, 1), " ;  rms = ", wg(1, 1), " ; max = ", wg(3, 1)) +
         fformat(f, "   Divergence ", u, " : min = ", dg(2), " ;  rms = ", dg(1), " ; max = ", dg(3));
}

std::string extremes_report(const std::vector<extremes_row>& rows) {
  std::string text = free_line("   Min & Max Fields :");
  for (const extremes_row& r : rows)
    text += r.unit.empty() ? free_line(r.label, r.min, r.max) : free_line(r.label, r.min, r.max, r.unit);
  return text;
}

void plate_analysis_of_frame(RunState& rs, FieldArrays& f, StokesSolver& sd) {
  const geominfo& gl = grid.gl;
  const int nx = gl.nxpn, ny = gl.nypn, nz = gl.nzpn, nb = gl.nbpn;
  // The Poisson solve smooths with the Stokes solver's damping and sweep
  // counts as the solves so far have tuned them.
  if (!control.compressible)
    tor_pol_decompose(f.u, gl, nx, ny, nz, nb, f.ut, f.up, sd.horizontal_levels(), sd.poisson_smoothing(), sd.walls());
  torpol_statistics(rs.plates, f.ut, f.up, gl);
  plateness(f.u, gl, nx, ny, nz, nb, rs.plates.f80, rs.plates.f90);
  report_plate_analysis(rs.plates, rs.istep, rs.total_time, rs.diag.vrms, f.prof.vhprof(1, grid.nztot - 1),
                        rs.files.plates_name);
}

void correlation_of_frame(FieldArrays& f) {
  const geominfo& gl = grid.gl;
  const int nx = gl.nxpn, ny = gl.nypn, nz = gl.nzpn, nb = gl.nbpn;
  composition_simplify_corr(f.comp, f.comp_corr, nx, ny, nz, nb);
  const std::array<double, 2> zt{contstuff.z_temp(1, 1), contstuff.z_temp(2, 1)};
  const std::array<double, 2> zc{contstuff.z_comp(1, 1), contstuff.z_comp(2, 1)};
  calc_corr_coeff(f.temp, f.comp_corr, nx, ny, nz, nb, f.coeff_a_temp, f.coeff_b_temp, f.coeff_a_comp,
                  f.coeff_b_comp, contstuff.n_harmonics, zt, zc, f.correlation_tc, gl);
}

void frame_output(RunState& rs, FieldArrays& f, StokesSolver& sd, const TracerStore& ts) {
  FrameProducts prod(frame_fields_of(f, ts, rs.walls, sd.form(), rs.dt));
  frame_output(rs, f, sd, prod);
}

void frame_output(RunState& rs, FieldArrays& f, StokesSolver& sd, FrameProducts& prod) {
  const geominfo& gl = grid.gl;
  const int nx = gl.nxpn, ny = gl.nypn, nz = gl.nzpn, nb = gl.nbpn;

  const std::vector<extremes_row> rows = field_extremes(rs, f);
  // The report's text is composed only where it is written.
  if (console::reports()) console::text(extremes_report(rows));

  // The frame a continued run was read from is not written again.
  if (is_restart_frame(rs.inum, rs.inum0)) {
    advance_frame(rs.istep, rs.total_time, rs.inum, rs.istep_lastwrite, rs.time_lastwrite);
    return;
  }

  console::line(console::always, "--------Writing frame # ", rs.inum);
  console::flush(console::always);

  // The images of the frame are rendered here ("    ...plotting"; not on
  // the Yin-Yang shell).
  if (!control.yinyang) frame_images(f.images, prod, rs.inum, rs.walls.rafts);
  // The profiles take the quantities of the profile rows of the table of
  // frame outputs (the stress and strain-rate invariants and the viscous
  // dissipation), from the frame's products (computed here unless an image
  // asked for them first).
  std::vector<FView<const double, 4>> pq;
  FrameWork work;
  for (const FrameOutputRow& row : frame_output_table())
    if (row.kind == FrameOutputKind::profile) pq.push_back(row.data(prod, work).s);
  ORV_CHECK(pq.size() == 3, "frame_output", "the radial profiles take three quantities");
  calc_radial_profiles(f.prof, f.temp, f.u, f.eta, f.comp, f.fmelt, f.rho4solver, pq[0], pq[1], pq[2], gl);
  // The vorticity and divergence profiles and their values over the domain.
  vorticity_divergence(f.u, nx, ny, nz, nb, gl, f.prof.wprof.view(), f.prof.dprof.view(), rs.wg.view(), rs.dg.view());

  // With tracer melting times the surface-age profile is built and reported
  // here.
  if (control.plates_analyse) plate_analysis_of_frame(rs, f, sd);
  if (contstuff.fourier_coeff) correlation_of_frame(f);

  // The frame's blocks of the appended text files come before its field
  // files, whose temperature file, written last, completes the frame: a
  // frame that a continued run finds has every output. (A run stopped
  // part-way leaves blocks past its last complete frame; the continued run
  // cuts them.)
  append_rprof_block(rs.files.rprof_name, rs.istep, rs.total_time, f.prof, f.enprof);
  if (control.plates_analyse && !control.compressible) append_torpol_line(rs.files.torpol_name, rs.plates);
  if (contstuff.fourier_coeff)
    append_correlation_block(rs.files.corr_name, rs.istep, rs.total_time, f.correlation_tc, f.coeff_a_temp,
                             f.coeff_b_temp, f.coeff_a_comp, f.coeff_b_comp);

  // The field files of frame inum are written here (with tracers, the
  // tracer file too), and the felsic-source points with trackttgsource.
  if (io.use_old_output) write_frame(prod, rs.inum, rs.istep, rs.total_time, rs.melt.erupta_total);
  if (meltstuff.trackttgsource) record_ttg_ascii(f.ttgsource, f.temp, f.comp, f.u, gl, rs.inum);

  // Process 0 reports the strain rate of the top layer, the vorticity and
  // the divergence (unless quiet).
  if (console::reports())
    console::text(surface_edot_line(f.prof.eprof.view(), grid.nztot, rs.units) +
                  vorticity_divergence_lines(rs.wg.view(), rs.dg.view(), rs.units));

  if (refstat.core_cooling && refstat.core_stratified) write_stratified(rs.files.stratified_name, rs.core);

  advance_frame(rs.istep, rs.total_time, rs.inum, rs.istep_lastwrite, rs.time_lastwrite);
}

}  // namespace orv
