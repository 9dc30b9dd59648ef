// Bounds-checked tables with explicit lower and upper bounds per dimension, in the manner of
// the analysis' module arrays: redim clears, redim_preserve keeps what overlaps. A subscript
// outside the bounds raises a subscript error; nothing is read or written past the end.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/vb_math.h"

namespace tavo {

struct Bounds {
    long lower = 0;
    long upper = -1;  // upper < lower: an empty dimension
};

// Storage of number tables: zeroed memory, made without writing, and an element made without a
// value is left as it came, so a table's zeros cost nothing until its pages are used. A large
// table takes fresh pages of its own from the system (zero until written, and given back whole
// when freed); a small one comes from calloc. Large blocks are not left to malloc: once it has
// given back a large block it serves later ones from its heap, and clears them by writing zeros
// over pages the table may never use. Only whole new allocations are made this way (never a
// resize within the capacity, whose elements would keep old values).
inline constexpr std::size_t kFreshPagesBytes = 32 * 1024;

template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        if (n * sizeof(T) >= kFreshPagesBytes) {
            void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            return static_cast<T*>(p);
        }
        void* p = std::calloc(n, sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) >= kFreshPagesBytes)
            ::munmap(p, n * sizeof(T));
        else
            std::free(p);
    }
    // An element made without a value is the number the zeroed storage already holds (of value
    // 0); a placement new without a value would make a new one of indeterminate value, which the
    // optimiser may take as any value at all.
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        if constexpr (sizeof...(Args) == 0 && std::is_arithmetic_v<U>)
            return;
        else if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <typename T, std::size_t Rank>
class Table {
    static_assert(Rank >= 1 && Rank <= 5, "tables have one to five dimensions");
    static_assert(!std::is_same_v<T, bool>, "use a 16-bit integer for flags");

    static constexpr bool kZeroedStorage = std::is_arithmetic_v<T>;
    using Storage =
        std::conditional_t<kZeroedStorage, std::vector<T, ZeroedAllocator<T>>, std::vector<T>>;

public:
    Table() { bounds_.fill(Bounds{}); }
    Table(std::initializer_list<Bounds> bounds) { redim(bounds); }
    Table(const Table& other)
        : bounds_(other.bounds_), count_(other.count_), data_(copy_of(other.data_))
    {
    }
    // A table moved from is left empty, so that a subscript into it raises the subscript error.
    Table(Table&& other) noexcept
        : bounds_(other.bounds_), count_(other.count_), data_(std::move(other.data_))
    {
        other.bounds_.fill(Bounds{});
        other.count_ = 0;
        other.data_.clear();
    }
    Table& operator=(const Table& other)
    {
        if (this != &other) {
            Storage data = copy_of(other.data_);
            bounds_ = other.bounds_;
            count_ = other.count_;
            data_ = std::move(data);
        }
        return *this;
    }
    Table& operator=(Table&& other) noexcept
    {
        if (this != &other) {
            bounds_ = other.bounds_;
            count_ = other.count_;
            data_ = std::move(other.data_);
            other.bounds_.fill(Bounds{});
            other.count_ = 0;
            other.data_.clear();
        }
        return *this;
    }

    // New bounds; every element becomes T{} (0 for numbers, "" for texts).
    void redim(std::initializer_list<Bounds> bounds)
    {
        std::array<Bounds, Rank> b = to_array(bounds);
        bounds_ = b;
        count_ = element_count(b);
        if constexpr (kZeroedStorage)
            data_ = Storage();
        else
            data_.assign(count_, T{});
    }

    // New bounds keeping the elements whose subscripts lie within both the old and new bounds.
    void redim_preserve(std::initializer_list<Bounds> bounds)
    {
        Table<T, Rank> old = std::move(*this);
        redim(bounds);
        if (old.data_.empty() || count_ == 0) return;
        storage();
        std::array<long, Rank> idx{};
        copy_overlap(old, idx, 0);
    }

    // Every element back to T{}, bounds unchanged. A large number table gives its storage back
    // instead of writing zeros over pages it may never have used.
    void clear()
    {
        if constexpr (kZeroedStorage) {
            if (data_.size() * sizeof(T) >= kFreshPagesBytes) {
                data_ = Storage();
                return;
            }
        }
        std::fill(data_.begin(), data_.end(), T{});
    }
    void fill(const T& value)
    {
        if (count_ == 0) return;
        storage();
        std::fill(data_.begin(), data_.end(), value);
    }

    // Takes the storage now, untouched: an allocation that fails is met here rather than at the
    // first subscript.
    void allocate() { storage(); }

