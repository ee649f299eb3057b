// The main program of the simulation (orvane over MPI, orvane_serial on one
// process): start-up, then the end of the run.
#include "driver/startup.hpp"

int main(int argc, char** argv) {
  orv::start_up(argc, argv);
  orv::end_of_run();
  return 0;
}
