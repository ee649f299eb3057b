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
// kept without their trailing blanks and cut to `text_len`).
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

enum class NlStatus { Ok, NotFound, Error };

struct NlResult {
  NlStatus status = NlStatus::Ok;
  std::string message;  // for Error: what went wrong, naming the group, key and line
};

// Searches `in` from its current position for group `group` (case-insensitive)
// and assigns the keys it names. NotFound when the stream ends first; Error on
// an unknown key, a bad value, an index outside the bounds or broken syntax.
NlResult namelist_read(std::istream& in, const std::string& group, const std::vector<NlVar>& vars);

// Writes the group: "&GROUP", one " KEY=value," entry per key, " /".
void namelist_write(std::ostream& out, const std::string& group, const std::vector<NlVar>& vars);

}  // namespace orv
