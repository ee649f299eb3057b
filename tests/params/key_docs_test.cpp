// The key texts of the parameter reference against the key tables, and the
// committed reference against what the program writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "params/reference.hpp"

namespace orv::params {
namespace {

// Every group has an introduction and every key of every table a text with
// a meaning and both units.
TEST(KeyDocs, TextsCoverTheKeyTables) {
  for (const std::string& fault : key_text_faults()) ADD_FAILURE() << fault;
}

std::vector<std::string> lines_of(std::istream& in) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// docs/parameters.md is what orvane_param_reference writes today.
TEST(KeyDocs, CommittedReferenceIsCurrent) {
  const char* data = std::getenv("ORVANE_TEST_DATA");
  ASSERT_NE(data, nullptr) << "ORVANE_TEST_DATA names tests/params";
  const std::string path = std::string(data) + "/../../docs/parameters.md";
  std::ifstream committed_file(path);
  ASSERT_TRUE(committed_file) << "cannot read " << path;
  std::stringstream written_text;
  write_parameter_reference(written_text);
  const std::vector<std::string> committed = lines_of(committed_file), written = lines_of(written_text);
  const std::string hint = "docs/parameters.md is out of date: write it again with build/orvane_param_reference "
                           "docs/parameters.md";
  for (std::size_t i = 0; i < std::min(committed.size(), written.size()); ++i)
    ASSERT_EQ(committed[i], written[i]) << hint << " (line " << i + 1 << " differs)";
  ASSERT_EQ(committed.size(), written.size()) << hint << " (the line counts differ)";
}

}  // namespace
}  // namespace orv::params
