// The key texts of the parameter reference against the key tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/reference.hpp"

namespace orv::params {
namespace {

// Texts that name a key name one of their group's table, in the table's
// order, once, with a meaning and both units.
TEST(KeyDocs, TextsNameTheKeysOfTheirTableInOrder) {
  for (const std::string& fault : key_docs_faults())
    if (fault.find(" has no text") == std::string::npos) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace orv::params
