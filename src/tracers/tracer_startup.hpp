// Start-up check of the tracer switches that need parts of the tracer
// system this build does not have.
#pragma once

#include <string>

namespace orv {

// The error text of the first tracer switch that cannot run, or "". Runs
// after the composition registry check, alike on every process.
std::string tracer_unavailable_feature();

}  // namespace orv
