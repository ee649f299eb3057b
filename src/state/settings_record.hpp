// Settings records: filled while the run starts, read-only afterwards.
//
// A settings record's name (`control`, `grid`, `viscostuff`, ...) is a const
// reference to storage that no code can name, so the compiler refuses every
// write through it. The code that fills the records at start-up (the
// parameter reader, the start-up sequence, the owners' check_ and setup_
// routines) and the tests' fixtures take the writable record from
// `writable(record)`, declared in state/settings_writer.hpp; no routine of
// the time loop includes that header. The reference is bound at compile
// time: reading through it costs what reading the storage itself costs.
#pragma once

namespace orv {

// True for the types of the records declared with ORV_SETTINGS_RECORD.
template <class T>
inline constexpr bool is_settings_record = false;

}  // namespace orv

// Declares the settings record `name` of type `type` (inside namespace orv).
#define ORV_SETTINGS_RECORD(type, name)                 \
  class name##_settings_store {                         \
    static inline type record_{};                       \
                                                        \
   public:                                              \
    static constexpr const type& view = record_;        \
  };                                                    \
  template <>                                           \
  inline constexpr bool is_settings_record<type> = true; \
  inline constexpr const type& name = name##_settings_store::view
