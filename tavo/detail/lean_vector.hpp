// The growable array the runner keeps its lists in. std::vector brings dozens of functions per
// element type (allocator traits, iterator wrappers, relocation helpers) that a debug build emits
// one by one; the source holding main has some twenty element types, so most of its compile time
// went there. This one is what the runner needs and no more: plain pointers as iterators, one
// function per operation, elements that move without throwing.
#ifndef TAVO_DETAIL_LEAN_VECTOR_HPP
#define TAVO_DETAIL_LEAN_VECTOR_HPP

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "always_inline.hpp"

namespace tavo::detail {

// Untyped, so the one check of the byte count is emitted once for every element type.
inline void* lean_allocate(std::size_t count, std::size_t size)
{
    if (count > static_cast<std::size_t>(-1) / size)
        throw std::bad_alloc();
    std::size_t const bytes = count * size;
    return ::operator new(bytes);
}

// The growth of a list of plain values (numbers, pointers, small records of them), which move as
// bytes: one untyped function for every such element type, instead of a move loop for each.
inline void* lean_regrow(void* first, std::size_t size, std::size_t capacity, std::size_t element_size)
{
    void* const fresh = lean_allocate(capacity, element_size);
    if (size != 0)
        std::memcpy(fresh, first, size * element_size);
    ::operator delete(first);
    return fresh;
}

template <typename T>
class lean_vector {
    static_assert(std::is_nothrow_move_constructible<T>::value, "growth moves elements and must not throw");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "storage comes from plain operator new");

    T* first_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    // The bytes of one element; for a list of pointers that is a pointer's size, as it should be.
    static constexpr std::size_t element_size = sizeof(T); // NOLINT(bugprone-sizeof-expression): T is the element
    // Elements that are their bytes: no destructor to call, growth by lean_regrow.
    static constexpr bool plain = std::is_trivially_copyable<T>::value;

    // Takes storage for `capacity` elements, the present ones moved into it; whatever the caller
    // built in the room past them stays.
    void adopt(T* fresh, std::size_t capacity) noexcept
    {
        for (std::size_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(fresh + i)) T(static_cast<T&&>(first_[i]));
            first_[i].~T();
        }
        ::operator delete(first_);
        first_ = fresh;
        capacity_ = capacity;
    }

