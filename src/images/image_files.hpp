// Image files: a raster of palette indices and a palette turned into a
// binary PPM or an 8-bit RGB PNG (libpng). Process 0 writes; a file is
// written under a temporary name and renamed when complete, and every
// write is checked.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "images/palettes.hpp"

namespace orv {

// Whether the PNG writer is built in.
bool png_present();

// The file name of an image: `namestem` with trailing blanks removed, the
// 5-digit zero-padded frame number `num` and the extension `ext` (".png" or
// ".ppm"). A frame number above 99999, or a name longer than 99 characters,
// would collide with another image's name: the run ends (every process
// alike).
std::string image_file_name(const std::string& namestem, int num, const std::string& ext);

// Writes one image of nhp x nvp pixels (raster `pix`, row-major, top row
// first) with palette `pal` in the format of plotpars.imgtype ("png" or
// "ppm"; anything else ends the run). Called by every process with the same
// raster; process 0 writes the file. A file that cannot be written ends the
// run.
void imgwrite(const std::string& namestem, int num, std::span<const std::uint8_t> pix, int nhp, int nvp,
              const Palette& pal);
// The same in the format `imgtype` ("png" or "ppm"; anything else ends the
// run): the type the image driver settled on for the run.
void imgwrite(const std::string& namestem, int num, std::span<const std::uint8_t> pix, int nhp, int nvp,
              const Palette& pal, const std::string& imgtype);

// The 18-byte header of a binary PPM of nhp x nvp pixels ("P6", sizes in
// 4 columns each, maximum 255, blanks between). Sizes above 9999 do not
// fit the header: the run ends (every process alike).
std::string ppm_header(int nhp, int nvp);

// Writes `file_name` (cut at its first blank) as an 8-bit RGB,
// Adam7-interlaced PNG with a gamma chunk (png_file_gamma) from the packed
// colours `img` (red + 256 green + 65536 blue, columns x rows in raster
// order). Returns 0, or -1 after printing a message when the file cannot be
// created. A failure of libpng or of a write ends the run.
int write_png(const std::string& file_name, std::span<const std::int64_t> img, int columns, int rows);

// Gamma written into PNG files: 1 / SCREEN_GAMMA when that environment
// variable holds a positive number, else 0.4.
double png_file_gamma();

}  // namespace orv
