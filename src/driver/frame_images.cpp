/*
 * Announces the plotting step, derives the offsets of a fixed raft and passes them to the image
 * driver with the frame's fields.
 */
#include "driver/frame_images.hpp"

#include "base/console_lines.hpp"
#include "base/format.hpp"
#include "images/plot_frame.hpp"
#include "state/contstuff.hpp"
#include "state/control.hpp"
#include "state/io.hpp"
#include "state/plotpars.hpp"

namespace orv {

void frame_images(ImageState& images, FrameProducts& prod, int inum, const RaftState& rafts) {
  console::line(console::always, "    ...plotting");
  console::flush(console::always);
  // The images follow continent 1 when it is a fixed raft drawn at its
  // current place.
  double cxo = 0, cyo = 0, cvxo = 0, cvyo = 0;
  const contstuff_t& c = contstuff;
  // Otherwise all four values stay zero. A raft now at 0.7 that started at 0.5 gives an offset of
  // 0.2.
  if (control.cont_rafts && c.cont_offsetplot && !c.rafts_move) {
    cxo = rafts.cont_xy(1, 1) - c.cont_startpos(1, 1);
    cyo = rafts.cont_xy(2, 1) - c.cont_startpos(2, 1);
    cvxo = rafts.cont_v(1, 1);
    cvyo = rafts.cont_v(2, 1);
  }
  plot_frame(images, prod.inputs(), plotpars.plot_file_stem, inum, cxo, cyo, cvxo, cvyo, &prod);
}

}  // namespace orv
