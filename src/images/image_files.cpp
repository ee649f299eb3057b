/*
 * Writes a raster of palette indices as a numbered PPM or PNG file. imgwrite checks type, size and
 * file name on every process, then only the one with control.me0 set goes on to write. A PPM is
 * coloured row by row straight into the file; a PNG takes a detour through packed 64-bit colours,
 * which write_png splits into bytes and has encode_png compress in memory before they reach the
 * file.
 */
#include "images/image_files.hpp"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <vector>

#ifdef ORVANE_HAVE_PNG
#include <png.h>
#endif

#include "base/console_lines.hpp"
#include "base/fatal.hpp"
#include "base/fileout.hpp"
#include "base/format.hpp"
#include "base/text.hpp"
#include "parallel/utilities.hpp"
#include "state/control.hpp"
#include "state/plotpars.hpp"

namespace orv {
namespace {


// The largest size the 4-column fields of the PPM header can hold.
constexpr int ppm_max_size = 9999;

void ppmwrite(const std::string& name, std::span<const std::uint8_t> pix, int nhp, int nvp, const Palette& pal) {
  const std::string header = ppm_header(nhp, nvp);
  std::string reason;
  std::optional<OutFile> f = OutFile::try_open(name, OutFile::Mode::replace, &reason);
  if (!f) ORV_FAIL(local, "ERROR - cannot open file in ppmwrite: " + name + ": " + reason);
  f->write(header);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(3) * nhp);
  for (int r = 0; r < nvp; ++r) {
    for (int c = 0; c < nhp; ++c) {
      // pix is stored row after row: with nhp = 4 the pixel at r = 2, c = 1 is pix[9]. An index j
      // = 5 takes the palette entries 15, 16 and 17, so pal needs three entries for each index
      // that occurs.
      const int j = pix[static_cast<std::size_t>(r) * nhp + c];
      for (int k = 0; k < 3; ++k) row[3 * c + k] = pal[3 * j + k];
    }
    f->write(row.data(), row.size());
  }
  f->close();
}

#ifdef ORVANE_HAVE_PNG
void png_append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Given so that libpng does not fall back on its own flush, which would take the I/O pointer, here
// a vector, for a C FILE.
void png_no_flush(png_structp) {}

// Encodes the rows into `out`; false after printing a message when libpng
// cannot start or fails. Holds no object with a destructor, because a
// libpng error returns here through longjmp.
bool encode_png(std::vector<unsigned char>* out, png_bytep* rows, int columns, int nrows, double gamma) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    console::text(console::always, "void fImageT<T>::writePNG(const string&) const");
    console::flush(console::always);
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    console::text(console::always, "void fImageT<T>::writePNG(const string&) const");
    console::flush(console::always);
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // setjmp returns 0 now and non-zero when a libpng call below fails, so it must precede them. png
  // and info are set before it and stay unchanged until the clean-up, hence they are still usable
  // here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, png_append, png_no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(columns), static_cast<png_uint_32>(nrows), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_gAMA(png, info, gamma);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}
#endif

}  // namespace

bool png_present() {
#ifdef ORVANE_HAVE_PNG
  return true;
#else
  return false;
#endif
}

std::string image_file_name(const std::string& namestem, int num, const std::string& ext) {
  if (num < 0 || num > 99999)
    ORV_FAIL(collective, "ERROR: frame number " + std::to_string(num) + " does not fit the 5 digits of an image file name");
  const std::string name = trimmed(namestem) + cnum(num) + ext;
  // The limit covers the whole name, with digits and extension.
  if (name.size() > 99) ORV_FAIL(collective, "ERROR: image file name longer than 99 characters: " + name);
  return name;
}

std::string ppm_header(int nhp, int nvp) {
  if (nhp > ppm_max_size || nvp > ppm_max_size)
    ORV_FAIL(collective, "ERROR in ppmwrite: an image of " + std::to_string(nhp) + " x " + std::to_string(nvp) +
               " pixels does not fit the PPM header (at most " + std::to_string(ppm_max_size) + " per side)");
  // Each size takes four columns, so 640 x 480 gives two right-aligned fields and a header of 18
  // bytes in all. The last blank is the single whitespace the format requires before the pixel
  // data.
  return "P6 " + fformat("(i4)", nhp).substr(0, 4) + " " + fformat("(i4)", nvp).substr(0, 4) + "  255 ";
}

