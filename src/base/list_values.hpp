// Values of one record of a text file read as a list (a list-directed read):
// the items are separated by blanks, tabs or commas, and a real may carry its
// exponent as E, D or a bare sign ("1.0+100").
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Appends the values of `line` to `out`; false when an item is not a number
// (the values before it stay appended).
bool list_values(std::string_view line, std::vector<double>& out);

// Reads records of `in` (the file `name`) until `n` values are gathered into
// `v`; the rest of the last record read is passed over, as a list-directed
// read does. The end of the file or an item that is not a number ends the
// run on every process ("ERROR reading file <name>: ...").
void read_list(std::istream& in, const std::string& name, int n, std::vector<double>& v);

}  // namespace orv
