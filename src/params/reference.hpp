// The parameter reference (docs/parameters.md): every key of the 19 groups
// with its type, shape, default and checked range from the key tables, and
// its meaning, units and needed switches from the key texts (key_docs.hpp).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orv::params {

// Writes the reference in Markdown: a section on units, then one section per
// group in reading order with a table of its keys in table order. A key
// without a text is written with empty text cells.
void write_parameter_reference(std::ostream& out);

// What is missing or out of place in the key texts, one line per fault: a
// key of a table without a text, a text that names no key of its group or
// stands out of the table's order, an empty meaning, unit or group intro.
// Empty when the texts cover the tables.
std::vector<std::string> key_docs_faults();

}  // namespace orv::params
