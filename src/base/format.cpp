/*
 * Turns integers, reals, logicals and text into output lines, either under a Fortran-style format
 * string or in free form. A Parser turns the format into a tree of Nodes, which is cached by its
 * text. A Writer then walks that tree, takes the items in order and builds one record at a time.
 * The number helpers make the single fields and give asterisks when a number does not fit its
 * positive width. A malformed format, or an item of the wrong kind for its descriptor, ends the
 * run.
 */
#include "base/format.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/fatal.hpp"

namespace orv {
namespace {

// ---------------------------------------------------------------------------
// Number fields

std::string stars(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 1), '*'); }

std::string right(const std::string& s, int w) {
  // Text that is already w wide or wider comes back whole. A caller that needs an upper limit goes
  // through fit or cuts the text first.
  if (w <= 0 || static_cast<int>(s.size()) >= w) return s;
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Fits `s` right-aligned into `w` columns (w = 0: as it stands), or asterisks.
std::string fit(const std::string& s, int w) {
  if (w > 0 && static_cast<int>(s.size()) > w) return stars(w);
  return right(s, w);
}

// Decimal text of a >= 0 with `prec` digits after the point (fixed) or after
// the first digit (scientific), correctly rounded.
std::string to_text(double a, bool scientific, int prec) {
  // The 400 extra characters leave room for the 309 integer digits of the largest double in fixed
  // form, beside the point and the decimals.
  std::string buf(static_cast<std::size_t>(prec) + 400, '\0');
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), a,
                           scientific ? std::chars_format::scientific : std::chars_format::fixed, prec);
  buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
  return buf;
}

// Significant digits (without the point) and decimal exponent X of a > 0
// rounded to `sig` significant digits: a ~ d1.d2d3... * 10^X.
void sig_digits(double a, int sig, std::string& digits, int& x) {
  // With sig = 3, 1234.5 becomes "1.23e+03", which gives the digits "123" and x = 3. The exponent
  // is that of the rounded value, so 9.996 gives "100" and x = 1.
  std::string s = to_text(a, true, sig - 1);
  std::size_t epos = s.find('e');
  digits.clear();
  for (std::size_t k = 0; k < epos; ++k)
    if (s[k] != '.') digits += s[k];
  x = std::stoi(s.substr(epos + 1));
}

std::string nonfinite(double x, int w) {
  std::string s;
  if (std::isnan(x)) {
    s = "NaN";
  } else if (std::signbit(x)) {
    // The long spelling needs its full length as width, so width 0 gets the short one.
    s = w >= 9 ? "-Infinity" : "-Inf";
  } else {
    s = w >= 8 ? "Infinity" : "Inf";
  }
  return fit(s, w);
}

