// Namelist reader and writer.
//
// The reader pulls the stream line by line. While searching it keeps only the
// current line; inside the group it keeps the group's lines, so that a look
// ahead (is this word a key, i.e. followed by "=" or an index list and "="?)
// can cross line ends and step back again.
#include "base/namelist.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace orv {

namespace {

constexpr int kEof = -1;

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_name_char(int c) { return is_letter(c) || is_digit(c) || c == '_'; }
bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A fault of the file as text (not of the namelist syntax), at a line.
struct FileFault {
  long line;
  std::string what;
};

// Characters of the stream with positions; every line ends in a '\n' (also the
// last one), a trailing '\r' of a CRLF line is dropped.
class Source {
 public:
  struct Pos {
    std::size_t line = 0;
    std::size_t col = 0;
  };

  explicit Source(std::istream& in) : in_(in) {}

  int peek() {
    if (!have_line(pos_.line)) return kEof;
    const std::string& l = lines_[pos_.line];
    return pos_.col < l.size() ? static_cast<unsigned char>(l[pos_.col]) : '\n';
  }

  void advance() {
    if (!have_line(pos_.line)) return;
    if (pos_.col < lines_[pos_.line].size()) {
      ++pos_.col;
    } else {
      ++pos_.line;
      pos_.col = 0;
    }
  }

  // Line number (1-based, counted from where reading began) of the current position.
  long line_number() const { return first_line_no_ + static_cast<long>(pos_.line); }
  // Line number of the last line read so far (for faults at the end of the stream).
  long last_line_number() const { return first_line_no_ + static_cast<long>(lines_.size()) - 1; }

  Pos save() const { return pos_; }
  void restore(Pos p) { pos_ = p; }

  // Drops the lines before the current one (used while searching).
  void forget_before_current() {
    if (pos_.line == 0) return;
    const std::size_t n = std::min(pos_.line, lines_.size());
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(n));
    first_line_no_ += static_cast<long>(n);
    pos_.line -= n;
  }

  void skip_line() {
    if (!have_line(pos_.line)) return;
    ++pos_.line;
    pos_.col = 0;
  }

 private:
  bool have_line(std::size_t i) {
    while (i >= lines_.size()) {
      if (eof_) return false;
      std::string l;
      if (!read_line(l)) {
        eof_ = true;
        return false;
      }
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines_.push_back(std::move(l));
    }
    return true;
  }

  // One line without its '\n'; false at the end of the stream. A line longer
  // than nl_max_line_length or holding a NUL byte is a fault of the file
  // itself (a device or a binary file given as parameter file): reading
  // stops there instead of growing without bound.
  bool read_line(std::string& l) {
    std::streambuf* sb = in_.rdbuf();
    const long line_no = first_line_no_ + static_cast<long>(lines_.size());
    bool any = false;
    for (;;) {
      const int c = sb ? sb->sbumpc() : std::char_traits<char>::eof();
      if (c == std::char_traits<char>::eof()) {
        in_.setstate(std::ios::eofbit);
        return any;
      }
      any = true;
      if (c == '\n') return true;
      if (c == '\0') throw FileFault{line_no, "a NUL byte (not a text file)"};
      if (l.size() >= nl_max_line_length)
        throw FileFault{line_no, "line longer than " + std::to_string(nl_max_line_length) + " characters"};
      l += static_cast<char>(c);
    }
  }

  std::istream& in_;
  std::vector<std::string> lines_;
  long first_line_no_ = 1;
  Pos pos_;
  bool eof_ = false;
};

struct ReadFault {
  long line;
  std::string what;
};

const char* type_word(NlType t) {
  switch (t) {
    case NlType::Integer: return "integer";
    case NlType::Real: return "real";
    case NlType::Logical: return "logical";
    case NlType::Text: return "text in quotes";
  }
  return "value";
}

