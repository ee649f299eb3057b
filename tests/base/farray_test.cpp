/*
 * Checks at run time that arrays keep their own index bounds and store the first index fastest,
 * that views share the storage they are laid on, and that assignment reuses storage. The
 * static_asserts settle at compile time which index types are accepted and which conversions
 * between writable and read-only views exist, so a breach there stops the build. The death tests
 * run the failing call in a child process and look at its exit status and at its message, which is
 * first sent to standard error because that is the stream EXPECT_EXIT matches.
 */
#include "base/farray.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "support/death_test_output.hpp"

namespace orv {
namespace {

TEST(FArray, FirstIndexFastestWithOwnBounds) {
  // The offset of an element is (ix+1) + 4*iy + 8*(iz-1), so a(2,1,2) is the last of the 16 at
  // 3+4+8 = 15.
  FArray<double, 3> a(Range{-1, 2}, Range{0, 1}, Range{1, 2});
  EXPECT_EQ(a.size(), 4u * 2u * 2u);
  int k = 0;
  for (int iz = 1; iz <= 2; ++iz)
    for (int iy = 0; iy <= 1; ++iy)
      for (int ix = -1; ix <= 2; ++ix) a(ix, iy, iz) = k++;
  for (std::size_t e = 0; e < a.size(); ++e) EXPECT_EQ(a.flat(e), static_cast<double>(e));
  EXPECT_EQ(a.lbound(1), -1);
  EXPECT_EQ(a.ubound(3), 2);
  EXPECT_EQ(a.extent(2), 2);
}

TEST(FArray, ViewOnFlatBufferSharesStorage) {
  FArray<int, 1> flat(Range{1, 6});
  // The view covers 3 by 2 elements, so v(2, 0) has offset 2 + 3*1 = 5, which is flat(6) in an
  // array counted from 1.
  FView<int, 2> v(flat.data(), Range{0, 2}, Range{-1, 0});
  v(2, 0) = 7;
  EXPECT_EQ(flat(6), 7);
  EXPECT_EQ(v.size(), 6u);
}

TEST(FArray, EmptyDimensionAndDeallocate) {
  // An upper bound below the lower one gives no elements, yet the array counts as allocated;
  // size() cannot stand in for allocated().
  FArray<double, 2> a(Range{1, 0}, Range{1, 3});
  EXPECT_EQ(a.size(), 0u);
  EXPECT_TRUE(a.allocated());
  a.deallocate();
  EXPECT_FALSE(a.allocated());
}

TEST(FArray, AssignmentOfEqualBoundsKeepsTheStorage) {
  struct Rec {
    FArray<double, 2> x{Range{1, 2}, Range{1, 3}};
  } rec;
  // Equal bounds must copy the values into the existing storage, so that pointers and views into a
  // record outlive its reset.
  double* before = rec.x.data();
  rec.x(2, 3) = 5;
  rec = Rec{};
  EXPECT_EQ(rec.x.data(), before);
  EXPECT_EQ(rec.x(2, 3), 0.0);
  Rec other;
  other.x(1, 1) = 3;
  rec = other;
  EXPECT_EQ(rec.x.data(), before);
  EXPECT_EQ(rec.x(1, 1), 3.0);
  // Different bounds take new storage.
  rec.x = FArray<double, 2>(Range{0, 1}, Range{0, 1});
  EXPECT_EQ(rec.x.lbound(1), 0);
}

TEST(FArray, ExtentOfTheWidestRangesIn64Bits) {
  constexpr int top = std::numeric_limits<int>::max();
  // The first extent is 2147483649, one more than an int can count to plus one, hence the 64-bit
  // type; a reversed range gives 0, not a negative number.
  EXPECT_EQ(Range(-1, top).extent(), std::int64_t{top} + 2);
  EXPECT_EQ(Range(std::numeric_limits<int>::min(), top).extent(), std::int64_t{1} << 32);
  EXPECT_EQ(Range(top, -1).extent(), 0);
}

// Failed allocations end the run naming what was being allocated.
TEST(FArrayDeathTest, FailedAllocationEndsTheRun) {
  // The scope supplies the words "the test arrays" in both messages below and must be alive while
  // allocate runs.
  AllocScope scope("the test arrays");
  FArray<char, 3> a;
  EXPECT_EXIT((testsupport::stdout_to_stderr(), a.allocate(Range{0, 1 << 30}, Range{0, 1 << 30}, Range{0, 1 << 30})),
              ::testing::ExitedWithCode(1),
              testsupport::literal("ERROR: cannot allocate the test arrays: array too large to allocate"));
  // Below the element-count limit but far beyond any memory: the allocation
  // itself fails.
  FArray<double, 2> huge;
  EXPECT_EXIT((testsupport::stdout_to_stderr(), huge.allocate(Range{1, 1 << 30}, Range{1, 1 << 16})),
              ::testing::ExitedWithCode(1),
              testsupport::literal("ERROR: cannot allocate the test arrays: an array of 70368744177664 elements of 8 "
                                   "bytes (536870912 MiB)"));
}

// Indices must be integers: a floating-point index must not compile, for
// the owning array as for the view. (Checked at compile time.)
template <class A, class... I>
concept Indexable = requires(A a, I... i) { a(i...); };
// These two show that the concept can hold at all; without them the refusals below could pass for
// an unrelated reason.
static_assert(Indexable<FView<double, 2>, int, long>);
static_assert(Indexable<FArray<double, 2>&, int, int>);
static_assert(!Indexable<FView<double, 2>, double, int>);
static_assert(!Indexable<FView<double, 2>, int, float>);
static_assert(!Indexable<FArray<double, 2>&, double, int>);
static_assert(!Indexable<const FArray<double, 2>&, int, double>);

// A view writes only through a writable source: a read-only view and a
// const array give const elements; a writable view converts to a read-only one.
static_assert(std::is_convertible_v<FView<double, 4>, FView<const double, 4>>);
static_assert(!std::is_convertible_v<FView<const double, 4>, FView<double, 4>>);
static_assert(std::is_same_v<decltype(std::declval<const FArray<double, 3>&>().view()), FView<const double, 3>>);
static_assert(std::is_same_v<decltype(std::declval<FArray<double, 3>&>().view()), FView<double, 3>>);
static_assert(!std::is_convertible_v<const FArray<double, 3>&, FView<double, 3>>);
static_assert(std::is_convertible_v<const FArray<double, 3>&, FView<const double, 3>>);
static_assert(std::is_convertible_v<FArray<double, 3>&, FView<const double, 3>>);

double sum_of(FView<const double, 2> v) {
  double s = 0;
  for (int j = v.lbound(2); j <= v.ubound(2); ++j)
    for (int i = v.lbound(1); i <= v.ubound(1); ++i) s += v(i, j);
  return s;
}

TEST(FArray, ReadOnlyViewKeepsBoundsAndStorage) {
  FArray<double, 2> a(Range{-1, 1}, Range{2, 3});
  a(-1, 2) = 1.5;
  a(1, 3) = 2.5;
  FView<double, 2> w = a;
  const FView<const double, 2> r = w;
  EXPECT_EQ(r.data(), a.data());
  EXPECT_EQ(r.lbound(1), -1);
  EXPECT_EQ(r.ubound(2), 3);
  EXPECT_EQ(&r(1, 3), &a(1, 3));
  const FArray<double, 2>& ca = a;
  EXPECT_EQ(sum_of(ca), 4.0);
  EXPECT_EQ(sum_of(w), 4.0);
}

#ifdef ORVANE_BOUNDS_CHECK
TEST(FArrayDeathTest, IndexOutsideBoundsEndsTheRun) {
  FArray<int, 2> a(Range{0, 1}, Range{0, 1});
  // Offset 2 still lies within the four stored elements, so a check of each dimension is needed to
  // catch it.
  EXPECT_EXIT(a(2, 0) = 1, ::testing::ExitedWithCode(1), "");
}
#endif

}  // namespace
}  // namespace orv