std::string int_field(long long v, int w, int m) {
  // Negating in unsigned arithmetic keeps the most negative value from overflowing.
  unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits = std::to_string(mag);
  if (m >= 0) {
    // m is the minimum number of digits: 7 with m = 3 gives 007. With m = 0 a zero has no digits
    // at all and leaves a blank field, which is a single blank in width 0.
    if (m == 0 && mag == 0) digits.clear();
    if (static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  }
  if (v < 0) digits.insert(0, 1, '-');
  if (w == 0 && digits.empty()) return " ";
  return fit(digits, w);
}

// Fixed form: sign, integer digits, point, d decimals of x * 10^k.
std::string f_field(double x, int w, int d, int k) {
  if (!std::isfinite(x)) return nonfinite(x, w);
  bool neg = std::signbit(x);
  double a = std::fabs(x);
  std::string ip, fp;
  if (d + k >= 0) {
    // The digits are taken from the unscaled value and the point is then moved by k places, so the
    // value is rounded once. For x = 0.5, d = 1, k = 2 the text "0.500" gives the digits 0500 and
    // p = 3, hence 050 and 0, printed as 50.0.
    std::string s = to_text(a, false, d + k);
    std::size_t dot = s.find('.');
    std::string all = dot == std::string::npos ? s : s.substr(0, dot) + s.substr(dot + 1);
    long p = static_cast<long>(dot == std::string::npos ? s.size() : dot) + k;
    // A negative k can move the point past the first digit. For x = 5, d = 3, k = -2 the digits
    // are 50 and p = -1, so one zero goes in front and the result is 0.050.
    if (p < 0) {
      all.insert(0, static_cast<std::size_t>(-p), '0');
      p = 0;
    }
    ip = all.substr(0, static_cast<std::size_t>(p));
    fp = all.substr(static_cast<std::size_t>(p));
  } else {
    // A negative number of decimals cannot be asked for, so the value itself is scaled first: 1234
    // with d = 1 and k = -3 becomes 1.234 and prints as 1.2.
    std::string s = to_text(a * std::pow(10.0, k), false, d);
    std::size_t dot = s.find('.');
    ip = dot == std::string::npos ? s : s.substr(0, dot);
    fp = dot == std::string::npos ? "" : s.substr(dot + 1);
  }
  // Leading zeros go, including the single one before the point, so that an empty ip marks a value
  // without integer digits.
  std::size_t nz = ip.find_first_not_of('0');
  ip = nz == std::string::npos ? "" : ip.substr(nz);
  std::string sign = neg ? "-" : "";
  std::string body = ip + "." + fp;
  if (ip.empty()) {
    // The zero before the point is optional: written when the field has room
    // (not in a minimal-width field) or when no digit would be left.
    std::string with0 = sign + "0" + body;
    // 0.25 with two decimals prints as 0.25 in four columns, but as .25 in three columns or in
    // width 0.
    if (fp.empty() || (w > 0 && static_cast<int>(with0.size()) <= w)) return fit(with0, w);
  }
  return fit(sign + body, w);
}

enum class EStyle { E, ES, EN };

// Exponent part for exponent value ex: letter, sign and two digits (or, past
// 99 without an explicit width, sign and three digits); with width e the
// letter, the sign and e digits. Empty when it does not fit.
std::string exponent_part(int ex, int e, char letter) {
  int mag = ex < 0 ? -ex : ex;
  std::string digits = std::to_string(mag);
  char sign = ex < 0 ? '-' : '+';
  if (e > 0) {
    if (static_cast<int>(digits.size()) > e) return "";
    digits.insert(0, static_cast<std::size_t>(e) - digits.size(), '0');
    return std::string(1, letter) + sign + digits;
  }
  if (mag <= 99) {
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return std::string(1, letter) + sign + digits;
  }
  if (mag <= 999) return std::string(1, sign) + digits;
  return "";
}

// Exponent forms. E and D: with scale factor k <= 0 "0." then -k zeros and
// d+k digits, with k > 0 k digits, point, d-k+1 digits. ES: one digit, point,
// d digits. EN: exponent a multiple of three, 1 to 3 digits before the point.
std::string e_field(double x, int w, int d, int e, int k, char letter, EStyle style) {
  if (!std::isfinite(x)) return nonfinite(x, w);
  bool neg = std::signbit(x);
  double a = std::fabs(x);
  // `before` counts the digits ahead of the point and `sig` all the digits of the mantissa.
  int before = 1;
  int sig = d + 1;
  if (style == EStyle::E) {
    if (k > 0) {
      before = k;
      sig = d + 1;
    } else {
      before = 0;
      sig = d + k;
    }
  }
  std::string digits;
  int ex = 0;
  // sig_digits needs a value above zero, so the digits of zero are set here and its exponent stays
  // 0.
  if (a == 0.0) {
    if (style == EStyle::EN) sig = d + 1;
    digits.assign(static_cast<std::size_t>(sig), '0');
  } else if (style == EStyle::EN) {
    int x0;
    sig_digits(a, 17, digits, x0);
    // The % operator keeps the sign of x0, hence the added 3. For 0.0123, x0 = -2 gives two digits
    // before the point and the exponent -3: 12.3E-03.
    before = ((x0 % 3) + 3) % 3 + 1;
    int x1;
    sig_digits(a, before + d, digits, x1);
    // 999.96 with d = 1 starts with three digits before the point, but four significant digits
    // round it to 1000. One digit then stands before the point and the digits shrink to "10",
    // which gives 1.0E+03.
    if (x1 != x0) {
      // Rounded up to the next power of ten: 1 followed by zeros.
      x0 = x1;
      before = ((x0 % 3) + 3) % 3 + 1;
      digits = "1" + std::string(static_cast<std::size_t>(before + d - 1), '0');
    }
    ex = x0 - (before - 1);
  } else {
    int xx;
    sig_digits(a, sig, digits, xx);
    // xx belongs to the form with one digit before the point, so the E form corrects it for where
    // its point stands. 1234 with d = 4 has xx = 3: k = 0 gives 0.1234E+04 and k = 1 gives
    // 1.2340E+03.
    ex = style == EStyle::ES ? xx : xx + 1 - k;
  }
  std::string mant;
  if (before == 0) {
    mant = "0." + std::string(static_cast<std::size_t>(-k), '0') + digits;
  } else {
    mant = digits.substr(0, static_cast<std::size_t>(before)) + "." + digits.substr(static_cast<std::size_t>(before));
  }
  std::string expo = exponent_part(ex, e, letter);
  if (expo.empty()) return stars(w);
  std::string sign = neg ? "-" : "";
  std::string s = sign + mant + expo;
  // The zero before the point is given up when the field is one column short: 0.1234E+04 becomes
  // .1234E+04 in nine columns.
  if (before == 0 && w > 0 && static_cast<int>(s.size()) > w) s = sign + mant.substr(1) + expo;
  return fit(s, w);
}

// G editing of a real: the fixed form in w-n columns followed by n blanks
// when the value rounded to d digits lies in [0.1, 10^d), else the E form.
std::string g_field(double x, int w, int d, int e, int k) {
  if (!std::isfinite(x)) return nonfinite(x, w);
  // n is the width of the exponent part that the E form would have, so fixed and exponent values
  // line up in one column of output.
  int n = e > 0 ? e + 2 : 4;
  double a = std::fabs(x);
  if (d > 0) {
    int dec = -1;
    if (a == 0.0) {
      dec = d - 1;
    } else {
      std::string digits;
      int xx;
      sig_digits(a, d, digits, xx);
      // The rounded value decides, not the value itself. With d = 3, 0.9999 rounds to 1.00, so xx
      // = 0 and dec = 2; with d = 4, 12.34 has xx = 1 and also gets two decimals.
      if (xx >= -1 && xx <= d - 1) dec = d - (xx + 1);
    }
    if (dec >= 0) {
      // The scale factor is passed as 0 because it acts on the E form alone here.
      std::string f = f_field(x, w > n ? w - n : 0, dec, 0);
      // An overflow fills the whole field with asterisks instead of w-n of them and n blanks.
      if (f[0] == '*') return stars(w);
      return f + std::string(static_cast<std::size_t>(n), ' ');
    }
  }
  return e_field(x, w, d, e, k, 'E', EStyle::E);
}

// ---------------------------------------------------------------------------
// Format parsing

enum class Op { Data, Literal, Slash, Dollar, Colon, X, T, TL, TR, Scale, Group };
enum class DK { A, I, F, E, ES, EN, D, G, L };

struct Node {
  Op op = Op::Data;
  int count = 1;  // repeat count (data, slash, group)
  DK dk = DK::A;
  int w = -1;  // -1: not given
  int d = -1;
  int e = -1;
  int n = 0;         // X/T positions, scale factor
  std::string text;  // literal; for data: the descriptor as written
  std::vector<Node> kids;
};

struct Format {
  std::vector<Node> top;
  std::size_t revert = 0;  // index in `top` where format control resumes
  bool revert_has_data = false;
};

[[noreturn]] void format_error(std::string_view fmt, const std::string& what) {
  ORV_FAIL(local, "ERROR in format \"" + std::string(fmt) + "\": " + what);
}

// Writer::run relies on this to refuse a format that would be repeated forever without taking an
// item. A group repeated zero times holds no data; a data node has a count of at least 1, because
// the parser refuses 0.
bool has_data(const std::vector<Node>& list, std::size_t from = 0) {
  for (std::size_t i = from; i < list.size(); ++i) {
    if (list[i].op == Op::Data) return true;
    if (list[i].op == Op::Group && list[i].count > 0 && has_data(list[i].kids)) return true;
  }
  return false;
}

// Recursive descent over the format text: list collects items up to its ')' and item calls list
// again for a nested group. Blanks are skipped everywhere except inside quoted text, and letters
// match in either case. The position i_ moves through the text once, so a Parser serves a single
// parse.
class Parser {
 public:
  explicit Parser(std::string_view fmt) : f_(fmt) {}

  Format parse() {
    skip();
    if (i_ >= f_.size() || f_[i_] != '(') fail("must begin with '('");
    ++i_;
    Format out;
    out.top = list();
    skip();
    if (i_ != f_.size()) fail("text after the closing ')'");
    // Without a group the whole format is repeated. In (I5,2(F8.3),A) the group has index 1, so
    // control resumes at 2(F8.3), with its repeat count, and goes on to A.
    out.revert = 0;
    for (std::size_t k = 0; k < out.top.size(); ++k)
      if (out.top[k].op == Op::Group) out.revert = k;
    out.revert_has_data = has_data(out.top, out.revert);
    return out;
  }

 private:
  [[noreturn]] void fail(const std::string& what) {
    format_error(f_, what + " (at column " + std::to_string(i_ + 1) + ")");
  }
  void skip() {
    while (i_ < f_.size() && (f_[i_] == ' ' || f_[i_] == '\t')) ++i_;
  }
  char peek() {
    skip();
    return i_ < f_.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(f_[i_]))) : '\0';
  }
  bool digit() { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }
  int number() {
    if (!digit()) fail("number expected");
    long v = 0;
    while (digit()) {
      v = v * 10 + (f_[i_++] - '0');
      // Checked at each digit, so a number that leaves here is at most 1000000000 and fits an int.
      if (v > 1000000000L) fail("number too large");
    }
    return static_cast<int>(v);
  }

  // Items up to and including the closing ')'.
  std::vector<Node> list() {
    std::vector<Node> items;
    for (;;) {
      char c = peek();
      if (c == '\0') fail("missing ')'");
      // Commas are passed over wherever they stand, so (I5F8.3) reads like (I5,F8.3).
      if (c == ',') {
        ++i_;
        continue;
      }
      if (c == ')') {
        ++i_;
        return items;
      }
      items.push_back(item());
    }
  }

  Node item() {
    Node nd;
    char c = peek();
    if (c == '\'' || c == '"') {
      nd.op = Op::Literal;
      ++i_;
      for (;;) {
        if (i_ >= f_.size()) fail("unterminated text");
        if (f_[i_] == c) {
          // A doubled quote stands for one quote character, so 'don''t' gives don't. This loop
          // reads f_ directly because peek would drop blanks and lower the case.
          if (i_ + 1 < f_.size() && f_[i_ + 1] == c) {
            nd.text += c;
            i_ += 2;
            continue;
          }
          ++i_;
          break;
        }
        nd.text += f_[i_++];
      }
      return nd;
    }
    if (c == '/') {
      ++i_;
      nd.op = Op::Slash;
      return nd;
    }
    if (c == '$' || c == '\\') {
      ++i_;
      nd.op = Op::Dollar;
      return nd;
    }
    if (c == ':') {
      ++i_;
      nd.op = Op::Colon;
      return nd;
    }
    bool have_count = false;
    bool negative = false;
    int count = 1;
    // A leading number may be a scale factor, a number of columns or a repeat count, which the
    // character after it decides. A sign is therefore read first and refused later unless P
    // follows.
    if (c == '+' || c == '-') {
      negative = c == '-';
      ++i_;
      if (!digit()) fail("number expected after sign");
    }
    if (digit()) {
      count = number();
      have_count = true;
    }
    c = peek();
    if (c == 'p') {
      if (!have_count) fail("scale factor needs a number");
      ++i_;
      nd.op = Op::Scale;
      nd.n = negative ? -count : count;
      return nd;
    }
    if (negative) fail("sign allowed only before P");
    if (c == 'x') {
      ++i_;
      nd.op = Op::X;
      nd.n = count;
      return nd;
    }
    if (c == '(') {
      ++i_;
      nd.op = Op::Group;
      nd.count = count;
      nd.kids = list();
      return nd;
    }
    if (c == '/') {
      ++i_;
      nd.op = Op::Slash;
      nd.count = count;
      return nd;
    }
    if (c == 't') {
      if (have_count) fail("repeat count before T");
      ++i_;
      nd.op = Op::T;
      char c2 = peek();
      if (c2 == 'l' || c2 == 'r') {
        nd.op = c2 == 'l' ? Op::TL : Op::TR;
        ++i_;
      }
      nd.n = number();
      return nd;
    }
    if (have_count && count == 0) fail("repeat count of zero");
    nd.count = count;
    return data(nd);
  }

  Node data(Node nd) {
    std::size_t start = i_;
    char c = peek();
    nd.op = Op::Data;
    ++i_;
    bool real_like = false;
    switch (c) {
      case 'a': nd.dk = DK::A; break;
      case 'i': nd.dk = DK::I; break;
      case 'l': nd.dk = DK::L; break;
      case 'f': nd.dk = DK::F; real_like = true; break;
      case 'd': nd.dk = DK::D; real_like = true; break;
      case 'g': nd.dk = DK::G; break;
      case 'e': {
        nd.dk = DK::E;
        char c2 = peek();
        if (c2 == 's') {
          nd.dk = DK::ES;
          ++i_;
        } else if (c2 == 'n') {
          nd.dk = DK::EN;
          ++i_;
        }
        real_like = true;
        break;
      }
      default:
        // Steps back so that the column in the message is that of the unknown character.
        --i_;
        fail("unknown edit descriptor");
    }
    if (digit()) nd.w = number();
    if (peek() == '.') {
      ++i_;
      nd.d = number();
    }
    bool exp_form = nd.dk == DK::E || nd.dk == DK::ES || nd.dk == DK::EN || nd.dk == DK::G;
    // An E after the decimals of these descriptors gives the exponent width. After F or D it
    // starts the next item instead, so (F8.3E12.4) holds two descriptors.
    if (exp_form && nd.d >= 0 && peek() == 'e') {
      ++i_;
      nd.e = number();
    }
    nd.text = std::string(f_.substr(start, i_ - start));
    switch (nd.dk) {
      case DK::A: break;
      case DK::I:
        if (nd.w < 0) fail("I needs a width");
        break;
      case DK::L:
        if (nd.w < 0) nd.w = 2;
        break;
      case DK::G:
        if (nd.w < 0) fail("G needs a width");
        break;
      default:
        if (real_like && (nd.w < 0 || nd.d < 0)) fail("descriptor needs width and decimals");
        if (nd.dk != DK::F && nd.w == 0) fail("zero width");
    }
    return nd;
  }

  std::string_view f_;
  std::size_t i_ = 0;
};

