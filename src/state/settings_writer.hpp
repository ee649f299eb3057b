// The writable settings records, for start-up only: the parameter reader,
// the start-up sequence, the owners' check_ and setup_ routines and the
// tests' fixtures include this header; no routine of the time loop does.
// `writable(control)` is the record `control` that everyone else reads
// through a const reference (state/settings_record.hpp).
#pragma once

#include "state/settings_record.hpp"

namespace orv {

template <class T>
T& writable(const T& record) {
  static_assert(is_settings_record<T>, "writable() takes a settings record");
  // The storage itself is not const; only the public name is.
  return const_cast<T&>(record);
}

}  // namespace orv
