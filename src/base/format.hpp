// Fortran-style formatted output.
//
// fformat takes a Fortran format string such as "(a,i7,a,1pe12.4)" and the
// items to write, and returns the text exactly as a Fortran WRITE with that
// format would produce it: records separated by '\n', with a trailing '\n'
// unless the format holds a '$' (the line stays open and the next output
// continues it).
//
// Edit descriptors: a, aW, iW, iW.M, fW.D, eW.D[eE], esW.D[eE], enW.D[eE],
// dW.D, gW.D[eE] (gW for integer, logical and text items), lW, nX, Tn, TLn,
// TRn, kP (scale factor, in effect for the rest of the write), quoted
// literals ('text' or "text", doubled quotes inside), '/', ':', '$', repeat
// counts on descriptors and on parenthesised groups. When items remain at the
// end of the format, a new record starts and the format resumes at the last
// top-level group (or at its start when it has none). Fields too narrow for
// their value are filled with asterisks; exponents beyond two digits drop the
// letter ("+100" in place of "E+100"); rounding is correct decimal rounding.
//
// Items: integers, floating-point values, bool (logical), texts
// (std::string, std::string_view, const char*, char), and any range of those
// (std::vector, std::array, FArray, FView, FmtItems), which is written
// element by element in storage order. An integer item may be written with a
// real descriptor (its value converted); any other mismatch between an item
// and its descriptor, and a malformed format, end the run with a message
// naming the format.
//
// free_line gives the line that Fortran's list-directed output ("print *,")
// writes: one blank, then the items; adjacent texts joined without
// separators, numbers each preceded by a blank in gfortran's layout
// (integers right-aligned in 11 columns, 64-bit ones in 20; reals with 17
// significant digits in 25 columns; logicals as T or F). Without items the
// line is empty.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orv {

// One value to be written.
struct FmtItem {
  enum class Kind { Int, Real, Logical, Text };
  Kind kind = Kind::Int;
  bool wide = false;  // integer wider than 32 bits (list-directed field width)
  long long i = 0;
  double r = 0.0;
  bool l = false;
  std::string s;
};

// A list of items built at run time; it can itself be passed as an item.
class FmtItems {
 public:
  FmtItems() = default;
  template <class... A>
  explicit FmtItems(const A&... a) {
    (add(a), ...);
  }

  template <class T>
  FmtItems& add(const T& v);

  const std::vector<FmtItem>& items() const { return items_; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }

 private:
  std::vector<FmtItem> items_;
};

namespace fmt_detail {
template <class T>
concept TextLike = std::is_convertible_v<const T&, std::string_view>;
template <class T>
concept ItemRange = requires(const T& r) {
  std::begin(r);
  std::end(r);
} && !TextLike<T>;
}  // namespace fmt_detail

template <class T>
FmtItems& FmtItems::add(const T& v) {
  using U = std::remove_cvref_t<T>;
  FmtItem it;
  if constexpr (std::is_same_v<U, FmtItems>) {
    items_.insert(items_.end(), v.items_.begin(), v.items_.end());
    return *this;
  } else if constexpr (std::is_same_v<U, FmtItem>) {
    it = v;
  } else if constexpr (std::is_same_v<U, bool>) {
    it.kind = FmtItem::Kind::Logical;
    it.l = v;
  } else if constexpr (std::is_same_v<U, char>) {
    it.kind = FmtItem::Kind::Text;
    it.s.assign(1, v);
  } else if constexpr (std::is_integral_v<U>) {
    it.kind = FmtItem::Kind::Int;
    it.i = static_cast<long long>(v);
    it.wide = sizeof(U) > 4;
  } else if constexpr (std::is_floating_point_v<U>) {
    it.kind = FmtItem::Kind::Real;
    it.r = static_cast<double>(v);
  } else if constexpr (fmt_detail::TextLike<U>) {
    it.kind = FmtItem::Kind::Text;
    it.s = std::string(std::string_view(v));
  } else if constexpr (fmt_detail::ItemRange<U>) {
    for (const auto& e : v) add(e);
    return *this;
  } else {
    static_assert(sizeof(U) == 0, "fformat: item type not supported");
  }
  items_.push_back(std::move(it));
  return *this;
}

// Core: the text written by `fmt` for `items` (see above).
std::string fformat_items(std::string_view fmt, const std::vector<FmtItem>& items);

// The text written by the Fortran format `fmt` for the items.
template <class... A>
std::string fformat(std::string_view fmt, const A&... items) {
  FmtItems list;
  (list.add(items), ...);
  return fformat_items(fmt, list.items());
}

// Another name for fformat.
template <class... A>
std::string fortran_format(std::string_view fmt, const A&... items) {
  return fformat(fmt, items...);
}

// Writes fformat(fmt, items...) to `out`.
void fwrite_text(std::ostream& out, const std::string& text);
template <class... A>
void fwrite_line(std::ostream& out, std::string_view fmt, const A&... items) {
  fwrite_text(out, fformat(fmt, items...));
}

// Writes text to standard output: the one write of the console printer
// (base/console_lines.hpp), through which every console line goes.
void fprint_text(const std::string& text);

// Core of the list-directed line: the line for `items`, ending in '\n'.
std::string free_line_items(const std::vector<FmtItem>& items);

// The list-directed ("print *,") line for the items, ending in '\n'.
template <class... A>
std::string free_line(const A&... items) {
  FmtItems list;
  (list.add(items), ...);
  return free_line_items(list.items());
}

// A real in the shortest text that reads back to the same value, for
// messages that name a value ("1e+300", "-1", "inf", "NaN").
std::string real_text(double v);

}  // namespace orv