// Parsed formats, kept by their text: most formats are literals written again
// and again.
std::shared_ptr<const Format> parsed(std::string_view fmt) {
  static std::mutex mu;
  static std::unordered_map<std::string, std::shared_ptr<const Format>> cache;
  std::string key(fmt);
  {
    std::lock_guard<std::mutex> lock(mu);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
  }
  // Parsing runs outside the lock, so two threads may parse the same text at once. emplace then
  // keeps the entry that came first, and both results are equal.
  auto f = std::make_shared<const Format>(Parser(fmt).parse());
  std::lock_guard<std::mutex> lock(mu);
  // Clearing frees no format that is still being written with, since its caller holds a shared_ptr
  // to it.
  if (cache.size() > 1000) cache.clear();
  cache.emplace(std::move(key), f);
  return f;
}

// ---------------------------------------------------------------------------
// Format control

const char* kind_name(FmtItem::Kind k) {
  switch (k) {
    case FmtItem::Kind::Int: return "integer";
    case FmtItem::Kind::Real: return "real";
    case FmtItem::Kind::Logical: return "logical";
    case FmtItem::Kind::Text: return "text";
  }
  return "?";
}

// Carries the state of one formatting run: the next item, the scale factor, the finished records
// and the one being built. It refers to the format text and the items without copying them, so
// both must outlive it, and run moves the result out, so each run needs a new Writer.
class Writer {
 public:
  Writer(std::string_view fmt, const std::vector<FmtItem>& items) : fmt_(fmt), items_(items) {}

