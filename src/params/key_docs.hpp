// What each parameter key means, for the parameter reference that
// docs/parameters.md holds. One table per group (key_docs_<group>.cpp),
// keyed by the names of the group's key table: the reference is written from
// the key tables (type, shape, default, checked range) and these texts, so a
// key added to a table without a text is caught by the tests.
#pragma once

#include <string>
#include <vector>

namespace orv::params {

struct KeyDoc {
  const char* name;         // the key, as its group table names it
  const char* meaning;      // one line, in plain words
  const char* unit_dim;     // unit in a dimensional run ("none" for a pure number or a switch)
  const char* unit_nondim;  // unit in a non-dimensional run ("none", or the scale it is a fraction of)
  const char* needs;        // switches or values without which the key is not used ("" when always used)
};

struct GroupDoc {
  const char* intro;         // a short paragraph on what the group sets
  std::vector<KeyDoc> keys;  // in the order of the group's key table
};

GroupDoc key_docs_switches();
GroupDoc key_docs_postprocessing();
GroupDoc key_docs_geometry();
GroupDoc key_docs_refstate();
GroupDoc key_docs_boundaries();
GroupDoc key_docs_t_init();
GroupDoc key_docs_timein();
GroupDoc key_docs_viscosity();
GroupDoc key_docs_grainsize();
GroupDoc key_docs_iteration();
GroupDoc key_docs_multi();
GroupDoc key_docs_ioin();
GroupDoc key_docs_compin();
GroupDoc key_docs_melt();
GroupDoc key_docs_atm_stuff();
GroupDoc key_docs_phase();
GroupDoc key_docs_continents();
GroupDoc key_docs_tracersin();
GroupDoc key_docs_plot();

// The texts of the group of that name (lower case).
GroupDoc key_docs(const std::string& group);

}  // namespace orv::params
