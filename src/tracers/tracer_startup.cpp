#include "tracers/tracer_startup.hpp"

#include "base/text.hpp"
#include "state/control.hpp"
#include "state/tracerstuff.hpp"

namespace orv {

std::string tracer_unavailable_feature() {
  if (!control.tracers) return "";
  const tracerstuff_t& t = tracerstuff;
  // Water uptake writes the water slot, which only the water trace element
  // gives the tracers.
  if (t.ingas_water && !t.traceelement_water)
    return "ERROR: ingas_water needs traceelement_water (the water slot of the tracers)";
  return "";
}

}  // namespace orv
