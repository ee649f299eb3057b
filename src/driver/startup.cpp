#include "driver/startup.hpp"

#include <array>
#include <iostream>
#include <string>

#include "base/format.hpp"
#include "parallel/message.hpp"
#include "params/param_table.hpp"
#include "params/read_parameters.hpp"
#include "state/control.hpp"
#include "state/timestep.hpp"
#include "stokes/petscimple.hpp"

namespace orv {
namespace {

void say(std::ostream& out, const std::string& text) { out << free_line(text); }

}  // namespace

void draw_trelk(std::ostream& out) {
  // A planet in cross-section, its core and four rising plumes, over the
  // program's name.
  static const std::array<const char*, 38> picture = {
      "                      XXXXXXXXXXXXX ",
      "                XXXXXXXXXXX   XXXXXXXXXXX ",
      "             XXXXX                     XXXXX ",
      "          XXXXX                           XXXXX ",
      "        XXXX                                 XXXX ",
      "      XXXXXX                                 XXXXXX ",
      "     XXX   XXX                             XXX   XXX ",
      "   XXXX      XXX                         XXX      XXXX ",
      "  XXX          XXX                     XXX          XXX ",
      " XXX             XXX                 XXX             XXX ",
      " XXX               XXX XXXXXXXXXXX XXX               XXX ",
      "XXX                  XXXXXXXXXXXXXXX                  XXX ",
      "XXX                 XXXXXXXXXXXXXXXXX                 XXX ",
      "XXX                XXXXXXXXXXXXXXXXXXX                XXX ",
      "XX                 XXXXXXXXXXXXXXXXXXX                 XX ",
      "XXX                XXXXXXXXXXXXXXXXXXX                XXX ",
      "XXX                 XXXXXXXXXXXXXXXXX                 XXX ",
      "XXX                  XXXXXXXXXXXXXXX                  XXX ",
      " XXX               XXX XXXXXXXXXXX XXX               XXX ",
      " XXX             XXX                 XXX             XXX ",
      "  XXX          XXX                     XXX          XXX ",
      "   XXXX      XXX                         XXX      XXXX ",
      "     XXX   XXX                             XXX   XXX ",
      "      XXXXXX                                 XXXXXX ",
      "        XXXX                                 XXXX ",
      "          XXXXX                           XXXXX ",
      "             XXXXX                     XXXXX ",
      "                XXXXXXXXXXX   XXXXXXXXXXX ",
      "                      XXXXXXXXXXXXX ",
      "                                 ",
      "      XXX    XXXXX    X     X     X     X     X  XXXXXXX ",
      "     X   X   X    X   X     X    X X    XX    X  X ",
      "    X     X  X    X    X   X    X   X   X X   X  X ",
      "    X     X  XXXXX     X   X   X     X  X  X  X  XXXXX ",
      "    X     X  X  X       X X    XXXXXXX  X   X X  X ",
      "     X   X   X   X      X X    X     X  X    XX  X ",
      "      XXX    X    X      X     X     X  X     X  XXXXXXX ",
      "                                 ",
  };
  say(out, "");
  for (const char* line : picture) say(out, line);
  say(out, "");
}

void print_banner(std::ostream& out, int ncores) {
  say(out, "");
  say(out, "----------------------Trelk is alive-------------------------");
  draw_trelk(out);
  out << free_line("Starting on ", ncores, " cores.....");
  say(out, "No PETSc support");
  say(out, "no HDF support");
  out.flush();
}

void start_up(int argc, const char* const* argv) {
  params::assign_defaults();
  timestep.timepassedinminute = 0;

  initialize();
  gflush();
  control.me0 = (mynode_global() == 0);

  if (control.me0) print_banner(std::cout, numnodes_global());

  read_parameters(argc, argv);
}

void end_of_run() { finalize(); }

}  // namespace orv