  std::string run(const Format& f) {
    bool go = list(f.top, 0);
    while (go && next_ < items_.size()) {
      if (!f.revert_has_data) format_error(fmt_, "items remain but the format has no edit descriptor for them");
      // Going back into the format starts a new record: (I5) with the items 1 and 2 writes two
      // lines.
      end_record();
      go = list(f.top, f.revert);
    }
    // A $ met at any point drops the newline of the last record only; records ended earlier keep
    // theirs.
    if (!dollar_) end_record();
    else out_ += rec_;
    return std::move(out_);
  }

 private:
  // False once format control has terminated (no items left at a data
  // descriptor or a colon).
  bool list(const std::vector<Node>& nodes, std::size_t from) {
    for (std::size_t k = from; k < nodes.size(); ++k)
      if (!node(nodes[k])) return false;
    return true;
  }

  bool node(const Node& nd) {
    switch (nd.op) {
      case Op::Data:
        for (int r = 0; r < nd.count; ++r) {
          // The test comes before each repetition, so text ahead of the first unfilled descriptor
          // is still written and text after it is not.
          if (next_ >= items_.size()) return false;
          edit(nd, items_[next_]);
          ++next_;
        }
        return true;
      case Op::Group:
        for (int r = 0; r < nd.count; ++r)
          if (!list(nd.kids, 0)) return false;
        return true;
      case Op::Literal: put(nd.text); return true;
      case Op::Slash:
        for (int r = 0; r < nd.count; ++r) end_record();
        return true;
      case Op::Dollar: dollar_ = true; return true;
      // Stops the walk once the items are used up, so (I5,:,',') writes no comma after a single
      // item.
      case Op::Colon: return next_ < items_.size();
      case Op::X:
      // Moving the position writes nothing; put fills the gap when more text follows. A skip at
      // the end of a record therefore leaves no trailing blanks.
      case Op::TR: pos_ += static_cast<std::size_t>(nd.n); return true;
      case Op::TL: pos_ = pos_ > static_cast<std::size_t>(nd.n) ? pos_ - static_cast<std::size_t>(nd.n) : 0; return true;
      // Columns count from 1 in the format and from 0 in pos_, so T10 sets 9.
      case Op::T: pos_ = nd.n > 0 ? static_cast<std::size_t>(nd.n - 1) : 0; return true;
      // Stays in force for the later descriptors, also across records, until another P changes it:
      // in (1PE12.4,F8.3) the F value is written multiplied by ten.
      case Op::Scale: scale_ = nd.n; return true;
    }
    return true;
  }

