// The key texts of the parameter reference in the key tables, the committed
// reference against what the program writes, and the comparison of the
// reference's keys with the tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "key_table_checks.hpp"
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

// The key comparison of the group tests (KeyCountsAndReadingOrder) finds
// a key that the reference lost, gained or holds in another place: the
// reference as written, with one row taken out, one row doubled, and two
// rows swapped.
TEST(KeyDocs, ReferenceComparisonNamesALostOrMovedKey) {
  std::stringstream written;
  write_parameter_reference(written);
  const std::vector<std::string> lines = lines_of(written);
  std::size_t nxtot = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("| `nxtot` |", 0) == 0) nxtot = i;
  ASSERT_GT(nxtot, 0u);
  const auto faults_of = [](const std::vector<std::string>& text) {
    std::stringstream in;
    for (const std::string& line : text) in << line << '\n';
    return keytest::reference_order_faults(keytest::reference_groups(in), 0, all_groups().size() - 1);
  };
  EXPECT_TRUE(faults_of(lines).empty());

  std::vector<std::string> lost = lines, doubled = lines, swapped = lines;
  lost.erase(lost.begin() + nxtot);
  doubled.insert(doubled.begin() + nxtot, lines[nxtot]);
  std::swap(swapped[nxtot], swapped[nxtot + 1]);
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"lost", lost}, {"doubled", doubled}, {"swapped", swapped}};
  for (const auto& [what, text] : cases) {
    const std::vector<std::string> faults = faults_of(text);
    ASSERT_FALSE(faults.empty()) << what;
    EXPECT_NE(faults.front().find("geometry: "), std::string::npos) << what << ": " << faults.front();
    EXPECT_NE(faults.back().find("nxtot"), std::string::npos) << what << ": " << faults.back();
  }
}

}  // namespace
}  // namespace orv::params