bool parse_int(std::string_view s, int& out) {
  const char* start = s.data();
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  const std::size_t first = (!s.empty() && s[0] == '-' && s.data() == start) ? 1 : 0;
  if (s.size() <= first) return false;
  for (std::size_t k = first; k < s.size(); ++k)
    if (!is_digit(s[k])) return false;
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

// Reals: [sign] digits [. digits] [exponent], with at least one digit in the
// mantissa; exponent letter e, E, d or D followed by [sign] digits. Also
// Infinity / Inf / NaN in any case, as the writer produces them.
enum class RealParse { Ok, Bad, OutOfRange };

RealParse parse_real(std::string_view s, double& out) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  const std::string w = lower(s);
  if (w == "inf" || w == "infinity") {
    out = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return RealParse::Ok;
  }
  if (w == "nan") {
    out = std::numeric_limits<double>::quiet_NaN();
    return RealParse::Ok;
  }
  std::string digits;  // mantissa digits without the point
  long point_shift = 0;  // digits after the decimal point
  std::size_t k = 0;
  bool point = false;
  for (; k < w.size(); ++k) {
    const char c = w[k];
    if (is_digit(c)) {
      digits += c;
      if (point) ++point_shift;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits.empty()) return RealParse::Bad;
  long exponent = 0;
  if (k < w.size()) {
    if (w[k] != 'e' && w[k] != 'd') return RealParse::Bad;
    ++k;
    bool eneg = false;
    if (k < w.size() && (w[k] == '+' || w[k] == '-')) {
      eneg = w[k] == '-';
      ++k;
    }
    if (k >= w.size()) return RealParse::Bad;
    for (; k < w.size(); ++k) {
      if (!is_digit(w[k])) return RealParse::Bad;
      if (exponent < 100000) exponent = exponent * 10 + (w[k] - '0');
    }
    if (eneg) exponent = -exponent;
  }
  // Plain form "<digits>e<exp>": no decimal point, so no locale is involved.
  std::string norm = digits + "e" + std::to_string(exponent - point_shift);
  double v = 0;
  auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large, or so small that it would read as zero: either way the
    // value written is not the value used.
    return RealParse::OutOfRange;
  } else if (r.ec != std::errc() || r.ptr != norm.data() + norm.size()) {
    return RealParse::Bad;
  }
  out = neg ? -v : v;
  return RealParse::Ok;
}

// Logicals: T, F, .T., .F., TRUE, FALSE, .TRUE., .FALSE. (any case, the dots optional).
bool parse_logical(std::string_view s, bool& out) {
  if (!s.empty() && s.front() == '.') s.remove_prefix(1);
  if (!s.empty() && s.back() == '.') s.remove_suffix(1);
  const std::string w = lower(s);
  if (w == "t" || w == "true") {
    out = true;
    return true;
  }
  if (w == "f" || w == "false") {
    out = false;
    return true;
  }
  return false;
}

