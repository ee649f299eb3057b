/*
 * Checks the text that progress_report makes from the step diagnostics, the melt budget and the
 * global records against literal strings, so column widths and spaces count. The fixture resets
 * the records before each test; a test then sets switches and values and compares either the whole
 * block or chosen lines. Units, geometry, tracers and melting are read from the records, not
 * passed in, so some tests change one switch and report the same diagnostics again.
 */
#include "driver/progress_report.hpp"

#include <gtest/gtest.h>

#include "driver_test_grid.hpp"
#include "state/settings_writer.hpp"

namespace orv {
namespace {

class ProgressReport : public ::testing::Test {
 protected:
  void SetUp() override {
    drvtest::reset_records();
    allocate_step_diagnostics(d);
    // Area 2 and volume 8 give a ratio of 4, which turns a heating rate per volume into a surface
    // flux. reset_records does not touch the grid record, so the volume is set here for each test.
    d.surf_area = 2;
    writable(grid).gvolume = 8;
  }
  step_diagnostics d;
  MeltBudget melt;
  double tcmb = 0;  // the CMB temperature shown with core_cooling
};

TEST_F(ProgressReport, DimensionalCartesianBlock) {
  writable(control).dimensional_units = true;
  d.ftop = 120;  // 1000 x ftop = 1.2e5 is not below 1e5: scientific form
  d.topnu = 3;
  d.fbot = 0;
  d.botnu = 0.5;
  d.tmin = 300;
  d.tmean = 1600;
  d.tmax = 2000;
  d.vmin = 0;
  d.vrms = 1;
  d.vmax = 2;
  d.etamin = 1e20;
  d.etamean = 1e21;
  d.etamax = 1e22;
  EXPECT_EQ(progress_report(d, melt, false, 2.5e12, nullptr, tcmb),
            "     Top: flux=  1.2E+05 mW/m^2; Nu=  3.0E+00\n"
            "     Bot: flux=    0.000 mW/m^2; Nu=    0.500\n"
            "     Cooling heat loss =  2.500E+00 TW\n"
            "       Temp (K) : min =   300.000, mean =  1600.000, max =  2000.000\n"
            "     vel (cm/a) : min = 0.000E+00,  rms = 1.000E+00, max = 2.000E+00\n"
            "   Visc. (Pa.s) : min = 1.000E+20, mean = 1.000E+21, max = 1.000E+22\n");
  // First pass: no cooling line; a slightly negative bottom flux is shown in
  // scientific form.
  d.fbot = -1e-6;
  // The flux is -1e-6 * 1000 = -1.0E-03. Nu is still 0.5 but changes from 0.500 to 5.0E-01,
  // because the flux picks the number form for both values of the line.
  const std::string r = progress_report(d, melt, true, 2.5e12, nullptr, tcmb);
  EXPECT_EQ(r.find("Cooling"), std::string::npos);
  EXPECT_NE(r.find("     Bot: flux= -1.0E-03 mW/m^2; Nu=  5.0E-01\n"), std::string::npos);
}

// Scaled runs put both boundaries on one line and print no cooling line, although this is not the
// first pass and a loss of 5.0 is passed.
TEST_F(ProgressReport, ScaledCartesianBlock) {
  d.ftop = 1;
  d.topnu = 1;
  d.fbot = 2;
  d.botnu = 2;
  d.tmax = 1;
  d.tmean = 0.5;
  d.vrms = 10;
  d.vmax = 20;
  d.etamin = d.etamean = d.etamax = 1;
  EXPECT_EQ(progress_report(d, melt, false, 5.0, nullptr, tcmb),
            "     Top flux and Nu =     1.000    1.000 ; Bot flux and Nu =     2.000    2.000\n"
            "     Temp : min =      0.000, mean =      0.500, max =      1.000\n"
            "      vel : min =  0.000E+00,  rms =  1.000E+01, max =  2.000E+01\n"
            "     Visc : min =  1.000E+00, mean =  1.000E+00, max =  1.000E+00\n");
}

TEST_F(ProgressReport, SphericalLinesWithHeatFlowAndCoreTemperature) {
  writable(control).spherical = true;
  writable(control).dimensional_units = true;
  writable(refstat).core_cooling = true;
  tcmb = 4000;
  d.ftop = 0.08;
  d.topnu = 20;
  d.topflow = 40e12;
  d.fbot = 0.02;
  d.botnu = 5;
  d.botflow = 5e12;
  d.tmean = 1;
  // Passing true for the first pass keeps the cooling line out, so the temperature line is the
  // third one. Heat flow is divided by 1e12: 40e12 W gives 40.000 TW.
  const std::string r = progress_report(d, melt, true, 0, nullptr, tcmb);
  const auto l = drvtest::lines_of(r);
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0], "     Top: flux=   80.000 mW/m^2; Nu=   20.000; heat flow=   40.000 TW");
  EXPECT_EQ(l[1], "     Bot: flux=   20.000 mW/m^2; Nu=    5.000; heat flow=    5.000 TW");
  EXPECT_EQ(l[2], "       Temp (K) : min =     0.000, mean =     1.000, max =     0.000, CMB =  4000.000");
  // In scaled units the factors 1000 and 1e-12 drop out: the flux 0.08 prints as 0.080 and the
  // heat flow 12.5 as 12.500.
  writable(control).dimensional_units = false;
  d.topflow = 12.5;
  const auto s = drvtest::lines_of(progress_report(d, melt, false, 0, nullptr, tcmb));
  EXPECT_EQ(s[0], "     Top: flux=    0.080; Nu=   20.000; heat flow=   12.500");
  EXPECT_EQ(s[1].substr(0, 24), "     Bot: flux=    0.020");
  EXPECT_EQ(s[2].substr(0, 18), "     Temp : min = ");  // no cooling line in scaled runs
}

