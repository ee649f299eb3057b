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
  // Tracers move, are exchanged and written, but the fields of the grid do
  // not come from them yet: every switch that needs composition, melt or
  // temperature from tracers waits for that.
  const std::pair<bool, const char*> from_tracers[] = {
      {t.basalt_harzburgite, "basalt_harzburgite"}, {t.primordial_layer, "primordial_layer"},
      {t.continental_crust, "continental_crust"},   {t.metal, "metal"},
      {t.traceelements, "traceelement_*"},          {t.tracers_temperature, "tracers_temperature"}};
  for (const auto& [on, key] : from_tracers)
    if (on) return not_available(std::string(key) + ": composition and temperature fields from tracers are");
  if (t.tracers_distantparallel_advection)
    return not_available("alpha_adv > 1 with more than one process: tracer advection in several sweeps per step is");
  if (t.tracers_surfage) return not_available("tracers_surfage: surface ages on tracers are");
  if (plotpars.tra_plot) return not_available("tra_plot: the tracer image is");
  if (plotpars.trapercell_plot) return not_available("trapercell_plot: the tracer count field is");
  if (io.trapercell_write) return not_available("trapercell_write: the tracer count field is");
  if (io.morbprof_write) return not_available("morbprof_write: the basalt depth profile is");
  if (trimmed(t.imode_tra).substr(0, 4) == "read")
    return not_available("imode_tra='read': reading tracer files is");
  return "";
}

}  // namespace orv
