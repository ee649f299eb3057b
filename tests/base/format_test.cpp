#include "base/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/farray.hpp"

namespace orv {
namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct RealCase {
  const char* fmt;
  double value;
  const char* expected;  // the record, without its line end
};

// One real value per record, covering rounding, optional leading zeros,
// asterisk overflow, negative zero, three-digit exponents and scale factors.
const RealCase kRealCases[] = {
    {"(f6.2)", 1.5, "  1.50"},
    {"(f6.2)", -1.5, " -1.50"},
    {"(f6.2)", 0.125, "  0.12"},  // exact tie: round half to even, as printf
    {"(f6.2)", 999.95, "999.95"},
    {"(f6.2)", 99999.5, "******"},
    {"(f6.2)", -0.001, " -0.00"},  // negative value that rounds to zero
    {"(f6.2)", -0.0, " -0.00"},
    {"(f6.2)", 0.0, "  0.00"},
    {"(f4.3)", 0.125, ".125"},  // no room for the optional zero
    {"(f4.3)", -0.001, "****"},
    {"(f3.0)", 1.5, " 2."},
    {"(f3.0)", 0.125, " 0."},
    {"(f10.3)", 1e100, "**********"},
    {"(f0.3)", 99999.5, "99999.500"},
    {"(f0.3)", 0.5, ".500"},
    {"(f6.2)", kInf, "   Inf"},
    {"(f10.3)", -kInf, " -Infinity"},
    {"(f6.2)", kNaN, "   NaN"},
    {"(e12.4)", 1.5, "  0.1500E+01"},
    {"(e12.4)", 0.0, "  0.0000E+00"},
    {"(e12.4)", -0.0, " -0.0000E+00"},
    {"(e12.4)", 1e100, "  0.1000+101"},  // exponent past 99 drops the letter
    {"(e12.4)", 1.234e-300, "  0.1234-299"},
    {"(e9.4)", 0.5, ".5000E+00"},
    {"(e9.4)", -0.5, "*********"},
    {"(e12.4e3)", 1e-100, " 0.1000E-099"},
    {"(e11.4e1)", 1e16, "***********"},  // exponent too wide for one digit
    {"(d12.4)", 1.5, "  0.1500D+01"},
    {"(1pe12.4)", 1.5, "  1.5000E+00"},
    {"(1pe12.4)", 999.95, "  9.9995E+02"},
    {"(1pe12.4)", 1e-100, "  1.0000-100"},
    {"(1pe12.4)", 1.7976931348623157e308, "  1.7977+308"},
    {"(1pe8.1)", 0.125, " 1.2E-01"},
    {"(1pe8.1)", 999.95, " 1.0E+03"},
    {"(1pe8.1)", kInf, "Infinity"},
    {"(-1pe12.4)", 1.5, "  0.0150E+02"},
    {"(2pe12.4)", 1.5, "  15.000E-01"},
    {"(5pe12.4)", 1.5, "  15000.E-04"},
    {"(es8.1)", -0.0, "-0.0E+00"},
    {"(es8.1)", 1e100, " 1.0+100"},
    {"(es14.6)", 12345678.9, "  1.234568E+07"},
    {"(en12.3)", 0.125, " 125.000E-03"},
    {"(en12.3)", 99999.5, " 100.000E+03"},  // rounding carries into the next group of three
    {"(en12.3)", 1e100, "  10.000E+99"},
    {"(g12.5)", 0.0, "  0.0000    "},
    {"(g12.5)", 0.125, " 0.12500    "},
    {"(g12.5)", 999.95, "  999.95    "},
    {"(g12.5)", 99999.5, " 0.10000E+06"},  // rounds to 10^5: out of the fixed range
    {"(g12.5)", 0.0995, " 0.99500E-01"},
    {"(g8.2)", 0.0995, "0.10    "},  // rounds up into the fixed range
    {"(1pg8.2)", 1.5, " 1.5    "},    // scale factor ignored in the fixed form
    {"(1pg8.2)", 1e5, "1.00E+05"},
    {"(1pf10.3)", 1.5, "    15.000"},
    {"(-1pf10.3)", 999.95, "    99.995"},
    {"(-1pf10.3)", 0.125, "     0.012"},
};

TEST(Format, RealFields) {
  for (const RealCase& c : kRealCases) {
    EXPECT_EQ(fformat(c.fmt, c.value), std::string(c.expected) + "\n") << c.fmt << " " << c.value;
  }
}

struct IntCase {
  const char* fmt;
  long long value;
  const char* expected;
};

const IntCase kIntCases[] = {
    {"(i4)", 5, "   5"},
    {"(i4)", -1234, "****"},
    {"(i4)", 99999, "****"},
    {"(i1)", -5, "*"},
    {"(i0)", -1234, "-1234"},
    {"(i0)", 0, "0"},
    {"(i3.3)", 5, "005"},
    {"(i3.3)", -5, "***"},
    {"(i6.4)", -5, " -0005"},
    {"(i5.0)", 0, "     "},
    {"(i11)", -2147483648LL, "-2147483648"},
    {"(i20)", 123456789012LL, "        123456789012"},
    {"(g6.1)", -1234, " -1234"},
};

TEST(Format, IntegerFields) {
  for (const IntCase& c : kIntCases) {
    EXPECT_EQ(fformat(c.fmt, c.value), std::string(c.expected) + "\n") << c.fmt << " " << c.value;
  }
}

struct RecordCase {
  const char* fmt;
  FmtItems items;
  const char* expected;  // whole text, line ends included
};

TEST(Format, Records) {
  const std::vector<double> a{1, 2, 3, 4, 5, 6, 7};
  const RecordCase cases[] = {
      {"(a,i7,a,1pe12.4)", FmtItems("Step", 42, " t=", 1.2345e-5), "Step     42 t=  1.2345E-05\n"},
      // Items run out at a data descriptor: the record ends there.
      {"(3(a,i4))", FmtItems("x", 1, "y", 2, "z"), "x   1y   2z\n"},
      {"(a,3(i4,a1),i4,a)", FmtItems("p", 1, ",", 2, ",", 3, ",", 4, "!"), "p   1,   2,   3,   4!\n"},
      // Reversion to the last group, with its repeat count, in a new record.
      {"(a,2(1pe12.4))", FmtItems("rev", a),
       "rev  1.0000E+00  2.0000E+00\n  3.0000E+00  4.0000E+00\n  5.0000E+00  6.0000E+00\n  7.0000E+00\n"},
      // Reversion to the start when the format has no group.
      {"(i4,2f7.4)", FmtItems(1, 1.0, 2.0, 2, 3.0, 4.0, 3), "   1 1.0000 2.0000\n   2 3.0000 4.0000\n   3\n"},
      {"(/,a,3(1pe12.3))", FmtItems("x", 1.0, 2.0, 3.0), "\nx   1.000E+00   2.000E+00   3.000E+00\n"},
      {"(a,2/,a)", FmtItems("one", "three"), "one\n\nthree\n"},
      {"(a,/)", FmtItems("trail"), "trail\n\n"},
      {"(a)", FmtItems(), "\n"},
      {"(5x,a,i1,a,a,$)", FmtItems("L", 3, ":", "x"), "     L3:x"},
      {"(a,i2,a,f6.3,$)", FmtItems(" k", 3, " a", 0.5), " k 3 a 0.500"},
      {"(a,5x)", FmtItems("xtrail"), "xtrail\n"},  // trailing skip writes nothing
      {"(a,5x,a)", FmtItems("x", "y"), "x     y\n"},
      {"(t5,a,t1,a)", FmtItems("five", "one"), "one five\n"},
      {"(a,tl2,a,tr3,a)", FmtItems("abcd", "XY", "z"), "abXY   z\n"},
      {"(f8.0,': ',2f10.2,2(1pe10.2),2(0pf10.6))", FmtItems(5.0, 1.0, 2.0, 3.0, 4.0, 0.5, 0.25),
       "      5.:       1.00      2.00  3.00E+00  4.00E+00  0.500000  0.250000\n"},
      {"('it''s',a,\"q\"\"q\")", FmtItems("-"), "it's-q\"q\n"},
      {"(a5,a2,a)", FmtItems("ab", "longer", "x"), "   ablox\n"},
      {"(l1,l3,1x,l2)", FmtItems(true, false, true), "T  F  T\n"},
      {"(3a,1pe9.2)", FmtItems("a", "b", "c", 3.5), "abc 3.50E+00\n"},
      {"(a,i4,a,:,i4,a)", FmtItems("colon", 1, "x"), "colon   1x\n"},
      {"(1p,e12.4,e12.4,0p,f8.3)", FmtItems(1.5, 2.5, 3.5), "  1.5000E+00  2.5000E+00   3.500\n"},
      {"(1p2e12.4)", FmtItems(1.5, 2.5), "  1.5000E+00  2.5000E+00\n"},
      {"(a8,i2,a1,a,a1,$)", FmtItems("Phase", 2, ":", "olivine", "."), "   Phase 2:olivine."},
      {"(i10,1000es14.6)", FmtItems(7, 1.0, 2.0), "         7  1.000000E+00  2.000000E+00\n"},
      {" ( A , I3 ) ", FmtItems("up", 7), "up  7\n"},
      {"(f6.2)", FmtItems(3), "  3.00\n"},  // an integer written in a real field
  };
  for (const RecordCase& c : cases) EXPECT_EQ(fformat_items(c.fmt, c.items.items()), c.expected) << c.fmt;
}

TEST(Format, ArraysExpandInStorageOrder) {
  FArray<double, 2> m{Range{0, 1}, Range{1, 2}};
  m(0, 1) = 1;
  m(1, 1) = 2;
  m(0, 2) = 3;
  m(1, 2) = 4;
  EXPECT_EQ(fformat("(2f4.1)", m), " 1.0 2.0\n 3.0 4.0\n");
  EXPECT_EQ(fformat("(a,3i2)", "v", std::vector<int>{1, 2, 3}), "v 1 2 3\n");
}

TEST(Format, WriteLineContinuesAfterDollar) {
  std::ostringstream out;
  fwrite_line(out, "(a,$)", "open ");
  fwrite_line(out, "(a,i3)", "then", 5);
  EXPECT_EQ(out.str(), "open then  5\n");
}

TEST(FreeFormat, GfortranLayout) {
  EXPECT_EQ(free_line("a", "b", 5, "c", 1.5, true, "x"),
            " ab           5 c   1.5000000000000000      T x\n");
  EXPECT_EQ(free_line(0.0, 0.5, 1e16, 1e17, -1e-300),
            "   0.0000000000000000       0.50000000000000000        10000000000000000.     "
            "   1.0000000000000000E+017  -1.0000000000000000E-300\n");
  EXPECT_EQ(free_line(7, 123456789012LL), "           7         123456789012\n");
  EXPECT_EQ(free_line(), "\n");
}

// Free-format lines are read back by value: every real must come back exactly.
TEST(FreeFormat, RealsReadBackExactly) {
  const std::vector<double> values{1.0 / 3.0, -2.5e-7, 6.02214076e23, 0.1, 1e-310, 123456.789, -0.0};
  std::istringstream in(free_line(values));
  for (double v : values) {
    std::string tok;
    ASSERT_TRUE(in >> tok);
    double back = std::strtod(tok.c_str(), nullptr);
    EXPECT_EQ(back, v) << tok;
    EXPECT_EQ(std::signbit(back), std::signbit(v)) << tok;
  }
}

TEST(FormatDeath, BadFormatsAndMismatchesEndTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const RecordCase bad[] = {
      {"a,i4", FmtItems("x", 1), ""},             // no parentheses
      {"(a,i4", FmtItems("x", 1), ""},            // unclosed
      {"(a,q4)", FmtItems("x", 1), ""},           // unknown descriptor
      {"(f10)", FmtItems(1.0), ""},               // no decimals
      {"(i4)", FmtItems(1.5), ""},                // real item, integer field
      {"(a)", FmtItems(3), ""},                   // integer item, text field
      {"('only text')", FmtItems(1), ""},         // items but no data descriptor
      {"(6pe12.4)", FmtItems(1.5), ""},           // scale factor beyond d+1
  };
  for (const RecordCase& c : bad) {
    EXPECT_EXIT(fformat_items(c.fmt, c.items.items()), testing::ExitedWithCode(1), "") << c.fmt;
  }
}

}  // namespace
}  // namespace orv