TEST_F(ProgressReport, InternalHeatingLine) {
  d.ftop = 4;
  d.rh_gsum = 0.5;
  EXPECT_EQ(progress_report(d, melt, true, 0, nullptr, tcmb).find("Int. heat"), std::string::npos);  // no radiogenic sources
  writable(refstat).nradiogenic = 1;
  EXPECT_EQ(progress_report(d, melt, true, 0, nullptr, tcmb).find("Int. heat"), std::string::npos);  // rates summing to 0
  // A nonzero rate only brings the line out; the printed production is rh_gsum. With 0.5 the
  // surface flux is 0.5 * 8 / 2 = 2, and against ftop = 4 the Urey number is 50%.
  writable(refstat).rh(1) = 1;
  EXPECT_NE(
      progress_report(d, melt, true, 0, nullptr, tcmb).find("     Int. heat: prod.=   0.500; surf flux=   2.000; Urey #=  50.0%\n"),
      std::string::npos);
  writable(control).dimensional_units = true;
  d.rh_gsum = 0.01;  // surface flux 0.04 W/m^2, Urey ratio 0.04 / 0.08
  d.ftop = 0.08;
  EXPECT_NE(progress_report(d, melt, true, 0, nullptr, tcmb)
                .find("     Int. heat: prod.= 1.000E-02 W/m^3; surf flux=  40.000 mW/m^2; Urey #=  50.0%\n"),
            std::string::npos);
}

TEST_F(ProgressReport, CompositionAndMeltLines) {
  writable(control).tracers = true;
  writable(control).melting = true;
  writable(tracerstuff).traceelement_k_ar = true;
  writable(comppars).c_k40 = 1;
  writable(comppars).c_ar40 = 2;
  writable(comppars).c_ar36 = 3;
  d.cmin(2) = 0.001;
  d.cmean(2) = 0.002;
  d.cmax(2) = 0.003;
  // Trace elements start at position 5 and Ar40 sits at 6, so its outgassed amount is entry 6 - 5
  // + 1 = 2. There 0.1 of an initial 2 gives the 5.000% expected below.
  writable(tracerstuff).te1pos = 5;
  writable(tracerstuff).ar40pos = 6;
  TracerBudget budget;
  budget.outgassed_amount.allocate(Range{1, 3});
  budget.outgassed_amount(2) = 0.1;
  writable(tracerstuff).initialconcentration_40ar = 2;
  writable(meltstuff).nmeltfields = 2;
  writable(meltstuff).m_basalt = 1;
  writable(meltstuff).m_harz = 2;
  writable(meltstuff).harzburgite_melts = true;
  // Melt fields were switched on after SetUp's call, so d is allocated again before fmax(3), the
  // total of two fields, is set. The composition values set above must survive this call, as the
  // Ar40 line still expects them.
  allocate_step_diagnostics(d);
  d.fmax(3) = 0.25;
  melt.erupta_total = 1;
  // reset_records leaves the mass at 0, so it needs a value before erupta is given as a fraction:
  // 1 / 10 = 0.1.
  writable(refstat).global_mass = 10;

  const std::string scaled = progress_report(d, melt, true, 0, &budget, tcmb);
  // The space before the first comma is part of the expected K40 text; the Ar40 line has none.
  EXPECT_NE(scaled.find("            K40 : min =      0.000 , mean =      0.000, max =      0.000\n"),
            std::string::npos);
  EXPECT_NE(scaled.find("           Ar40 : min =      0.001, mean =      0.002, max =      0.003\n"),
            std::string::npos);
  EXPECT_NE(scaled.find("  molten basalt : min = "), std::string::npos);
  EXPECT_NE(scaled.find("  molten harz.  : min = "), std::string::npos);
  EXPECT_NE(scaled.find("       tot melt : min =      0.000, mean =      0.000, max =      0.250\n"),
            std::string::npos);
  EXPECT_NE(scaled.find("     eruption rate/area =  0.000E+00, total erupta (mass fraction) =  1.000E-01\n"),
            std::string::npos);
  // The outgassed share is left out in scaled units even though a budget is passed.
  EXPECT_EQ(scaled.find("outgassed"), std::string::npos);

  writable(control).dimensional_units = true;
  const std::string dim = progress_report(d, melt, true, 0, &budget, tcmb);
  EXPECT_NE(dim.find("            K40 : min =  0.00E+00, mean =  0.00E+00, max =  0.00E+00\n"), std::string::npos);
  EXPECT_NE(dim.find("           Ar40 : min =  1.00E-03, mean =  2.00E-03, max =  3.00E-03, outgassed =  5.000%\n"),
            std::string::npos);
  EXPECT_NE(dim.find("    melt basalt : min = "), std::string::npos);
  EXPECT_NE(dim.find("     Eruption rate=0.000E+00 kg/m^2/Ma; Total erupta=1.000E-01 mantle masses\n"),
            std::string::npos);
}

}  // namespace
}  // namespace orv