  [[noreturn]] void mismatch(const Node& nd, const FmtItem& it) {
    format_error(fmt_, "item " + std::to_string(next_ + 1) + " (" + kind_name(it.kind) +
                           ") cannot be written with " + nd.text);
  }

  double real_of(const Node& nd, const FmtItem& it) {
    if (it.kind == FmtItem::Kind::Real) return it.r;
    // An integer item is accepted by the F, E, D, ES and EN descriptors; above 2^53 the conversion
    // may round it.
    if (it.kind == FmtItem::Kind::Int) return static_cast<double>(it.i);
    mismatch(nd, it);
  }

  void edit(const Node& nd, const FmtItem& it) {
    using K = FmtItem::Kind;
    switch (nd.dk) {
      case DK::A:
        if (it.kind != K::Text) mismatch(nd, it);
        // Text is cut to its first w characters or right-aligned: abcdef in A3 gives abc, and ab
        // in A5 gets three blanks in front.
        if (nd.w < 0) put(it.s);
        else if (static_cast<int>(it.s.size()) >= nd.w) put(it.s.substr(0, static_cast<std::size_t>(nd.w)));
        else put(right(it.s, nd.w));
        return;
      case DK::I:
        if (it.kind != K::Int) mismatch(nd, it);
        put(int_field(it.i, nd.w, nd.d));
        return;
      case DK::L:
        if (it.kind != K::Logical) mismatch(nd, it);
        put(right(it.l ? "T" : "F", nd.w));
        return;
      case DK::F:
        put(f_field(real_of(nd, it), nd.w, nd.d, scale_));
        return;
      case DK::E:
      case DK::D:
        // Keeps at least one significant digit when the scale is zero or negative, and enough
        // digits to put before the point when it is positive. E12.4 accepts -3 to 5.
        if (scale_ <= -nd.d || scale_ > nd.d + 1) format_error(fmt_, "scale factor out of range for " + nd.text);
        put(e_field(real_of(nd, it), nd.w, nd.d, nd.e, scale_, nd.dk == DK::D ? 'D' : 'E', EStyle::E));
        return;
      case DK::ES:
        put(e_field(real_of(nd, it), nd.w, nd.d, nd.e, 0, 'E', EStyle::ES));
        return;
      case DK::EN:
        put(e_field(real_of(nd, it), nd.w, nd.d, nd.e, 0, 'E', EStyle::EN));
        return;
      case DK::G:
        switch (it.kind) {
          case K::Int: put(int_field(it.i, nd.w, -1)); return;
          case K::Logical: put(right(it.l ? "T" : "F", nd.w)); return;
          case K::Text:
            if (nd.w == 0 || static_cast<int>(it.s.size()) >= nd.w) put(nd.w == 0 ? it.s : it.s.substr(0, static_cast<std::size_t>(nd.w)));
            else put(right(it.s, nd.w));
            return;
          case K::Real:
            if (nd.d < 0) format_error(fmt_, nd.text + " needs decimals for a real item");
            if (nd.d > 0 && (scale_ <= -nd.d || scale_ > nd.d + 1))
              format_error(fmt_, "scale factor out of range for " + nd.text);
            put(g_field(it.r, nd.w, nd.d, nd.e, scale_));
            return;
        }
        return;
    }
  }

