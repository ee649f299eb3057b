// Arrays with Fortran-style bounds: every index has its own lower and upper
// bound, the first index runs fastest in memory. FArray owns its storage;
// FView is a cheap non-owning window with the same indexing, used to pass
// fields, levels and work arrays around (also onto flat buffers).
//
// Indexing is plain pointer arithmetic. Configure with ORVANE_BOUNDS_CHECK
// to check every index against its bounds (the test build does). Indices
// must be integers: a floating-point index does not compile.
//
// FView<T,R> converts to FView<const T,R>, the form a routine takes when it
// only reads; a const FArray hands out only read-only views.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace orv {

// Inclusive index range lo..hi; hi < lo means an empty dimension.
struct Range {
  int lo = 1;
  int hi = 0;
  constexpr Range() = default;
  constexpr Range(int l, int h) : lo(l), hi(h) {}
  // In 64 bits: hi - lo + 1 leaves the 32-bit range for hi near its maximum.
  constexpr std::int64_t extent() const { return hi >= lo ? std::int64_t{hi} - lo + 1 : 0; }
};

[[noreturn]] void farray_bounds_failure(int dim, long index, int lo, int hi);
[[noreturn]] void farray_size_failure();
[[noreturn]] void farray_alloc_failure(std::size_t elements, std::size_t element_size);

// Names what the arrays allocated while it lives are for ("the field
// arrays"): an allocation that fails then says what could not be allocated.
// Scopes nest; the innermost one counts.
class AllocScope {
 public:
  explicit AllocScope(const char* what);
  ~AllocScope();
  AllocScope(const AllocScope&) = delete;
  AllocScope& operator=(const AllocScope&) = delete;
  // The innermost scope's text, or "an array" outside every scope.
  static const char* current();

 private:
  const char* previous_;
};

// Index types accepted by the arrays: integers only.
template <class... I>
concept FIndices = (std::is_integral_v<I> && ...);

template <class T, int R>
class FView {
  static_assert(R >= 1 && R <= 7, "rank 1 to 7");

 public:
  FView() = default;

  // A view onto `data`, which holds the array in storage order.
  template <class... Rs>
    requires(sizeof...(Rs) == R && (std::is_convertible_v<Rs, Range> && ...))
  FView(T* data, Rs... rs) : data_(data) {
    std::array<Range, R> b{Range(rs)...};
    set_bounds(b);
  }
  FView(T* data, const std::array<Range, R>& b) : data_(data) { set_bounds(b); }

  // A writable view reads as a read-only one.
  template <class U>
    requires(std::is_same_v<T, const U>)
  FView(const FView<U, R>& o)
      : data_(o.data_), origin_(o.origin_), lo_(o.lo_), hi_(o.hi_), stride_(o.stride_), size_(o.size_) {}

  template <class... I>
    requires(sizeof...(I) == R && FIndices<I...>)
  inline T& operator()(I... idx) const {
    const long ix[R] = {static_cast<long>(idx)...};
#ifdef ORVANE_BOUNDS_CHECK
    for (int d = 0; d < R; ++d)
      if (ix[d] < lo_[d] || ix[d] > hi_[d]) farray_bounds_failure(d + 1, ix[d], lo_[d], hi_[d]);
#endif
    return origin_[row_offset(ix, std::make_index_sequence<R - 1>{}) + ix[0]];
  }

  T* data() const { return data_; }
  std::size_t size() const { return size_; }
  int lbound(int dim) const { return lo_[dim - 1]; }  // dim counts from 1
  int ubound(int dim) const { return hi_[dim - 1]; }
  std::int64_t extent(int dim) const { return range(dim).extent(); }
  Range range(int dim) const { return Range(lo_[dim - 1], hi_[dim - 1]); }
  std::array<Range, R> bounds() const {
    std::array<Range, R> b;
    for (int d = 0; d < R; ++d) b[d] = Range(lo_[d], hi_[d]);
    return b;
  }
  T* begin() const { return data_; }
  T* end() const { return data_ + size_; }
  // Element at storage position k (0-based), whatever the bounds.
  T& flat(std::size_t k) const { return data_[k]; }
  void fill(const T& v) const {
    for (std::size_t k = 0; k < size_; ++k) data_[k] = v;
  }
  bool empty() const { return size_ == 0; }

 private:
  template <class, int>
  friend class FView;

  // Offset of the row (ix[1], ..., ix[R-1]) from the origin. Written out
  // without a loop, outermost index first: neighbours along the first index
  // share the whole sum, so a sweep over it keeps one row address and steps
  // by one element, as raw pointer code does.
  template <std::size_t... D>
  inline std::ptrdiff_t row_offset(const long (&ix)[R], std::index_sequence<D...>) const {
    std::ptrdiff_t row = 0;
    ((row += ix[R - 1 - D] * stride_[R - 1 - D]), ...);
    return row;
  }

