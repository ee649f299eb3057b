// tracer_diff FILE_A FILE_B
//
// Compares the records of two tracer files as sets: each file's records
// (the single-precision words of every slot) are sorted, and the tool prints
// the record counts, the number of records of A that B holds word for word
// (as many times as A does), and, when the counts agree, the largest
// difference of any slot between the records paired in sorted order:
//   records <na> <nb> identical <k> max_diff <d>
// Two runs that hold the same tracers, stored in whatever order, give
// na = nb = k and max_diff 0. Runs on one process.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

#include "../tracers/tracer_file_reader.hpp"

namespace {

using Record = std::vector<float>;

// Orders records by their bit patterns, slot by slot.
bool bits_less(const Record& a, const Record& b) {
  for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &a[k], 4);
    std::memcpy(&y, &b[k], 4);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool bits_equal(const Record& a, const Record& b) { return !bits_less(a, b) && !bits_less(b, a); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tracer_diff FILE_A FILE_B\n";
    return 2;
  }
  auto a = orv::tracertest::read_tracer_file(argv[1]).records;
  auto b = orv::tracertest::read_tracer_file(argv[2]).records;
  std::sort(a.begin(), a.end(), bits_less);
  std::sort(b.begin(), b.end(), bits_less);
  long same = 0;
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (bits_equal(a[i], b[j])) {
      ++same, ++i, ++j;
    } else if (bits_less(a[i], b[j])) {
      ++i;
    } else {
      ++j;
    }
  }
  double dmax = 0;
  if (a.size() == b.size())
    for (std::size_t i = 0; i < a.size(); ++i)
      for (std::size_t k = 0; k < a[i].size() && k < b[i].size(); ++k)
        dmax = std::fmax(dmax, std::fabs(static_cast<double>(a[i][k]) - b[i][k]));
  std::cout << "records " << a.size() << " " << b.size() << " identical " << same << " max_diff " << dmax
            << std::endl;
  return 0;
}
