#include "base/program_guard.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <typeinfo>

#include "base/farray.hpp"
#include "base/fatal.hpp"

namespace orv {
namespace {

// The readable name of a type (the mangled name where it cannot be read).
std::string type_name(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

std::string uncaught_exception_line() {
  try {
    throw;
  } catch (const std::exception& e) {
    return "ERROR: uncaught exception " + type_name(typeid(e)) + ": " + e.what();
  } catch (...) {
    return "ERROR: uncaught exception of an unknown type";
  }
}

void run_guarded(const std::function<void()>& body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    // Arrays name what they hold; this catches every other allocation.
    ORV_FAIL(local, std::string("ERROR: cannot allocate memory for ") + AllocScope::current());
  } catch (...) {
    ORV_FAIL(local, uncaught_exception_line());
  }
}

}  // namespace orv
