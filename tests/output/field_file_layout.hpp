// An independent reader and writer of binary field files for the tests,
// written from the file layout alone (header words in order, the magic
// numbers, the per-process blocks in process-coordinate order), sharing no
// code with the program's reader and writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::fieldtest {

// A whole field file, header and data, as plain values.
struct FileImage {
  int magic = 9;  // without the 8000 of a wide file
  int nxtot = 1, nytot = 1, nztot = 1, nbtot = 1;
  double asp[2] = {1, 1};
  int nnx = 1, nny = 1, nnz = 1, nnb = 1;
  std::vector<double> ztable;  // 2*nztot+1
  double rcmb = -1;
  int istep = 0;
  double time = 0, erupta = 0, bott = 1;
  std::vector<double> coords;  // nxtot + nytot + nztot
  double scale = 1;            // four-value files
  int nval() const { return magic > 400 ? 4 : magic > 300 ? 3 : 1; }
  bool surface() const { return magic > 100 && magic < 200; }
  int plus() const { return (magic % 100 >= 9 && nval() >= 3) ? 1 : 0; }
  int ex() const { return nxtot + plus(); }
  int ey() const { return nytot + plus(); }
  std::vector<double> data;  // global values, x fastest, then y, z (or field), block, component last
  std::size_t index(int c, int b, int z, int y, int x) const {
    return ((((static_cast<std::size_t>(c) * nbtot + b) * nztot + z) * ey() + y) * ex() + x);
  }
  double& at(int c, int b, int z, int y, int x) { return data[index(c, b, z, y, x)]; }
  double at(int c, int b, int z, int y, int x) const { return data[index(c, b, z, y, x)]; }
  void size_data() { data.assign(static_cast<std::size_t>(nval()) * nbtot * nztot * ey() * ex(), 0.0); }
};

// Visits every data value of a file in file order, as f(c, b, z, y, x) with
// global indices: per process block (block coordinate, then z, y, x
// coordinate), its local blocks, z, y (pf more in a file with plus-side
// faces), x likewise, the components of a point together.
template <class F>
void for_each_data_value(const FileImage& im, int pf, F f) {
  const int nxp = im.nxtot / im.nnx, nyp = im.nytot / im.nny, nzp = im.nztot / im.nnz, nbp = im.nbtot / im.nnb;
  const int nzc = im.surface() ? 1 : im.nnz;
  for (int bc = 0; bc < im.nnb; ++bc)
    for (int zc = 0; zc < nzc; ++zc)
      for (int yc = 0; yc < im.nny; ++yc)
        for (int xc = 0; xc < im.nnx; ++xc)
          for (int b = 0; b < nbp; ++b)
            for (int z = 0; z < nzp; ++z)
              for (int y = 0; y < nyp + pf; ++y)
                for (int x = 0; x < nxp + pf; ++x)
                  for (int c = 0; c < im.nval(); ++c) f(c, bc * nbp + b, zc * nzp + z, yc * nyp + y, xc * nxp + x);
}

// ---------------------------------------------------------------------------
// Writing: the image in the layout the file format gives, with 4- or 8-byte
// words in this machine's order or reversed.
inline std::string encode(FileImage& im, bool wide, bool reversed, int version = 9) {
  std::string out;
  auto put = [&](const void* p, int n) {
    std::string w(static_cast<const char*>(p), n);
    if (reversed) w = std::string(w.rbegin(), w.rend());
    out += w;
  };
  auto word_i = [&](long long v) {
    if (wide) {
      std::int64_t x = v;
      put(&x, 8);
    } else {
      std::int32_t x = static_cast<std::int32_t>(v);
      put(&x, 4);
    }
  };
  auto word_r = [&](double v) {
    if (wide) {
      put(&v, 8);
    } else {
      float x = static_cast<float>(v);
      put(&x, 4);
    }
  };
  const int kind = im.magic / 100;
  word_i(kind * 100 + version + (wide ? 8000 : 0));
  word_i(im.nxtot);
  word_i(im.nytot);
  word_i(im.nztot);
  if (version > 6) word_i(im.nbtot);
  word_r(im.asp[0]);
  word_r(im.asp[1]);
  word_i(im.nnx);
  word_i(im.nny);
  word_i(im.nnz);
  if (version > 7) word_i(im.nnb);
  if (version > 1)
    for (double z : im.ztable) word_r(z);
  if (version > 6) word_r(im.rcmb);
  if (version > 2) {
    word_i(im.istep);
    word_r(im.time);
    if (version >= 5) word_r(im.erupta);
    if (version >= 6) word_r(im.bott);
    if (version > 3)
      for (double c : im.coords) word_r(c);
  }
  const int nval = im.nval();
  if (nval >= 3) word_r(im.scale);
  const int pf = version >= 9 && nval >= 3 ? 1 : 0;
  for_each_data_value(im, pf, [&](int c, int b, int z, int y, int x) {
    word_r(im.at(c, b, z, y, x) / (nval >= 3 ? im.scale : 1.0));
  });
  return out;
}

// ---------------------------------------------------------------------------
// Reading a file of 4-byte words in this machine's order; the byte offset
// of the first data word is returned in data_offset.
inline FileImage decode(const std::string& bytes, std::size_t* data_offset = nullptr) {
  std::size_t pos = 0;
  auto word = [&]() {
    if (pos + 4 > bytes.size()) throw std::runtime_error("file shorter than its layout");
    std::uint32_t w;
    std::memcpy(&w, bytes.data() + pos, 4);
    pos += 4;
    return w;
  };
  auto wi = [&]() { return static_cast<int>(static_cast<std::int32_t>(word())); };
  auto wr = [&]() {
    std::uint32_t w = word();
    float f;
    std::memcpy(&f, &w, 4);
    return static_cast<double>(f);
  };
  FileImage im;
  im.magic = wi();
  if (im.magic % 100 != 9) throw std::runtime_error("not a version-9 file");
  im.nxtot = wi();
  im.nytot = wi();
  im.nztot = wi();
  im.nbtot = wi();
  im.asp[0] = wr();
  im.asp[1] = wr();
  im.nnx = wi();
  im.nny = wi();
  im.nnz = wi();
  im.nnb = wi();
  for (int k = 0; k < 2 * im.nztot + 1; ++k) im.ztable.push_back(wr());
  im.rcmb = wr();
  im.istep = wi();
  im.time = wr();
  im.erupta = wr();
  im.bott = wr();
  for (int k = 0; k < im.nxtot + im.nytot + im.nztot; ++k) im.coords.push_back(wr());
  if (im.nval() >= 3) im.scale = wr();
  if (data_offset) *data_offset = pos;
  im.size_data();
  for_each_data_value(im, im.plus(), [&](int c, int b, int z, int y, int x) { im.at(c, b, z, y, x) = wr() * im.scale; });
  if (pos != bytes.size()) throw std::runtime_error("bytes left after the data: " + std::to_string(pos) + " of " + std::to_string(bytes.size()) + " magic " + std::to_string(im.magic) + " n " + std::to_string(im.nxtot) + "," + std::to_string(im.nytot) + "," + std::to_string(im.nztot)+ "," + std::to_string(im.nbtot) + " layout " + std::to_string(im.nnx) + "x" + std::to_string(im.nny) + "x" + std::to_string(im.nnz) + "x" + std::to_string(im.nnb));
  return im;
}

}  // namespace orv::fieldtest