public:
    using value_type = T;
    using size_type = std::size_t;
    using reference = T&;
    using const_reference = T const&;
    using iterator = T*;
    using const_iterator = T const*;

    TAVO_DETAIL_ALWAYS_INLINE lean_vector() noexcept = default;
    // The constructors that fill delegate to the empty one, so a copy that throws part-way is
    // an object already constructed, and its destructor frees what was built.
    lean_vector(std::size_t count, T const& value) : lean_vector() { resize(count, value); }
    lean_vector(std::initializer_list<T> values) : lean_vector() { append(values.begin(), values.end()); }
    template <typename It, typename = decltype(*std::declval<It&>()), typename = decltype(++std::declval<It&>())>
    lean_vector(It first, It last) : lean_vector()
    {
        append(first, last);
    }
    lean_vector(lean_vector const& other) : lean_vector() { append(other.begin(), other.end()); }
    TAVO_DETAIL_ALWAYS_INLINE lean_vector(lean_vector&& other) noexcept : lean_vector() { swap(other); }
    // By value: one function copies or moves, then takes the result without throwing.
    lean_vector& operator=(lean_vector other) noexcept
    {
        swap(other);
        return *this;
    }
    // A list of plain values only frees its storage.
    ~lean_vector()
    {
        if constexpr (!plain)
            clear();
        ::operator delete(first_);
    }

    TAVO_DETAIL_ALWAYS_INLINE void swap(lean_vector& other) noexcept
    {
        T* const first = first_;
        std::size_t const size = size_, capacity = capacity_;
        first_ = other.first_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.first_ = first;
        other.size_ = size;
        other.capacity_ = capacity;
    }

    TAVO_DETAIL_ALWAYS_INLINE std::size_t size() const noexcept { return size_; }
    TAVO_DETAIL_ALWAYS_INLINE std::size_t capacity() const noexcept { return capacity_; }
    TAVO_DETAIL_ALWAYS_INLINE bool empty() const noexcept { return size_ == 0; }
    TAVO_DETAIL_ALWAYS_INLINE T* data() noexcept { return first_; }
    TAVO_DETAIL_ALWAYS_INLINE T const* data() const noexcept { return first_; }
    TAVO_DETAIL_ALWAYS_INLINE T* begin() noexcept { return first_; }
    TAVO_DETAIL_ALWAYS_INLINE T* end() noexcept { return first_ + size_; }
    TAVO_DETAIL_ALWAYS_INLINE T const* begin() const noexcept { return first_; }
    TAVO_DETAIL_ALWAYS_INLINE T const* end() const noexcept { return first_ + size_; }
    TAVO_DETAIL_ALWAYS_INLINE T& operator[](std::size_t i) noexcept { return first_[i]; }
    TAVO_DETAIL_ALWAYS_INLINE T const& operator[](std::size_t i) const noexcept { return first_[i]; }
    TAVO_DETAIL_ALWAYS_INLINE T& front() noexcept { return first_[0]; }
    TAVO_DETAIL_ALWAYS_INLINE T const& front() const noexcept { return first_[0]; }
    TAVO_DETAIL_ALWAYS_INLINE T& back() noexcept { return first_[size_ - 1]; }
    TAVO_DETAIL_ALWAYS_INLINE T const& back() const noexcept { return first_[size_ - 1]; }

    void reserve(std::size_t capacity)
    {
        if (capacity <= capacity_)
            return;
        if constexpr (plain) {
            first_ = static_cast<T*>(lean_regrow(first_, size_, capacity, element_size));
            capacity_ = capacity;
        } else {
            adopt(static_cast<T*>(lean_allocate(capacity, element_size)), capacity);
        }
    }

    // The new element is built before the old ones move (a plain one as a copy, kept while the
    // storage grows), so an argument that is one of this vector's own elements is still there to
    // be read when growth comes.
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        if constexpr (plain) {
            if (size_ == capacity_) {
                T const value(static_cast<Args&&>(args)...);
                reserve(capacity_ == 0 ? 4 : 2 * capacity_);
                ::new (static_cast<void*>(first_ + size_)) T(value);
                return first_[size_++];
            }
            ::new (static_cast<void*>(first_ + size_)) T(static_cast<Args&&>(args)...);
        } else if (size_ < capacity_) {
            ::new (static_cast<void*>(first_ + size_)) T(static_cast<Args&&>(args)...);
        } else {
            std::size_t const capacity = capacity_ == 0 ? 4 : 2 * capacity_;
            T* const fresh = static_cast<T*>(lean_allocate(capacity, element_size));
            try {
                ::new (static_cast<void*>(fresh + size_)) T(static_cast<Args&&>(args)...);
            } catch (...) {
                ::operator delete(fresh);
                throw;
            }
            adopt(fresh, capacity);
        }
        return first_[size_++];
    }
    TAVO_DETAIL_ALWAYS_INLINE void push_back(T const& value) { emplace_back(value); }
    TAVO_DETAIL_ALWAYS_INLINE void push_back(T&& value) { emplace_back(static_cast<T&&>(value)); }

    // Appends copies of a range that is not this vector's own.
    template <typename It>
    void append(It first, It last)
    {
        for (; first != last; ++first)
            emplace_back(*first);
    }

    void pop_back() noexcept { first_[--size_].~T(); }

    void clear() noexcept
    {
        if constexpr (plain)
            size_ = 0;
        else
            while (size_ > 0)
                first_[--size_].~T();
    }

    // Lists built by walking up a chain come out innermost first.
    void reverse() noexcept
    {
        for (std::size_t i = 0, j = size_; i + 1 < j; ++i, --j)
            std::swap(first_[i], first_[j - 1]);
    }

    void resize(std::size_t count, T const& value = T())
    {
        reserve(count);
        while (size_ > count)
            pop_back();
        while (size_ < count)
            emplace_back(value);
    }

    void assign(std::size_t count, T const& value)
    {
        clear();
        resize(count, value);
    }

    T* erase(T const* first, T const* last)
    {
        T* const to = first_ + (first - first_);
        auto const gone = static_cast<std::size_t>(last - first);
        if (gone > 0) {
            for (T* p = to; p + gone != end(); ++p)
                *p = static_cast<T&&>(p[gone]);
            for (std::size_t i = 0; i < gone; ++i)
                pop_back();
        }
        return to;
    }
    TAVO_DETAIL_ALWAYS_INLINE T* erase(T const* at) { return erase(at, at + 1); }
};

template <typename T>
bool operator==(lean_vector<T> const& a, lean_vector<T> const& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

template <typename T>
bool operator!=(lean_vector<T> const& a, lean_vector<T> const& b)
{
    return !(a == b);
}

} // namespace tavo::detail

#endif
