// Checks shared by the key-table tests of the parameter groups: lookup of a
// group and a key, the naming rules of a table, a table of key types and
// shapes, and the groups and keys of the committed parameter reference
// against the tables.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <istream>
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

// A group of the parameter reference: its section name and the keys of its
// table, in the order of the rows.
struct ReferenceGroup {
  std::string name;
  std::vector<std::string> keys;
};

// The groups of a parameter reference in Markdown: every "## " section that
// holds key rows ("| `key` | ..."), in the order of the file.
inline std::vector<ReferenceGroup> reference_groups(std::istream& in) {
  std::vector<ReferenceGroup> groups;
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) {
      section = line.substr(3);
      continue;
    }
    if (line.rfind("| `", 0) != 0) continue;
    const std::size_t end = line.find('`', 3);
    if (end == std::string::npos) continue;
    if (groups.empty() || groups.back().name != section) groups.push_back({section, {}});
    groups.back().keys.push_back(line.substr(3, end - 3));
  }
  return groups;
}

// The groups of the committed reference docs/parameters.md.
inline std::vector<ReferenceGroup> committed_reference_groups() {
  const char* data = std::getenv("ORVANE_TEST_DATA");
  if (data == nullptr) {
    ADD_FAILURE() << "ORVANE_TEST_DATA names tests/params";
    return {};
  }
  const std::string path = std::string(data) + "/../../docs/parameters.md";
  std::ifstream in(path);
  if (!in) ADD_FAILURE() << "cannot read " << path;
  return reference_groups(in);
}

// Where groups first to last of the tables (0-based, in reading order) and
// those of a reference part, one line per fault: a group missing or in
// another place, a different number of keys, a key missing, added or in
// another place.
inline std::vector<std::string> reference_order_faults(const std::vector<ReferenceGroup>& reference, std::size_t first,
                                                       std::size_t last) {
  std::vector<std::string> faults;
  const auto& groups = all_groups();
  for (std::size_t i = first; i <= last && i < groups.size(); ++i) {
    const ParamGroup& g = groups[i];
    if (i >= reference.size() || reference[i].name != g.name) {
      faults.push_back("group " + g.name + " is not group " + std::to_string(i + 1) + " of the reference");
      continue;
    }
    const std::vector<std::string>& keys = reference[i].keys;
    if (keys.size() != g.keys.size())
      faults.push_back(g.name + ": " + std::to_string(g.keys.size()) + " keys in the table, " +
                       std::to_string(keys.size()) + " in the reference");
    for (std::size_t k = 0; k < g.keys.size() || k < keys.size(); ++k) {
      const std::string table_key = k < g.keys.size() ? g.keys[k].var.name : "(none)";
      const std::string reference_key = k < keys.size() ? keys[k] : "(none)";
      if (table_key != reference_key) {
        faults.push_back(g.name + ": key " + std::to_string(k + 1) + " is " + table_key + " in the table, " +
                         reference_key + " in the reference");
        break;
      }
    }
  }
  return faults;
}

}  // namespace orv::params::keytest
