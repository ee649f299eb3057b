// Intrusion of melt on tracers: intruding transport tracers become molten
// basalt-harzburgite tracers within the intrusion's height range of their
// column (heavy ones split into several of about the ideal mass), and every
// other tracer above the base of the intrusion is lifted by the upward
// displacement the intrusion causes.
#pragma once

#include <cstdint>

#include "base/farray.hpp"
#include "tracers/tracer_store.hpp"

namespace orv {

// zlo, zhi: heights of the bottom and the top of the intruded layer per
// column (layer layout, the interior columns are read); uz: upward
// displacement at the horizontal cell faces (scalar layout, index k the
// face below cell k). Does nothing unless intrusion is on. New tracers whose
// height falls outside this process's vertical range are kept and
// delivered by vertical exchanges. The draws that place them are keyed by
// draw_step, the time step of this call (-1 before the first step), so a
// continued run draws what the uninterrupted run drew. Collective.
void intrude_tracers(TracerStore& ts, const FView<const double, 3>& zlo, const FView<const double, 3>& zhi,
                     const FView<const double, 4>& uz, int nx, int ny, int nz, int nb, std::int64_t draw_step);

}  // namespace orv
