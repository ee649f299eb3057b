// The parameter reference (docs/parameters.md): every key of the 19 groups
// with its type, shape, default, checked range, meaning, units and needed
// switches, all from its row of the group's key table.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orv::params {

// Writes the reference in Markdown: a section on units, then one section per
// group in reading order (its introduction and a table of its keys in table
// order). A missing field of a key's text is written as an empty cell.
void write_parameter_reference(std::ostream& out);

// What is missing in the texts of the key tables, one line per fault: a
// group without an introduction, a key without a meaning or either unit, or
// without its needs entry (which may be empty). Empty when every key has its
// text.
std::vector<std::string> key_text_faults();

}  // namespace orv::params