  void set_bounds(const std::array<Range, R>& b) {
    std::ptrdiff_t stride = 1;
    std::ptrdiff_t shift = 0;
    size_ = 1;
    for (int d = 0; d < R; ++d) {
      lo_[d] = b[d].lo;
      hi_[d] = b[d].hi;
      stride_[d] = stride;
      shift += static_cast<std::ptrdiff_t>(b[d].lo) * stride;
      stride *= b[d].extent();
      size_ *= static_cast<std::size_t>(b[d].extent());
    }
    origin_ = data_ - shift;
  }

  T* data_ = nullptr;
  T* origin_ = nullptr;  // address of the (0,0,...) element, possibly outside the block
  std::array<int, R> lo_{};
  std::array<int, R> hi_{};
  std::array<std::ptrdiff_t, R> stride_{};
  std::size_t size_ = 0;
};

template <class T, int R>
class FArray {
 public:
  FArray() = default;
  template <class... Rs>
    requires(sizeof...(Rs) == R && (std::is_convertible_v<Rs, Range> && ...))
  explicit FArray(Rs... rs) {
    allocate(std::array<Range, R>{Range(rs)...});
  }
  explicit FArray(const std::array<Range, R>& b) { allocate(b); }

  FArray(const FArray& o) { copy_from(o); }
  FArray& operator=(const FArray& o) {
    if (this != &o) copy_from(o);
    return *this;
  }
  FArray(FArray&& o) noexcept = default;
  // Assignment between arrays of the same bounds copies the elements in place,
  // so that the storage address stays put: registered pointers (the parameter
  // tables point into the records' arrays) survive a record being reset.
  FArray& operator=(FArray&& o) noexcept {
    if (this == &o) return *this;
    if (allocated() && o.allocated() && same_bounds(o)) {
      for (std::size_t k = 0; k < o.size(); ++k) store_[k] = std::move(o.store_[k]);
    } else {
      store_ = std::move(o.store_);
      view_ = o.view_;
      o.view_ = FView<T, R>();
    }
    return *this;
  }

  template <class... Rs>
    requires(sizeof...(Rs) == R && (std::is_convertible_v<Rs, Range> && ...))
  void allocate(Rs... rs) {
    allocate(std::array<Range, R>{Range(rs)...});
  }
  // Allocates with the given bounds; every element is value-initialised (zero).
  void allocate(const std::array<Range, R>& b) {
    std::size_t n = 1;
    for (const Range& r : b) {
      const auto e = static_cast<std::size_t>(r.extent());
      if (e != 0 && n > max_elements / e) farray_size_failure();
      n *= e;
    }
    // A failed allocation returns null instead of throwing, also under the
    // address sanitizer, whose throwing operator new ends the program itself.
    T* p = new (std::nothrow) T[n > 0 ? n : 1]();
    if (p == nullptr) farray_alloc_failure(n, sizeof(T));
    store_.reset(p);
    view_ = FView<T, R>(store_.get(), b);
  }
  void deallocate() {
    store_.reset();
    view_ = FView<T, R>();
  }
  bool allocated() const { return store_ != nullptr; }

  template <class... I>
    requires(sizeof...(I) == R && FIndices<I...>)
  inline T& operator()(I... idx) {
    return view_(idx...);
  }
  template <class... I>
    requires(sizeof...(I) == R && FIndices<I...>)
  inline const T& operator()(I... idx) const {
    return view_(idx...);
  }

  // Writable view of a writable array; a const array gives a read-only view.
  FView<T, R> view() { return view_; }
  FView<const T, R> view() const { return view_; }
  operator FView<T, R>() { return view_; }
  operator FView<const T, R>() const { return view_; }

  T* data() { return view_.data(); }
  const T* data() const { return view_.data(); }
  std::size_t size() const { return view_.size(); }
  int lbound(int dim) const { return view_.lbound(dim); }
  int ubound(int dim) const { return view_.ubound(dim); }
  std::int64_t extent(int dim) const { return view_.extent(dim); }
  Range range(int dim) const { return view_.range(dim); }
  std::array<Range, R> bounds() const { return view_.bounds(); }
  T* begin() { return view_.begin(); }
  T* end() { return view_.end(); }
  const T* begin() const { return view_.begin(); }
  const T* end() const { return view_.end(); }
  T& flat(std::size_t k) { return view_.flat(k); }
  const T& flat(std::size_t k) const { return view_.flat(k); }
  void fill(const T& v) { view_.fill(v); }

 private:
  bool same_bounds(const FArray& o) const {
    for (int d = 1; d <= R; ++d)
      if (lbound(d) != o.lbound(d) || ubound(d) != o.ubound(d)) return false;
    return true;
  }
  void copy_from(const FArray& o) {
    if (!o.allocated()) {
      deallocate();
      return;
    }
    if (!allocated() || !same_bounds(o)) allocate(o.bounds());
    for (std::size_t k = 0; k < o.size(); ++k) store_[k] = o.store_[k];
  }

  static constexpr std::size_t max_elements = std::size_t(1) << 48;
  std::unique_ptr<T[]> store_;
  FView<T, R> view_;
};

}  // namespace orv
