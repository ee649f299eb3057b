// Namelist syntax: reading one group of key assignments from a text stream
// and writing a group in the standard namelist output form. Knows nothing of
// which groups exist; the caller registers the keys of a group as NlVar
// descriptors pointing into the records they fill.
#pragma once

#include <array>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "base/farray.hpp"

namespace orv {

enum class NlType { Integer, Real, Logical, Text };

// One registered key: name (lower case), element type, text length, shape
// (empty bounds = scalar) and the address of its first element in storage
// order. Element storage: int, double, bool, std::string (text values are
// kept without their trailing blanks and cut to `text_len`; a `text_len` of 0
// means no limit and no padding on output).
struct NlVar {
  std::string name;
  NlType type = NlType::Integer;
  int text_len = 0;
  std::vector<Range> bounds;
  void* data = nullptr;

  std::size_t count() const {
    std::size_t n = 1;
    for (const Range& r : bounds) n *= static_cast<std::size_t>(r.extent());
    return n;
  }
};

// Longest line the reader takes (without its line end). A longer line, or
// a NUL byte, is an error of the file: a device or binary file given as a
// parameter file must not grow memory without bound.
constexpr std::size_t nl_max_line_length = std::size_t(1) << 20;

enum class NlStatus { Ok, NotFound, Error };

struct NlResult {
  NlStatus status = NlStatus::Ok;
  std::string message;  // for Error: what went wrong, naming the group, key and line
};

// Searches `in` from its current position for group `group` (case-insensitive)
// and assigns the keys it names. NotFound when the stream ends first; Error on
// an unknown key, a bad value, an index outside the bounds, too many values,
// broken syntax or a group without its closing "/". The message has the form
// "ERROR reading namelist <group>, line <n>: <what>", lines counted from where
// reading began. Keys assigned before an error keep their new values. After
// Ok the stream stands after the line holding the closing "/"; after NotFound
// it is at its end (clear() and seekg(0) to search again).
NlResult namelist_read(std::istream& in, const std::string& group, const std::vector<NlVar>& vars);

// A group header of a file: its name (lower case) and the line of its "&".
struct NlGroupRef {
  std::string name;
  long line = 0;
};

// Lists the groups of `in` from its current position to its end, passing
// over their bodies as the search does. Error only for a fault of the file
// itself (an over-long line or a NUL byte): "ERROR reading line <n>: <what>".
// namelist_read reports those faults in its own form, naming the group.
NlResult namelist_groups(std::istream& in, std::vector<NlGroupRef>& groups);

// The values of a key as the output form writes them, without the commas:
// runs of equal elements as "count*value", reals in the shortest form that
// reads back to the same value, texts in double quotes at their full
// `text_len`.
std::vector<std::string> namelist_items(const NlVar& v);

// Writes the group: "&GROUP", one " KEY=value," entry per key, " /". Every
// value is followed by a comma; runs of equal elements are written as
// "count*value"; reals in the shortest form that reads back to the same
// value; texts in double quotes at their full `text_len`; long lists go on
// on lines that begin with a blank. The reader gives back the same values.
void namelist_write(std::ostream& out, const std::string& group, const std::vector<NlVar>& vars);

}  // namespace orv