  // Writes `s` at the current position, blank-filling any gap before it.
  void put(const std::string& s) {
    if (pos_ > rec_.size()) rec_.append(pos_ - rec_.size(), ' ');
    // After T or TL the position may lie inside the record, where new text overwrites the old.
    // With abcdef and position 4, XYZ replaces ef and runs on past the end: abcdXYZ.
    rec_.replace(pos_, std::min(s.size(), rec_.size() - pos_), s);
    pos_ += s.size();
  }

  void end_record() {
    out_ += rec_;
    out_ += '\n';
    rec_.clear();
    pos_ = 0;
  }

  std::string_view fmt_;
  const std::vector<FmtItem>& items_;
  std::size_t next_ = 0;
  int scale_ = 0;
  bool dollar_ = false;
  std::string out_;
  std::string rec_;
  // Next column to write, from 0; it may lie beyond the end of rec_ until put fills the gap.
  std::size_t pos_ = 0;
};

// List-directed real: 17 significant digits; fixed form in 20 columns and
// five blanks when the rounded value lies in [0.1, 1e17), else one digit,
// point, 16 digits and a three-digit exponent in 25 columns.
std::string list_real(double x) {
  if (!std::isfinite(x)) return nonfinite(x, 25);
  double a = std::fabs(x);
  int dec = 16;
  if (a != 0.0) {
    std::string digits;
    int xx;
    sig_digits(a, 17, digits, xx);
    if (xx < -1 || xx > 16) return e_field(x, 25, 16, 3, 0, 'E', EStyle::ES);
    // Keeps 17 significant digits in all: 123.5 has xx = 2 and gets 14 decimals. 0.5 has xx = -1
    // and gets 17, which with a sign and the leading zero just fill the 20 columns.
    dec = 16 - xx;
  }
  return f_field(x, 20, dec, 0) + "     ";
}

}  // namespace

