// An independent reader of tracer files for the tests: it parses the
// header word by word as the file layout describes it and returns the
// records, without using the system's file layer.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace orv::tracertest {

struct TracerFile {
  int magic = 0, istep = 0, ntracervar = 0, geometry = 0, ntraceelements = 0;
  float aspect[2] = {0, 0};
  float time = 0, ideal_mass = 0, r_cmb = 0;
  std::vector<int> ntrg;
  std::vector<std::string> names;
  std::vector<float> outgassed;
  std::vector<std::vector<float>> records;
  std::size_t bytes = 0, consumed = 0;
};

// Reads a file of 4-byte words in this machine's byte order.
inline TracerFile read_tracer_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TracerFile f;
  f.bytes = b.size();
  std::size_t o = 0;
  auto i4 = [&]() {
    std::int32_t v = 0;
    if (o + 4 <= b.size()) std::memcpy(&v, &b[o], 4);
    o += 4;
    return static_cast<int>(v);
  };
  auto r4 = [&]() {
    float v = 0;
    if (o + 4 <= b.size()) std::memcpy(&v, &b[o], 4);
    o += 4;
    return v;
  };
  f.magic = i4();
  f.aspect[0] = r4();
  f.aspect[1] = r4();
  f.istep = i4();
  f.time = r4();
  f.ntracervar = i4();
  const int nb = f.magic % 100;
  for (int i = 0; i < nb; ++i) f.ntrg.push_back(i4());
  f.ideal_mass = r4();
  f.geometry = i4();
  if (f.geometry > 0) f.r_cmb = r4();
  for (int i = 0; i < f.ntracervar && o + 16 <= b.size(); ++i, o += 16) f.names.emplace_back(&b[o], 16);
  f.ntraceelements = i4();
  for (int i = 0; i < f.ntraceelements; ++i) f.outgassed.push_back(r4());
  int total = 0;
  for (int n : f.ntrg) total += n;
  for (int k = 0; k < total && o + 4 * static_cast<std::size_t>(f.ntracervar) <= b.size(); ++k) {
    std::vector<float> r;
    for (int s = 0; s < f.ntracervar; ++s) r.push_back(r4());
    f.records.push_back(r);
  }
  f.consumed = o;
  return f;
}

}  // namespace orv::tracertest