double png_file_gamma() {
  const char* s = std::getenv("SCREEN_GAMMA");
  if (s == nullptr) return 0.4;
  const double screen = std::atof(s);
  const double g = 1.0 / screen;
  // SCREEN_GAMMA = 2.2 gives about 0.4545. Text that is no number reads as 0 through atof, and
  // zero or negative values fall back to 0.4; so does a value so small that its reciprocal
  // overflows.
  return screen > 0 && std::isfinite(g) ? g : 0.4;
}

int write_png(const std::string& file_name, std::span<const std::int64_t> img, int columns, int rows) {
  // The length 2 keeps the NUL in the search set, which would otherwise end the literal. Without a
  // blank or NUL the whole name is used.
  const std::string name = file_name.substr(0, file_name.find_first_of(std::string(" \0", 2)));
#ifdef ORVANE_HAVE_PNG
  std::string reason;
  std::optional<OutFile> f = OutFile::try_open(name, OutFile::Mode::replace, &reason);
  if (!f) {
    console::text(console::always,
                  " write_png: error opening image file - check directory exists \n " + free_line(name + ": " + reason));
    console::flush(console::always);
    return -1;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(3) * columns * rows);
  std::vector<png_bytep> row_ptr(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    row_ptr[r] = bytes.data() + static_cast<std::size_t>(3) * columns * r;
    for (int c = 0; c < columns; ++c) {
      const std::int64_t v = img[static_cast<std::size_t>(r) * columns + c];
      // The lowest byte is red: 33023 = 255 + 256 x 128 splits into 255, 128 and 0.
      for (int k = 0; k < 3; ++k) row_ptr[r][3 * c + k] = static_cast<unsigned char>((v >> (8 * k)) & 0xff);
    }
  }
  std::vector<unsigned char> encoded;
  if (!encode_png(&encoded, row_ptr.data(), columns, rows, png_file_gamma()))
    ORV_FAIL(local, "ERROR writing image file " + name + ": libpng failed");
  f->write(encoded.data(), encoded.size());
  f->close();
  return 0;
#else
  ORV_FAIL(local, "ERROR writing image file " + name + ": the PNG writer is not built in");
#endif
}

void imgwrite(const std::string& namestem, int num, std::span<const std::uint8_t> pix, int nhp, int nvp,
              const Palette& pal) {
  imgwrite(namestem, num, pix, nhp, nvp, pal, plotpars.imgtype);
}

void imgwrite(const std::string& namestem, int num, std::span<const std::uint8_t> pix, int nhp, int nvp,
              const Palette& pal, const std::string& imgtype) {
  const std::string type = trimmed(imgtype);
  if (type != "png" && type != "ppm") ORV_FAIL(collective, "ERROR: imgtype must be png or ppm");
  // pix may be larger than the image; the raster is then its first nhp x nvp entries.
  ORV_CHECK(nhp > 0 && nvp > 0 && static_cast<long>(nhp) * nvp <= static_cast<long>(pix.size()),
            "raster of " + std::to_string(nhp) + " x " + std::to_string(nvp) + " pixels exceeds its buffer");
  const std::string name = image_file_name(namestem, num, "." + type);
  if (type == "ppm") {
    ppm_header(nhp, nvp);  // an image too large for the header ends the run on every process
    if (control.me0) ppmwrite(name, pix, nhp, nvp, pal);
    return;
  }
  if (!control.me0) return;
  std::vector<std::int64_t> packed(static_cast<std::size_t>(nhp) * nvp);
  for (std::size_t k = 0; k < packed.size(); ++k) {
    const int j = pix[k];
    // Packs in the byte order that write_png unpacks, so a change here needs one there.
    packed[k] = pal[3 * j] + 256 * pal[3 * j + 1] + 65536 * pal[3 * j + 2];
  }
  if (write_png(name, packed, nhp, nvp) != 0) ORV_FAIL(local, "ERROR writing image file");
}

}  // namespace orv