std::string fformat_items(std::string_view fmt, const std::vector<FmtItem>& items) {
  // Holding the pointer here keeps the format alive during the run, even if another thread clears
  // the cache.
  std::shared_ptr<const Format> f = parsed(fmt);
  return Writer(fmt, items).run(*f);
}

std::string free_line_items(const std::vector<FmtItem>& items) {
  std::string line;
  bool prev_text = false;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const FmtItem& it = items[k];
    if (it.kind == FmtItem::Kind::Text) {
      // Neighbouring texts join without a blank, so "a" and "b" give " ab"; a blank starts the
      // line and separates text from a preceding value.
      if (k == 0 || !prev_text) line += ' ';
      line += it.s;
      prev_text = true;
      continue;
    }
    line += ' ';
    switch (it.kind) {
      // 11 columns hold any 32-bit integer with its sign, 20 any 64-bit one.
      case FmtItem::Kind::Int: line += int_field(it.i, it.wide ? 20 : 11, -1); break;
      case FmtItem::Kind::Real: line += list_real(it.r); break;
      case FmtItem::Kind::Logical: line += it.l ? 'T' : 'F'; break;
      case FmtItem::Kind::Text: break;
    }
    prev_text = false;
  }
  line += '\n';
  return line;
}

void fwrite_text(std::ostream& out, const std::string& text) { out << text; }

void fprint_text(const std::string& text) { std::cout << text; }

std::string real_text(double v) {
  if (std::isnan(v)) return "NaN";
  char buf[32];
  // Without a precision to_chars writes the shortest text that reads back as the same double, at
  // most 24 characters, so the buffer suffices.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace orv
