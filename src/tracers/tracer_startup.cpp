#include "tracers/tracer_startup.hpp"

#include "base/text.hpp"
#include "state/control.hpp"
#include "state/io.hpp"
#include "state/plotpars.hpp"
#include "state/tracerstuff.hpp"

namespace orv {

std::string tracer_unavailable_feature() {
  if (!control.tracers) return "";
  auto not_available = [](const std::string& what) { return "ERROR: " + what + " not available in this build"; };
  const tracerstuff_t& t = tracerstuff;
  // Water uptake writes the water slot, which only the water trace element
  // gives the tracers.
  if (t.ingas_water && !t.traceelement_water)
    return "ERROR: ingas_water needs traceelement_water (the water slot of the tracers)";
  if (plotpars.tra_plot) return not_available("tra_plot: the tracer image is");
  if (plotpars.trapercell_plot) return not_available("trapercell_plot: the tracer count field is");
  return "";
}

}  // namespace orv
