// Checks shared by the key-table tests of the parameter groups: lookup of a
// group and a key, the naming rules of a table, and a table of key types and
// shapes.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "params/param_table.hpp"

namespace orv::params::keytest {

inline const ParamGroup& group(const std::string& name) {
  for (const ParamGroup& g : all_groups())
    if (g.name == name) return g;
  ADD_FAILURE() << "no group " << name;
  static const ParamGroup none;
  return none;
}

inline const ParamKey* find_key(const std::string& group_name, const std::string& key_name) {
  for (const ParamKey& k : group(group_name).keys)
    if (k.var.name == key_name) return &k;
  return nullptr;
}

// Names unique and lower case within the group; no two keys fill the same member.
inline void expect_names_unique_and_members_distinct(const std::string& name) {
  std::set<std::string> names;
  std::set<const void*> members;
  for (const ParamKey& k : group(name).keys) {
    EXPECT_TRUE(names.insert(k.var.name).second) << name << ": duplicate key " << k.var.name;
    EXPECT_TRUE(members.insert(k.var.data).second) << name << ": key " << k.var.name << " shares its member";
    for (char c : k.var.name) EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << k.var.name;
  }
}

// The type, text length and array bounds a key must have.
struct KeyShape {
  const char* group;
  const char* key;
  NlType type;
  int text_len;
  std::vector<Range> bounds;
};

inline void expect_key_shapes(const std::vector<KeyShape>& cases) {
  for (const KeyShape& c : cases) {
    const ParamKey* k = find_key(c.group, c.key);
    ASSERT_NE(k, nullptr) << c.key;
    EXPECT_EQ(k->var.type, c.type) << c.key;
    EXPECT_EQ(k->var.text_len, c.text_len) << c.key;
    ASSERT_EQ(k->var.bounds.size(), c.bounds.size()) << c.key;
    for (std::size_t d = 0; d < c.bounds.size(); ++d) {
      EXPECT_EQ(k->var.bounds[d].lo, c.bounds[d].lo) << c.key;
      EXPECT_EQ(k->var.bounds[d].hi, c.bounds[d].hi) << c.key;
    }
  }
}

}  // namespace orv::params::keytest
