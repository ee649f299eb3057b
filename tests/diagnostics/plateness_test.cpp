// Plateness of a surface list: the selection order by decreasing rate and
// the area fractions that carry 80 % and 90 % of the deformation.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "diagnostics/plateness.hpp"

namespace orv {
namespace {

// The selection exactly as stated: for each position, the first entry of
// the largest strictly positive rate from there on is exchanged into it.
void naive_selection(std::vector<surface_rate>& l) {
  const int n = static_cast<int>(l.size());
  for (int ic = 0; ic < n; ++ic) {
    int best = ic;
    double bestval = 0;
    for (int i = ic; i < n; ++i)
      if (l[i].rate > bestval) {
        bestval = l[i].rate;
        best = i;
      }
    std::swap(l[ic], l[best]);
  }
}

TEST(Plateness, FractionsOfSmallLists) {
  struct Case {
    const char* name;
    std::vector<surface_rate> list;
    double f80, f90;
  };
  const Case cases[] = {
      {"rates 10, 1, 1 on equal areas", {{10, 1}, {1, 1}, {1, 1}}, 1.0 / 3, 2.0 / 3},
      {"the same, largest last", {{1, 1}, {1, 1}, {10, 1}}, 1.0 / 3, 2.0 / 3},
      {"surface at rest", {{0, 1}, {0, 2}, {0, 1}}, 0, 0},
      {"one deforming cell", {{0, 1}, {3, 0.5}, {0, 2.5}}, 0.5 / 4, 0.5 / 4},
      // Equal rates keep list order: 80 % needs the first 4 entries, 90 % all.
      {"equal rates", {{2, 1}, {2, 2}, {2, 1}, {2, 3}, {2, 1}}, 7.0 / 8, 1.0},
      {"no surface cell", {}, 0, 0},
      {"only filler entries", {{0, 0}, {0, 0}}, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<surface_rate> l = c.list;
    const plateness_result r = plateness_of_list(l);
    EXPECT_EQ(r.failed_at, 0) << c.name;
    EXPECT_DOUBLE_EQ(r.f80, c.f80) << c.name;
    EXPECT_DOUBLE_EQ(r.f90, c.f90) << c.name;
  }
}

// The fast selection gives exactly the order of the quadratic one, ties
// and zero rates included (the order decides which of equal rates, with
// different areas, reach a threshold).
TEST(Plateness, SelectionOrderEqualsTheQuadraticSelection) {
  std::mt19937 gen(7);
  for (int n : {1, 2, 7, 64, 257}) {
    std::uniform_int_distribution<int> level(0, 4), area(1, 9);
    std::vector<surface_rate> l(n);
    for (surface_rate& e : l) e = {0.5 * level(gen), 0.1 * area(gen)};
    std::vector<surface_rate> fast = l, slow = l;
    select_by_rate(fast);
    naive_selection(slow);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(fast[i].rate, slow[i].rate) << "n=" << n << " position " << i;
      ASSERT_EQ(fast[i].area, slow[i].area) << "n=" << n << " position " << i;
    }
  }
}

}  // namespace
}  // namespace orv
