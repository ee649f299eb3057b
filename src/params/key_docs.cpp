/*
 * Looks up the documentation texts of a parameter group by name: a linear search over a static
 * table compares the name exactly, case included, and calls only the matching group's function,
 * which builds its GroupDoc afresh.
 */
#include "params/key_docs.hpp"

#include "base/fatal.hpp"

namespace orv::params {

GroupDoc key_docs(const std::string& group) {
  struct Entry {
    const char* name;
    GroupDoc (*docs)();
  };
  // A new group needs a row here as well as its function, or its name ends in the failure below.
  static const Entry entries[] = {
      {"switches", key_docs_switches},
      {"postprocessing", key_docs_postprocessing},
      {"geometry", key_docs_geometry},
      {"refstate", key_docs_refstate},
      {"boundaries", key_docs_boundaries},
      {"t_init", key_docs_t_init},
      {"timein", key_docs_timein},
      {"viscosity", key_docs_viscosity},
      {"grainsize", key_docs_grainsize},
      {"iteration", key_docs_iteration},
      {"multi", key_docs_multi},
      {"ioin", key_docs_ioin},
      {"compin", key_docs_compin},
      {"melt", key_docs_melt},
      {"atm_stuff", key_docs_atm_stuff},
      {"phase", key_docs_phase},
      {"continents", key_docs_continents},
      {"tracersin", key_docs_tracersin},
      {"plot", key_docs_plot},
  };
  for (const Entry& e : entries)
    if (group == e.name) return e.docs();
  // Nothing is returned after this line, so the macro must not let control continue.
  ORV_FAIL(local, "ERROR: no parameter group " + group);
}

}  // namespace orv::params
