/*
 * Ends the run with a message when an index leaves its bounds or an allocation fails; the
 * allocation messages name their subject from a shared label that AllocScope sets and restores.
 */
#include "base/farray.hpp"

#include <string>

#include "base/fatal.hpp"

namespace orv {

void farray_bounds_failure(int dim, long index, int lo, int hi) {
  ORV_FAIL(local, "ERROR: array index " + std::to_string(index) + " of dimension " + std::to_string(dim) +
              " outside its bounds " + std::to_string(lo) + ":" + std::to_string(hi));
}

namespace {
const char* g_alloc_what = nullptr;
}

// The scope saves the old label and stores the pointer, not the text, so `what` must outlive it
// and nested scopes must end in reverse order of creation.
AllocScope::AllocScope(const char* what) : previous_(g_alloc_what) { g_alloc_what = what; }
AllocScope::~AllocScope() { g_alloc_what = previous_; }
const char* AllocScope::current() { return g_alloc_what ? g_alloc_what : "an array"; }

void farray_alloc_failure(std::size_t elements, std::size_t element_size) {
  // Only this process may have run out: take every process down.
  const std::size_t mib = elements / (std::size_t(1) << 20) * element_size;
  ORV_FAIL(local, std::string("ERROR: cannot allocate ") + AllocScope::current() + ": an array of " +
              std::to_string(elements) + " elements of " + std::to_string(element_size) + " bytes (" +
              std::to_string(mib) + " MiB)");
}

void farray_size_failure() { ORV_FAIL(local, std::string("ERROR: cannot allocate ") + AllocScope::current() +
              ": array too large to allocate (element count overflows)"); }

}  // namespace orv