std::string cut_text(const std::string& s, int text_len) {
  std::string r = (text_len > 0 && s.size() > static_cast<std::size_t>(text_len)) ? s.substr(0, text_len) : s;
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// One value item of a list: optional repeat count, then a value, or nothing
// (a null value, "r*" without value).
struct Item {
  long line = 0;
  std::size_t repeat = 1;
  bool has_repeat = false;
  bool null = false;
  bool quoted = false;
  std::string text;  // the value as written (without the quotes when quoted)
  std::string shown() const { return quoted ? "'" + text + "'" : text; }
};

// The elements a key assignment may fill, as storage offsets, and the next one.
struct Target {
  const NlVar* var = nullptr;
  std::string key;
  std::vector<std::size_t> offsets;
  std::size_t next = 0;
};

class Reader {
 public:
  Reader(Source& src, const std::string& group, const std::vector<NlVar>& vars)
      : src_(src), group_(lower(group)), vars_(vars) {}

  // True when the group was found and read.
  bool run() {
    if (!search()) return false;
    body();
    return true;
  }

 private:
  [[noreturn]] void fault(long line, std::string what) { throw ReadFault{line, std::move(what)}; }

  void skip_to_line_end() {
    src_.skip_line();
  }

  std::string read_name() {
    std::string n;
    while (is_name_char(src_.peek())) {
      n += static_cast<char>(src_.peek());
      src_.advance();
    }
    return n;
  }

  // Passes over text outside groups and over other groups; stops after the
  // name of the wanted group. False at the end of the stream.
  bool search() { return search_from_here(nullptr); }

 public:
  // Lists every group from here to the end of the stream, in order.
  void list(std::vector<NlGroupRef>& seen) { search_from_here(&seen); }

 private:
  // Without `seen`: stops after the name of the wanted group. With it:
  // records each group name with its line and passes over all of them.
  bool search_from_here(std::vector<NlGroupRef>* seen) {
    for (;;) {
      src_.forget_before_current();
      const int c = src_.peek();
      if (c == kEof) return false;
      if (c == '!') {
        skip_to_line_end();
        continue;
      }
      const long line = src_.line_number();
      src_.advance();
      if (c != '&') continue;
      const std::string name = lower(read_name());
      if (name.empty()) continue;
      if (seen)
        seen->push_back(NlGroupRef{name, line});
      else if (name == group_)
        return true;
      skip_group();
    }
  }

  // Skips the body of another group up to its "/", honouring texts and
  // comments. A line that begins with "&" also ends it (a group whose "/"
  // is missing must not hide the groups after it).
  void skip_group() {
    int quote = 0;
    bool line_has_text = true;
    for (;;) {
      const int c = src_.peek();
      if (c == kEof) return;
      if (quote) {
        if (c == quote) quote = 0;
        if (c == '\n') line_has_text = false;
        src_.advance();
        continue;
      }
      if (c == '\n') {
        line_has_text = false;
        src_.advance();
        src_.forget_before_current();
        continue;
      }
      if (c == '&' && !line_has_text) return;
      if (!is_blank(c)) line_has_text = true;
      if (c == '!') {
        skip_to_line_end();
        line_has_text = false;
        continue;
      }
      src_.advance();
      if (c == '/') return;
      if (c == '\'' || c == '"') quote = c;
    }
  }

  // Blanks, line ends and comments.
  void skip_space() {
    for (;;) {
      const int c = src_.peek();
      if (c == '!') {
        skip_to_line_end();
      } else if (c != kEof && is_blank(c)) {
        src_.advance();
      } else {
        return;
      }
    }
  }

  // Does a key (name, optional index list, "=") start here?
  bool key_ahead() {
    const Source::Pos p = src_.save();
    bool yes = false;
    if (is_letter(src_.peek())) {
      read_name();
      skip_space();
      int c = src_.peek();
      if (c == '(') {
        for (;;) {
          src_.advance();
          c = src_.peek();
          if (c == kEof || c == ')' || c == '=' || c == '/' || c == '&') break;
        }
        if (c == ')') {
          src_.advance();
          skip_space();
          c = src_.peek();
        }
      }
      yes = c == '=';
    }
    src_.restore(p);
    return yes;
  }

  const NlVar* find(const std::string& key) const {
    for (const NlVar& v : vars_)
      if (lower(v.name) == key) return &v;
    return nullptr;
  }

  // An optionally signed integer inside an index list; false when none is there.
  bool read_index(long& v, const std::string& key) {
    skip_space();
    std::string s;
    int c = src_.peek();
    if (c == '+' || c == '-') {
      s += static_cast<char>(c);
      src_.advance();
    }
    while (is_digit(src_.peek())) {
      s += static_cast<char>(src_.peek());
      src_.advance();
    }
    if (s.empty()) return false;
    int iv = 0;
    if (!parse_int(s, iv)) fault(src_.line_number(), "bad index list for key " + key);
    v = iv;
    return true;
  }

  // Reads "name [ (indices) ] =" and sets up the target elements.
  void assignment(Target& t) {
    const long line = src_.line_number();
    const std::string key = lower(read_name());
    const NlVar* var = find(key);
    if (!var) fault(line, "unknown key " + key);
    t = Target{};
    t.var = var;
    t.key = key;
    const std::size_t n = var->count();
    const int rank = static_cast<int>(var->bounds.size());
    skip_space();
    if (src_.peek() == '(') {
      const long iline = src_.line_number();
      src_.advance();
      if (rank == 0) fault(iline, "key " + key + " is not an array");
      std::vector<long> lo, hi;
      bool section = false;
      for (;;) {
        const Range b = lo.size() < var->bounds.size() ? var->bounds[lo.size()] : Range{};
        long a = b.lo, z = b.hi;
        const bool has_a = read_index(a, key);
        skip_space();
        if (src_.peek() == ':') {
          src_.advance();
          section = true;
          read_index(z, key);
          skip_space();
        } else if (!has_a) {
          fault(iline, "bad index list for key " + key);
        } else {
          z = a;
        }
        lo.push_back(a);
        hi.push_back(z);
        const int c = src_.peek();
        src_.advance();
        if (c == ')') break;
        if (c != ',') fault(iline, "bad index list for key " + key);
      }
      if (static_cast<int>(lo.size()) != rank)
        fault(iline, "key " + key + " takes " + std::to_string(rank) + " indices, found " +
                         std::to_string(lo.size()));
      bool empty = false;
      for (int d = 0; d < rank; ++d) {
        const Range b = var->bounds[d];
        if (lo[d] > hi[d]) {
          empty = true;
          continue;
        }
        for (long ix : {lo[d], hi[d]})
          if (ix < b.lo || ix > b.hi)
            fault(iline, "index " + std::to_string(ix) + (rank > 1 ? " in dimension " + std::to_string(d + 1) : "") +
                             " outside the bounds " + std::to_string(b.lo) + ":" + std::to_string(b.hi) +
                             " of key " + key);
      }
      if (section) {
        if (!empty) {
          // Elements of the section, first index fastest.
          std::vector<long> ix(lo);
          for (;;) {
            std::size_t off = 0, stride = 1;
            for (int d = 0; d < rank; ++d) {
              off += static_cast<std::size_t>(ix[d] - var->bounds[d].lo) * stride;
              stride *= static_cast<std::size_t>(var->bounds[d].extent());
            }
            t.offsets.push_back(off);
            int d = 0;
            while (d < rank && ++ix[d] > hi[d]) {
              ix[d] = lo[d];
              ++d;
            }
            if (d == rank) break;
          }
        }
      } else {
        std::size_t off = 0, stride = 1;
        for (int d = 0; d < rank; ++d) {
          off += static_cast<std::size_t>(lo[d] - var->bounds[d].lo) * stride;
          stride *= static_cast<std::size_t>(var->bounds[d].extent());
        }
        for (std::size_t k = off; k < n; ++k) t.offsets.push_back(k);
      }
      skip_space();
    } else {
      for (std::size_t k = 0; k < n; ++k) t.offsets.push_back(k);
    }
    if (src_.peek() != '=') fault(src_.line_number(), "expected = after key " + key);
    src_.advance();
  }

  // An unquoted word after a value of the key, beginning with a letter and no
  // value of the key's type ("nsteps" after "nwrite = 2"): a key without its
  // "=", or a word that does not belong there, not a further value of the
  // previous key.
  static bool stray_word(const Item& it, const NlVar& v) {
    if (it.quoted || it.has_repeat || it.text.empty() || !is_letter(it.text[0])) return false;
    switch (v.type) {
      case NlType::Integer: return true;
      case NlType::Real: {
        double x;
        return parse_real(it.text, x) != RealParse::Ok;
      }
      case NlType::Logical: {
        bool l;
        return !parse_logical(it.text, l);
      }
      case NlType::Text: return true;
    }
    return true;
  }

  static bool ends_item(int c) { return c == kEof || is_blank(c) || c == ',' || c == '/' || c == '!'; }

  Item read_item(const std::string& key) {
    Item it;
    it.line = src_.line_number();
    std::string head;
    while (is_digit(src_.peek())) {
      head += static_cast<char>(src_.peek());
      src_.advance();
    }
    if (!head.empty() && src_.peek() == '*') {
      src_.advance();
      it.has_repeat = true;
      std::size_t r = 0;
      for (char c : head) r = std::min<std::size_t>(r * 10 + static_cast<std::size_t>(c - '0'), 1u << 30);
      if (r == 0) fault(it.line, "bad repeat count " + head + "* for key " + key);
      it.repeat = r;
    } else {
      it.text = head;
    }
    int c = src_.peek();
    if ((c == '\'' || c == '"') && it.text.empty()) {
      const int q = c;
      it.quoted = true;
      src_.advance();
      for (;;) {
        c = src_.peek();
        if (c == kEof) fault(it.line, "unterminated text for key " + key);
        src_.advance();
        if (c == '\n') continue;  // a text may go on on the next line
        if (c == q) {
          if (src_.peek() != q) break;
          src_.advance();
        }
        it.text += static_cast<char>(c);
      }
      if (!ends_item(src_.peek())) {
        while (!ends_item(src_.peek())) {
          it.text += static_cast<char>(src_.peek());
          src_.advance();
        }
        fault(it.line, "bad value " + it.shown() + " for key " + key);
      }
      return it;
    }
    while (!ends_item(src_.peek())) {
      it.text += static_cast<char>(src_.peek());
      src_.advance();
    }
    it.null = it.has_repeat && it.text.empty();
    return it;
  }

  void store(Target& t, const Item& it) {
    if (it.null) {
      t.next += std::min(it.repeat, t.offsets.size() - std::min(t.next, t.offsets.size()));
      return;
    }
    if (t.next >= t.offsets.size() || it.repeat > t.offsets.size() - t.next)
      fault(it.line, "too many values for key " + t.key);
    const NlVar& v = *t.var;
    const std::string bad = "bad value " + it.shown() + " for key " + t.key + ": " + type_word(v.type) + " expected";
    if (it.quoted != (v.type == NlType::Text)) fault(it.line, bad);
    for (std::size_t r = 0; r < it.repeat; ++r) {
      const std::size_t off = t.offsets[t.next++];
      switch (v.type) {
        case NlType::Integer:
          if (!parse_int(it.text, static_cast<int*>(v.data)[off])) fault(it.line, bad);
          break;
        case NlType::Real: {
          const RealParse p = parse_real(it.text, static_cast<double*>(v.data)[off]);
          if (p == RealParse::OutOfRange)
            fault(it.line, "value " + it.text + " for key " + t.key + " is outside the range of a 64-bit real");
          if (p != RealParse::Ok) fault(it.line, bad);
          break;
        }
        case NlType::Logical:
          if (!parse_logical(it.text, static_cast<bool*>(v.data)[off])) fault(it.line, bad);
          break;
        case NlType::Text:
          static_cast<std::string*>(v.data)[off] = cut_text(it.text, v.text_len);
          break;
      }
    }
  }

  // Assignments up to the closing "/".
  void body() {
    Target t;
    bool have_key = false;
    bool after_separator = false;  // just after "=" or ",": a "," now is a null value
    int values_given = 0;          // value items read for the current key
    for (;;) {
      skip_space();
      const int c = src_.peek();
      if (c == kEof)
        fault(src_.last_line_number(), "end of file before the closing /" +
                                           (have_key ? " (last key " + t.key + ")" : std::string()));
      if (c == '/') {
        // Leave the stream after the line that closes the group.
        src_.skip_line();
        return;
      }
      if (c == ',') {
        src_.advance();
        if (have_key && after_separator && t.next < t.offsets.size()) ++t.next;
        after_separator = true;
        continue;
      }
      if (c == '&') fault(src_.line_number(), "unexpected & before the closing /");
      if (key_ahead()) {
        assignment(t);
        values_given = 0;
        have_key = true;
        after_separator = true;
        continue;
      }
      if (!have_key) {
        const long line = src_.line_number();
        std::string w;
        while (!ends_item(src_.peek())) {
          w += static_cast<char>(src_.peek());
          src_.advance();
        }
        if (w.empty()) w = std::string(1, static_cast<char>(c));
        fault(line, "expected a key, found " + w);
      }
      const Item it = read_item(t.key);
      if (values_given > 0 && stray_word(it, *t.var)) {
        if (find(lower(it.text))) fault(it.line, "expected = after key " + lower(it.text));
        fault(it.line, "expected a key, found " + it.text);
      }
      store(t, it);
      ++values_given;
      after_separator = false;
    }
  }

  Source& src_;
  std::string group_;
  const std::vector<NlVar>& vars_;
};

std::string format_real(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

std::string format_text(const std::string& s, int text_len) {
  std::string v = s;
  if (text_len > 0) v.resize(static_cast<std::size_t>(text_len), ' ');
  std::string out = "\"";
  for (char c : v) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

bool same_element(const NlVar& v, std::size_t a, std::size_t b) {
  switch (v.type) {
    case NlType::Integer: return static_cast<const int*>(v.data)[a] == static_cast<const int*>(v.data)[b];
    case NlType::Real: {
      const double* d = static_cast<const double*>(v.data);
      return std::memcmp(&d[a], &d[b], sizeof(double)) == 0;  // keeps -0.0 and 0.0 apart
    }
    case NlType::Logical: return static_cast<const bool*>(v.data)[a] == static_cast<const bool*>(v.data)[b];
    case NlType::Text:
      return static_cast<const std::string*>(v.data)[a] == static_cast<const std::string*>(v.data)[b];
  }
  return false;
}

std::string format_element(const NlVar& v, std::size_t k) {
  switch (v.type) {
    case NlType::Integer: return std::to_string(static_cast<const int*>(v.data)[k]);
    case NlType::Real: return format_real(static_cast<const double*>(v.data)[k]);
    case NlType::Logical: return static_cast<const bool*>(v.data)[k] ? "T" : "F";
    case NlType::Text: return format_text(static_cast<const std::string*>(v.data)[k], v.text_len);
  }
  return "";
}

NlResult file_fault(const FileFault& f) {
  return {NlStatus::Error, "ERROR reading line " + std::to_string(f.line) + ": " + f.what};
}

}  // namespace

NlResult namelist_read(std::istream& in, const std::string& group, const std::vector<NlVar>& vars) {
  Source src(in);
  Reader reader(src, group, vars);
  try {
    if (!reader.run()) return {NlStatus::NotFound, ""};
  } catch (const ReadFault& f) {
    return {NlStatus::Error,
            "ERROR reading namelist " + lower(group) + ", line " + std::to_string(f.line) + ": " + f.what};
  } catch (const FileFault& f) {
    return {NlStatus::Error,
            "ERROR reading namelist " + lower(group) + ", line " + std::to_string(f.line) + ": " + f.what};
  }
  return {};
}

NlResult namelist_groups(std::istream& in, std::vector<NlGroupRef>& groups) {
  groups.clear();
  Source src(in);
  const std::vector<NlVar> none;
  Reader reader(src, "", none);
  try {
    reader.list(groups);
  } catch (const FileFault& f) {
    return file_fault(f);
  }
  return {};
}

std::vector<std::string> namelist_items(const NlVar& v) {
  std::vector<std::string> items;
  const std::size_t n = v.count();
  for (std::size_t k = 0; k < n;) {
    std::size_t run = 1;
    while (k + run < n && same_element(v, k, k + run)) ++run;
    items.push_back((run > 1 ? std::to_string(run) + "*" : std::string()) + format_element(v, k));
    k += run;
  }
  return items;
}

void namelist_write(std::ostream& out, const std::string& group, const std::vector<NlVar>& vars) {
  constexpr std::size_t kLineWidth = 80;
  out << '&' << upper(group) << '\n';
  for (const NlVar& v : vars) {
    std::string line = " " + upper(v.name) + "=";
    bool first = true;
    for (const std::string& value : namelist_items(v)) {
      const std::string item = value + ",";
      if (!first && line.size() + item.size() > kLineWidth) {
        out << line << '\n';
        line = " ";
      }
      line += item;
      first = false;
    }
    out << line << '\n';
  }
  out << " /\n";
}

}  // namespace orv
