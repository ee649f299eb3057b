/*
 * Makes one pass over the table of frame outputs and sends each enabled row to the writer for its
 * kind. Field, spectrum and harmonics rows get their values from the row's own data function,
 * called with the frame's products and a scratch area; tracer rows go straight to the tracer store
 * among the inputs. The order of the rows is the order in which the files appear.
 */
#include "driver/frame_writer.hpp"

#include <string>

#include "base/fatal.hpp"
#include "diagnostics/spectrum_files.hpp"
#include "images/frame_outputs.hpp"
#include "output/field_file.hpp"
#include "parallel/field_layout.hpp"
#include "state/grid.hpp"
#include "state/io.hpp"
#include "tracers/tracer_diagnostics.hpp"
#include "tracers/tracer_file.hpp"

namespace orv {

void write_frame(FrameProducts& prod, int inum, int istep, double total_time, double erupta_total) {
  const FrameFields& f = prod.inputs();
  const std::string& name = io.output_file_stem;
  // Has to come before the next line, which dereferences the walls pointer.
  ORV_CHECK(f.walls != nullptr, "write_frame", "the field files of a frame without the wall values");
  const double bott_val = f.walls->bott_val;  // the bottom wall temperature in force, in each file's header
  // Made once, outside the loop, so every data function gets the same scratch area and each result
  // is written before the next row's function runs.
  FrameWork work{FArray<double, 4>(scalar_layout(grid.gl)), {}};
  for (const FrameOutputRow& row : frame_output_table()) {
    // Rows without a writer are dropped before their switch is consulted; an image or profile row
    // that does carry one ends in the failure branch below.
    if (row.write == nullptr || !frame_output_on(row, f)) continue;
    switch (row.kind) {
      case FrameOutputKind::scalar_file:
        write_scalar_field(name, row.suffix, inum, row.data(prod, work).s, istep, total_time, erupta_total, bott_val);
        break;
      case FrameOutputKind::vector_file:
        write_vector_field(name, row.suffix, inum, row.data(prod, work).v, 1.0, istep, total_time, erupta_total,
                           bott_val);
        break;
      case FrameOutputKind::surface_file:
        write_2d_fields(name, row.suffix, inum, row.data(prod, work).s, istep, total_time, erupta_total, bott_val,
                        row.nfields);
        break;
      case FrameOutputKind::spectrum_file:
        write_shm_spec_ascii(row.data(prod, work).spec, io.lmax, grid.nztot, name, row.suffix, inum);
        break;
      case FrameOutputKind::harmonics_file:
        write_sphharm_ascii(row.data(prod, work).lm, io.lmax, name, row.suffix, inum);
        break;
      case FrameOutputKind::tracer_file:
        write_tracers(*f.tracers, name, inum, istep, total_time);
        break;
      case FrameOutputKind::basalt_profile:
        write_basalt_profile(*f.tracers, name, inum, total_time);
        break;
      case FrameOutputKind::image:
      case FrameOutputKind::profile:
        ORV_FAIL(local, "write_frame: a file row of another kind");
    }
  }
}

}  // namespace orv
