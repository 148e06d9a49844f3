// Sole owner of one object made with new: what the runner needs of std::unique_ptr, without the
// deleter and tuple layers that a debug build emits as functions for every type owned.
#ifndef TAVO_DETAIL_OWNED_HPP
#define TAVO_DETAIL_OWNED_HPP

#include <type_traits>
#include <utility>

#include "always_inline.hpp"

namespace tavo::detail {

template <typename T>
class owned {
    T* p_ = nullptr;

public:
    TAVO_DETAIL_ALWAYS_INLINE owned() noexcept = default;
    TAVO_DETAIL_ALWAYS_INLINE explicit owned(T* p) noexcept : p_(p) {}
    TAVO_DETAIL_ALWAYS_INLINE owned(owned&& other) noexcept : p_(other.release()) {}
    // An owner of a derived object hands it to an owner of its base; T's destructor must be
    // virtual then, as it is for every base the runner owns through.
    template <typename U, typename = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    TAVO_DETAIL_ALWAYS_INLINE owned(owned<U>&& other) noexcept : p_(other.release())
    {
    }
    owned(owned const&) = delete;
    TAVO_DETAIL_ALWAYS_INLINE owned& operator=(owned other) noexcept
    {
        T* const mine = p_;
        p_ = other.p_;
        other.p_ = mine;
        return *this;
    }
    TAVO_DETAIL_ALWAYS_INLINE ~owned() { delete p_; }

    TAVO_DETAIL_ALWAYS_INLINE T* get() const noexcept { return p_; }
    TAVO_DETAIL_ALWAYS_INLINE T& operator*() const noexcept { return *p_; }
    TAVO_DETAIL_ALWAYS_INLINE T* operator->() const noexcept { return p_; }
    TAVO_DETAIL_ALWAYS_INLINE explicit operator bool() const noexcept { return p_ != nullptr; }
    TAVO_DETAIL_ALWAYS_INLINE T* release() noexcept
    {
        T* const p = p_;
        p_ = nullptr;
        return p;
    }
};

template <typename T, typename... Args>
owned<T> make_owned(Args&&... args)
{
    return owned<T>(new T(static_cast<Args&&>(args)...));
}

} // namespace tavo::detail

#endif
