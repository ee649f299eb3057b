/*
 * Checks the namelist reader, the lister of groups and the writer, on text held in string streams.
 * The variables of a group are described by a table of name, type, text length, bounds and
 * address, and the reader stores what it finds through those addresses, leaving alone what the
 * text does not mention. Most tests are tables of input text with the expected values or message,
 * each run on a fresh set of variables. Later tests compare the written form character by
 * character, read it back bit for bit, and feed the reader thousands of randomly damaged inputs.
 */
#include "base/namelist.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>

namespace orv {
namespace {

// A small group with one key of each kind.
struct Vars {
  // The start values matter: a test that expects a key to stay untouched compares with them.
  int nx = 0;
  double r = 0;
  bool flag = false;
  std::string name = "keep";
  FArray<double, 1> a{Range{1, 5}};
  FArray<int, 2> m{Range{1, 3}, Range{0, 1}};
  FArray<std::string, 1> names{Range{1, 2}};
  FArray<bool, 1> flags{Range{1, 3}};

  // Negative start values, different for each element of a, show which elements a list skipped.
  Vars() {
    for (int i = 1; i <= 5; ++i) a(i) = -i;
    m.fill(-1);
  }

  // The third entry is the declared length of a text and 0 for other types; an empty bounds list
  // marks a scalar. The addresses point into this object, so it must outlive the table, and each
  // type must match the field it is paired with.
  std::vector<NlVar> vars() {
    return {
        {"nx", NlType::Integer, 0, {}, &nx},
        {"r", NlType::Real, 0, {}, &r},
        {"flag", NlType::Logical, 0, {}, &flag},
        {"name", NlType::Text, 8, {}, &name},
        {"a", NlType::Real, 0, {Range{1, 5}}, a.data()},
        {"m", NlType::Integer, 0, {Range{1, 3}, Range{0, 1}}, m.data()},
        {"names", NlType::Text, 4, {Range{1, 2}}, names.data()},
        {"flags", NlType::Logical, 0, {Range{1, 3}}, flags.data()},
    };
  }
};

NlResult read_text(const std::string& text, Vars& v, const std::string& group = "grp") {
  std::istringstream in(text);
  return namelist_read(in, group, v.vars());
}

std::vector<double> avals(const Vars& v) { return {v.a(1), v.a(2), v.a(3), v.a(4), v.a(5)}; }
// Lists the elements in storage order, first index fastest, which is the order in which a value
// list fills the array.
std::vector<int> mvals(const Vars& v) { return {v.m(1, 0), v.m(2, 0), v.m(3, 0), v.m(1, 1), v.m(2, 1), v.m(3, 1)}; }

// The check states its own expectations, so one case can look at several keys, including those
// that must keep their start value.
struct OkCase {
  const char* text;
  std::function<void(const Vars&)> check;
};

TEST(Namelist, ReadsValidInput) {
  // An empty place between commas is a null value that keeps the old element: "a=1,,3 , ,5" leaves
  // a(2) = -2 and a(4) = -4. A count without a value stands for that many nulls, so in "a=, 2*, 9"
  // the 9 lands in a(4). A single index is a starting point, and m(2,0)=5,6 runs on into m(3,0). A
  // section is filled first index fastest: m(2:3,0:1)=1 2 3 4 sets (2,0), (3,0), (2,1), (3,1).
  const OkCase cases[] = {
      {"&grp nx=3 r=2.5 flag=.true. name='abc' /",
       [](const Vars& v) {
         EXPECT_EQ(v.nx, 3);
         EXPECT_EQ(v.r, 2.5);
         EXPECT_TRUE(v.flag);
         EXPECT_EQ(v.name, "abc");
       }},
      // exponent letters, signs, integer and point-only forms for reals
      {"&grp r=1.5d3 /", [](const Vars& v) { EXPECT_EQ(v.r, 1500.0); }},
      {"&grp r=-2D-2 /", [](const Vars& v) { EXPECT_EQ(v.r, -0.02); }},
      {"&grp r=+1E2 /", [](const Vars& v) { EXPECT_EQ(v.r, 100.0); }},
      {"&grp r=7 /", [](const Vars& v) { EXPECT_EQ(v.r, 7.0); }},
      {"&grp r=.5e0 nx=-12 /", [](const Vars& v) {
         EXPECT_EQ(v.r, 0.5);
         EXPECT_EQ(v.nx, -12);
       }},
      // comments, line ends and commas as separators, names in any case
      {"text before\n&GrP ! comment with nx=9\n  NX = 4, ! more\n r=1\n/ after",
       [](const Vars& v) {
         // The nx=9 stands in a comment and must not count, and NX has to match nx.
         EXPECT_EQ(v.nx, 4);
         EXPECT_EQ(v.r, 1.0);
       }},
      // other groups and other text are passed over; the first occurrence counts
      {"&other nx=99 name='a/b' /\n&grpx nx=98 /\n&grp nx=5 /\n&grp nx=6 /",
       [](const Vars& v) { EXPECT_EQ(v.nx, 5); }},
      // a group without its "/" does not hide the next group
      {"&other nx=1\n&grp nx=7 /", [](const Vars& v) { EXPECT_EQ(v.nx, 7); }},
      // arrays: shorter list, index, section, repeat counts, null values
      {"&grp a=1,2 /", [](const Vars& v) { EXPECT_EQ(avals(v), (std::vector<double>{1, 2, -3, -4, -5})); }},
      {"&grp a(3)=7 8 /", [](const Vars& v) { EXPECT_EQ(avals(v), (std::vector<double>{-1, -2, 7, 8, -5})); }},
      {"&grp a(2:4)=3*0.5 /",
       [](const Vars& v) { EXPECT_EQ(avals(v), (std::vector<double>{-1, 0.5, 0.5, 0.5, -5})); }},
      {"&grp a=1,,3 , ,5 /", [](const Vars& v) { EXPECT_EQ(avals(v), (std::vector<double>{1, -2, 3, -4, 5})); }},
      {"&grp a=, 2*, 9 /", [](const Vars& v) { EXPECT_EQ(avals(v), (std::vector<double>{-1, -2, -3, 9, -5})); }},
      {"&grp a = 1,\n 2\n  3 nx=2 /",
       [](const Vars& v) {
         // Line ends separate values as blanks do; the list stops at nx because an equals sign
         // follows it, and two elements keep their start values.
         EXPECT_EQ(avals(v), (std::vector<double>{1, 2, 3, -4, -5}));
         EXPECT_EQ(v.nx, 2);
       }},
      {"&grp m=1,2,3,4 /", [](const Vars& v) { EXPECT_EQ(mvals(v), (std::vector<int>{1, 2, 3, 4, -1, -1})); }},
      {"&grp m(2,0)=5,6 /", [](const Vars& v) { EXPECT_EQ(mvals(v), (std::vector<int>{-1, 5, 6, -1, -1, -1})); }},
      {"&grp m(:,1)=2*7 /", [](const Vars& v) { EXPECT_EQ(mvals(v), (std::vector<int>{-1, -1, -1, 7, 7, -1})); }},
      {"&grp M( 2:3 , 0:1 )=1 2 3 4 /",
       [](const Vars& v) { EXPECT_EQ(mvals(v), (std::vector<int>{-1, 1, 2, -1, 3, 4})); }},
      {"&grp m(2,:)=8 /", [](const Vars& v) { EXPECT_EQ(mvals(v), (std::vector<int>{-1, 8, -1, -1, -1, -1})); }},
      // texts: padding dropped, cut to the declared length, doubled quotes
      {"&grp name='abcdefghij' /", [](const Vars& v) { EXPECT_EQ(v.name, "abcdefgh"); }},
      {"&grp name=\"it\"\"s  \" /", [](const Vars& v) { EXPECT_EQ(v.name, "it\"s"); }},
      {"&grp name='a''b', names=2*'x y' /",
       [](const Vars& v) {
         EXPECT_EQ(v.name, "a'b");
         EXPECT_EQ(v.names(1), "x y");
         EXPECT_EQ(v.names(2), "x y");
       }},
      {"&grp names(2)='longer' /",
       [](const Vars& v) {
         // The index sends the text to the second element, which is cut to its declared length of
         // 4.
         EXPECT_EQ(v.names(1), "");
         EXPECT_EQ(v.names(2), "long");
       }},
      {"&grp name='' /", [](const Vars& v) { EXPECT_EQ(v.name, ""); }},
      // a CRLF file
      {"&grp\r\n nx=8\r\n/\r\n", [](const Vars& v) { EXPECT_EQ(v.nx, 8); }},
  };
  for (const OkCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A new object per case keeps values set by one text from satisfying the check of the next.
    Vars v;
    const NlResult res = read_text(c.text, v);
    // A failed read ends the whole test here, since the check would then judge variables that were
    // never properly set.
    ASSERT_EQ(res.status, NlStatus::Ok) << res.message;
    c.check(v);
  }
}

TEST(Namelist, LogicalForms) {
  const std::pair<const char*, bool> cases[] = {
      {"T", true},     {"F", false},       {"t", true},      {"f", false},     {".t.", true},
      {".F.", false},  {".TRUE.", true},   {".false.", false}, {"true", true}, {".True.", true},
  };
  for (const auto& [text, want] : cases) {
    Vars v;
    // Starting from the opposite value makes a read that stores nothing fail.
    v.flag = !want;
    // Each form is tried as a scalar, as a list element and behind a repeat count; T gives "&grp
    // flag=T flags=T,2*T /".
    const NlResult res = read_text(std::string("&grp flag=") + text + " flags=" + text + ",2*" + text + " /", v);
    ASSERT_EQ(res.status, NlStatus::Ok) << text << ": " << res.message;
    EXPECT_EQ(v.flag, want) << text;
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(v.flags(i), want) << text;
  }
  // A logical key whose name looks like a value: "t=" is a key, "t" a value.
  bool t = false, u = false;
  // In "u=t t=T" the first t is followed by a blank and another word, so it is the value of u; the
  // second is followed by = and is the key. Both variables start false, so mixing them up shows.
  std::vector<NlVar> vars{{"t", NlType::Logical, 0, {}, &t}, {"u", NlType::Logical, 0, {}, &u}};
  std::istringstream in("&g u=t t=T /");
  ASSERT_EQ(namelist_read(in, "g", vars).status, NlStatus::Ok);
  EXPECT_TRUE(t);
  EXPECT_TRUE(u);
}

TEST(Namelist, NotFound) {
  // An empty file, another group, a group inside a comment and a group whose name merely begins
  // with grp all count as absent, which is a status of its own and not an error.
  for (const char* text : {"", "&other nx=1 /\n", "nothing here\n! &grp nx=1 /\n", "&grpx nx=1 /"}) {
    Vars v;
    const NlResult res = read_text(text, v);
    EXPECT_EQ(res.status, NlStatus::NotFound) << text;
    EXPECT_EQ(v.nx, 0);
  }
}

TEST(Namelist, Errors) {
  const std::pair<const char*, const char*> cases[] = {
      {"&grp\n nxtott=3 /", "ERROR reading namelist grp, line 2: unknown key nxtott"},
      {"&grp nx=abc /", "ERROR reading namelist grp, line 1: bad value abc for key nx: integer expected"},
      {"&grp nx=1.5 /", "line 1: bad value 1.5 for key nx: integer expected"},
      {"&grp nx=99999999999 /", "bad value 99999999999 for key nx: integer expected"},
      {"&grp\n\n r=1.5x /", "line 3: bad value 1.5x for key r: real expected"},
      {"&grp r=1e999 /", "value 1e999 for key r is outside the range of a 64-bit real"},
      {"&grp r=1e-400 /", "value 1e-400 for key r is outside the range of a 64-bit real"},
      {"&grp nx=2 r /", "line 1: expected = after key r"},
      {"&grp nx=2\n n x=3 /", "line 2: expected a key, found n"},
      {"&grp flag=t, yes /", "expected a key, found yes"},
      {"&grp r='1' /", "bad value '1' for key r: real expected"},
      {"&grp flag=yes /", "bad value yes for key flag: logical expected"},
      {"&grp name=abc /", "bad value abc for key name: text in quotes expected"},
      {"&grp a(6)=1 /", "line 1: index 6 outside the bounds 1:5 of key a"},
      {"&grp a(0:2)=1 /", "index 0 outside the bounds 1:5 of key a"},
      {"&grp m(1,2)=1 /", "index 2 in dimension 2 outside the bounds 0:1 of key m"},
      {"&grp a=1,2,3,4,5,6 /", "too many values for key a"},
      {"&grp a(2:3)=1,2,3 /", "too many values for key a"},
      {"&grp a(4)=3*1 /", "too many values for key a"},
      {"&grp nx=1 2 /", "too many values for key nx"},
      {"&grp nx(1)=1 /", "key nx is not an array"},
      {"&grp m(1)=1 /", "key m takes 2 indices, found 1"},
      {"&grp a(x)=1 /", "bad index list for key a"},
      {"&grp a(1=1 /", "bad index list for key a"},
      {"&grp nx 3 /", "line 1: expected a key, found nx"},
      {"&grp a(1) 3 /", "expected a key, found a(1)"},
      {"&grp 3 /", "expected a key, found 3"},
      {"&grp nx=0*1 /", "bad repeat count 0* for key nx"},
      {"&grp name='abc /\n", "line 1: unterminated text for key name"},
      {"&grp name='abc'x /", "bad value 'abcx' for key name"},
      {"&grp nx=1\n &other /", "line 2: unexpected & before the closing /"},
      {"&grp nx=1\n r=2\n", "ERROR reading namelist grp, line 2: end of file before the closing / (last key r)"},
      {"&grp", "line 1: end of file before the closing /"},
  };
  for (const auto& [text, want] : cases) {
    Vars v;
    const NlResult res = read_text(text, v);
    EXPECT_EQ(res.status, NlStatus::Error) << text;
    EXPECT_NE(res.message.find(want), std::string::npos) << text << "\n  got: " << res.message;
  }
}

// Faults of the file as text end the read at the line that holds them,
// whether inside the group, before it, or while the groups are listed.
TEST(Namelist, FileFaults) {
  using namespace std::string_literals;
  // One character over the limit and exactly at the limit, to pin down on which side the boundary
  // falls.
  const std::string long_line(nl_max_line_length + 1, 'x');
  const std::string fitting_line(nl_max_line_length, 'x');
  // The s suffix keeps the characters after \0; a plain literal turned into a string would stop at
  // the NUL byte and lose the fault.
  const std::pair<std::string, std::string> cases[] = {
      {"&grp nx=1\n\n r=1 \0/\n"s, "line 3: a NUL byte"},
      {"\0\n&grp nx=1 /\n"s, "line 1: a NUL byte"},
      {"&grp nx=1\n!" + long_line + "\n/\n", "line 2: line longer than 1048576 characters"},
      {"!" + long_line, "line 1: line longer than 1048576 characters"},
  };
  for (const auto& [text, want] : cases) {
    Vars v;
    const NlResult res = read_text(text, v);
    EXPECT_EQ(res.status, NlStatus::Error) << want;
    EXPECT_NE(res.message.find("ERROR reading namelist grp, " + want), std::string::npos) << res.message;
    // The first stream has been read from, so the lister gets a new one over the same text.
    std::istringstream in(text);
    std::vector<NlGroupRef> groups;
    const NlResult listed = namelist_groups(in, groups);
    EXPECT_EQ(listed.status, NlStatus::Error) << want;
    // A return of 0 from rfind started at position 0 means the message begins with this text. The
    // lister looks for no particular group, so its message goes straight to the line number.
    EXPECT_EQ(listed.message.rfind("ERROR reading " + want, 0), 0u) << listed.message;
  }
  Vars v;
  // The exclamation mark replaces one x, which makes the comment line exactly as long as allowed.
  EXPECT_EQ(read_text("&grp nx=1 /\n!" + fitting_line.substr(1) + "\n", v).status, NlStatus::Ok);
}

TEST(Namelist, ListsGroupsWithTheirLines) {
  // The &no in a comment and the &b inside quotes are not groups. Names come back in lower case, a
  // repeated group is listed each time, and &c counts although the text ends before its slash.
  std::istringstream in("! &no\n&a x='&b' /\n &B\n y=1\n/\n&a /\n&c");
  std::vector<NlGroupRef> groups;
  EXPECT_EQ(namelist_groups(in, groups).status, NlStatus::Ok);
  ASSERT_EQ(groups.size(), 4u);
  const std::pair<const char*, long> want[] = {{"a", 2}, {"b", 3}, {"a", 6}, {"c", 7}};
  for (std::size_t k = 0; k < groups.size(); ++k) {
    EXPECT_EQ(groups[k].name, want[k].first);
    EXPECT_EQ(groups[k].line, want[k].second);
  }
}

TEST(Namelist, StreamStandsAfterTheGroup) {
  // Successive calls walk through groups of the same name; the rest of the first line after the
  // slash is passed over, and the third call finds nothing left.
  std::istringstream in("&grp nx=1 / rest\n&grp nx=2 /\n");
  Vars v;
  ASSERT_EQ(namelist_read(in, "grp", v.vars()).status, NlStatus::Ok);
  EXPECT_EQ(v.nx, 1);
  ASSERT_EQ(namelist_read(in, "grp", v.vars()).status, NlStatus::Ok);
  EXPECT_EQ(v.nx, 2);
  EXPECT_EQ(namelist_read(in, "grp", v.vars()).status, NlStatus::NotFound);
}

TEST(Namelist, WriterForm) {
  Vars v;
  v.nx = -3;
  v.r = 2.5;
  v.flag = true;
  // Four characters, padded to the declared 8. The inner quote is doubled in the output, but the
  // doubling does not use up any of the length, so four blanks follow.
  v.name = "ab\"c";
  v.a(1) = v.a(2) = v.a(3) = 1.0;
  v.a(4) = v.a(5) = 100.0;
  v.m.fill(0);
  // The last of the six elements in storage order, so the list becomes 5*0,4.
  v.m(3, 1) = 4;
  v.names(1) = "x";
  v.names(2) = "";
  v.flags(2) = true;
  std::ostringstream out;
  namelist_write(out, "grp", v.vars());
  EXPECT_EQ(out.str(),
            "&GRP\n"
            " NX=-3,\n"
            " R=2.5,\n"
            " FLAG=T,\n"
            " NAME=\"ab\"\"c    \",\n"
            " A=3*1.0,2*100.0,\n"
            " M=5*0,4,\n"
            " NAMES=\"x   \",\"    \",\n"
            " FLAGS=F,T,F,\n"
            " /\n");
}

TEST(Namelist, RoundTrip) {
  const double unset = 1.3407807929942596e+154;
  // These cover a negative zero, fractions without an exact binary form, the smallest positive
  // double 4.9e-324 and large whole numbers, each of which must survive as text.
  const double reals[] = {unset, -0.0, 0.1, 1.0 / 3.0, -2.5e-300, 4.9e-324, 1e22, 123456789.0, -7.0};
  FArray<double, 1> longer{Range{-2, 40}};
  // Elements 31 to 40 are equal and should be written as one repeat count of 10; the 33 before
  // them all differ and force the list over several lines. The divisor starts at 1.5 and is never
  // zero.
  for (int i = -2; i <= 40; ++i) longer(i) = (i > 30) ? unset : 1.0 / (i + 3.5);
  FArray<std::string, 1> texts{Range{1, 5}};
  texts(1) = texts(2) = texts(3) = "same";
  // Both kinds of quote, an exclamation mark and a slash would end the text, open a comment or
  // close the group if the quoting failed; texts(5) stays empty.
  texts(4) = "'q\" !/";

  for (double x : reals) {
    Vars v;
    v.r = x;
    // The smallest int, written as a difference because 2147483648 alone does not fit an int.
    v.nx = -2147483647 - 1;
    v.flag = true;
    v.name = "a b";
    // The sign flips after three elements. With x = -0.0 the two halves compare equal although
    // their bits differ, so joining them under one repeat count would lose a sign, and the check
    // below would see it.
    for (int i = 1; i <= 5; ++i) v.a(i) = (i < 4) ? x : -x;
    for (int k = 0; k < 6; ++k) v.m.flat(k) = k / 2;
    v.names(1) = "w";
    v.flags(3) = true;
    // The table holds addresses, so longer and texts, which live outside the loop, can be added to
    // it and written with each value of x.
    std::vector<NlVar> vars = v.vars();
    vars.push_back({"longer", NlType::Real, 0, {Range{-2, 40}}, longer.data()});
    vars.push_back({"texts", NlType::Text, 20, {Range{1, 5}}, texts.data()});

    std::ostringstream out;
    namelist_write(out, "round", vars);
    const std::string text = out.str();

    // Lines stay short; the long list goes on on lines that begin with a blank.
    std::istringstream lines(text);
    std::string line;
    int continuation = 0;
    while (std::getline(lines, line)) {
      EXPECT_LE(line.size(), 80u) << line;
      if (line[0] != '&') {
        EXPECT_EQ(line[0], ' ') << line;
      }
      if (line.find('=') == std::string::npos && line != " /") ++continuation;
    }
    EXPECT_GE(continuation, 2) << text;
    EXPECT_NE(text.find(" LONGER="), std::string::npos);
    // The ten equal elements at the end of longer, gathered under one count.
    EXPECT_NE(text.find("10*1.3407807929942596e+154,"), std::string::npos) << text;
    EXPECT_NE(text.find("3*\"same                \","), std::string::npos) << text;

    Vars w;
    // Separate arrays receive the second reading, so a value that was not read back cannot pass by
    // still being there from the writing.
    FArray<double, 1> longer2{Range{-2, 40}};
    FArray<std::string, 1> texts2{Range{1, 5}};
    std::vector<NlVar> vars2 = w.vars();
    vars2.push_back({"longer", NlType::Real, 0, {Range{-2, 40}}, longer2.data()});
    vars2.push_back({"texts", NlType::Text, 20, {Range{1, 5}}, texts2.data()});
    std::istringstream in(text);
    const NlResult res = namelist_read(in, "round", vars2);
    ASSERT_EQ(res.status, NlStatus::Ok) << res.message << "\n" << text;

    // Compares the bytes, because == would take -0.0 for 0.0.
    auto same = [](double p, double q) { return std::memcmp(&p, &q, sizeof p) == 0; };
    EXPECT_TRUE(same(w.r, x)) << text;
    EXPECT_EQ(w.nx, v.nx);
    EXPECT_EQ(w.flag, v.flag);
    EXPECT_EQ(w.name, v.name);
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(same(w.a(i), v.a(i))) << i;
    EXPECT_EQ(mvals(w), mvals(v));
    EXPECT_EQ(w.names(1), "w");
    // An empty text is written as blanks and must come back empty, with the padding dropped.
    EXPECT_EQ(w.names(2), "");
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(w.flags(i), v.flags(i));
    for (int i = -2; i <= 40; ++i) EXPECT_TRUE(same(longer2(i), longer(i))) << i;
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(texts2(i), texts(i));
  }
}

// Malformed input of every kind must give a status, never a crash or an
// access outside the arrays (the test build checks every index).
TEST(Namelist, SurvivesMangledInput) {
  const std::string base =
      "junk &x a=1 /\n&grp nx=3, r=1.5d0 flag=.t. name='ab''c'\n a(2:4)=3*2.5 m(:,1)=1,,2 "
      "names(2)=\"q\" ! note\n flags=2*T /\n";
  const std::string alphabet = "&/=(),:*'\"! \n.-+0123456789eEdDtTfFaxmn_";
  // The fixed seed gives the same sequence on every run, so a failing trial can be repeated.
  std::mt19937 rng(12345);
  int ok = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    std::string s = base;
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      // The position may be one past the end, which is valid for an insertion; erasing and
      // overwriting test for it first.
      const std::size_t pos = rng() % (s.size() + 1);
      // About one edit in eight uses an arbitrary byte, NUL included; the others draw from
      // characters that carry meaning in a namelist, which reach deeper into the reader than noise
      // would.
      const char c = (rng() % 8 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0: s.insert(pos, 1, c); break;
        case 1: if (pos < s.size()) s.erase(pos, 1); break;
        default: if (pos < s.size()) s[pos] = c; break;
      }
    }
    Vars v;
    const NlResult res = read_text(s, v);
    if (res.status == NlStatus::Ok) ++ok;
    // NotFound is accepted without a check, since an edit may destroy the group name itself.
    if (res.status == NlStatus::Error) {
      EXPECT_EQ(res.message.rfind("ERROR reading namelist grp, line ", 0), 0u);
    }
  }
  // Some damaged texts must still read well, or the trials would be exercising little beyond early
  // refusals.
  EXPECT_GT(ok, 0);
}

}  // namespace
}  // namespace orv