    long lbound(std::size_t dim = 0) const { return bounds_.at(dim).lower; }
    long ubound(std::size_t dim = 0) const { return bounds_.at(dim).upper; }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }

    template <typename... I>
    T& operator()(I... index)
    {
        static_assert(sizeof...(I) == Rank, "wrong number of subscripts");
        const std::size_t at = offset({to_subscript(index)...});
        return storage()[at];
    }
    template <typename... I>
    const T& operator()(I... index) const
    {
        static_assert(sizeof...(I) == Rank, "wrong number of subscripts");
        const std::size_t at = offset({to_subscript(index)...});
        return storage()[at];
    }

    // True when the subscripts lie within the bounds.
    template <typename... I>
    bool contains(I... index) const
    {
        std::array<long, Rank> idx{to_subscript(index)...};
        for (std::size_t d = 0; d < Rank; ++d)
            if (idx[d] < bounds_[d].lower || idx[d] > bounds_[d].upper) return false;
        return true;
    }

private:
    template <typename I>
    static long to_subscript(I index)
    {
        if constexpr (std::is_floating_point_v<I>) {
            // Subscripts held as real numbers are rounded half to even, as a conversion does.
            if (!std::isfinite(index) || std::fabs(index) > 2.0e9)
                raise_error(ErrorKind::subscript, "subscript out of range");
            return static_cast<long>(std::nearbyint(index));
        } else {
            static_assert(std::is_integral_v<I>, "subscripts are numbers");
            return static_cast<long>(index);
        }
    }

    static std::array<Bounds, Rank> to_array(std::initializer_list<Bounds> bounds)
    {
        if (bounds.size() != Rank)
            raise_error(ErrorKind::invalid_argument, "wrong number of bounds");
        std::array<Bounds, Rank> b{};
        std::size_t d = 0;
        for (const Bounds& x : bounds) b[d++] = x;
        return b;
    }

    static std::size_t element_count(const std::array<Bounds, Rank>& b)
    {
        std::size_t n = 1;
        for (const Bounds& x : b) {
            if (x.upper < x.lower) return 0;
            n *= static_cast<std::size_t>(x.upper - x.lower + 1);
        }
        return n;
    }

    std::size_t offset(const std::array<long, Rank>& idx) const
    {
        std::size_t off = 0;
        for (std::size_t d = 0; d < Rank; ++d) {
            const Bounds& b = bounds_[d];
            if (idx[d] < b.lower || idx[d] > b.upper)
                raise_error(ErrorKind::subscript, "subscript out of range");
            off = off * static_cast<std::size_t>(b.upper - b.lower + 1) +
                  static_cast<std::size_t>(idx[d] - b.lower);
        }
        return off;
    }

    // Copies the elements of `old` whose subscripts lie within both bounds, a run of the last
    // dimension at a time (the runs are contiguous in both tables).
    void copy_overlap(const Table& old, std::array<long, Rank>& idx, std::size_t dim)
    {
        const long lo = std::max(old.bounds_[dim].lower, bounds_[dim].lower);
        const long hi = std::min(old.bounds_[dim].upper, bounds_[dim].upper);
        if (lo > hi) return;
        if (dim + 1 == Rank) {
            idx[dim] = lo;
            const std::size_t from = old.offset(idx);
            const std::size_t to = offset(idx);
            std::copy_n(old.data_.begin() + static_cast<std::ptrdiff_t>(from), hi - lo + 1,
                        data_.begin() + static_cast<std::ptrdiff_t>(to));
            return;
        }
        for (long i = lo; i <= hi; ++i) {
            idx[dim] = i;
            copy_overlap(old, idx, dim + 1);
        }
    }

    // A copy of a table's storage; number tables are copied as one block into zeroed storage.
    static Storage copy_of(const Storage& from)
    {
        if constexpr (kZeroedStorage) {
            Storage to(from.size());
            std::copy(from.begin(), from.end(), to.begin());
            return to;
        } else {
            return from;
        }
    }

    // The elements. A number table takes its zeroed storage at the first subscript into it, so
    // that a table sized but never used (most of a session's tables for a given model and road)
    // costs neither memory nor the clearing of it. A subscript made through a const table takes
    // it as well: every reference handed out points into the one storage the table keeps until
    // its next redim or clear. A const table is thus no more safe to read from two threads at
    // once than to write.
    Storage& storage() const
    {
        if (data_.size() != count_) [[unlikely]]
            data_ = Storage(count_);
        return data_;
    }

    std::array<Bounds, Rank> bounds_{};
    std::size_t count_ = 0;  // elements within the bounds
    mutable Storage data_;   // empty, or count_ elements
};

template <typename T>
using Table1 = Table<T, 1>;
template <typename T>
using Table2 = Table<T, 2>;
template <typename T>
using Table3 = Table<T, 3>;
template <typename T>
using Table4 = Table<T, 4>;

}  // namespace tavo
