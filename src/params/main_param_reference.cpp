// orvane_param_reference [FILE]: writes the parameter reference (the
// Markdown of docs/parameters.md) to FILE, or to the standard output.
#include <fstream>
#include <iostream>

#include "base/program_guard.hpp"
#include "params/reference.hpp"

namespace {

int write_reference(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: orvane_param_reference [FILE]\n";
    return 1;
  }
  if (argc == 1) {
    orv::params::write_parameter_reference(std::cout);
    return std::cout.good() ? 0 : 1;
  }
  std::ofstream out(argv[1]);
  if (out) orv::params::write_parameter_reference(out);
  out.close();
  if (!out) {
    std::cerr << "ERROR: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 1;
  orv::run_guarded([&] { status = write_reference(argc, argv); });
  return status;
}
