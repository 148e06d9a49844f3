// converted<T>(v): a conversion between integer types that are one type on some systems and two
// on others (std::uint64_t and std::size_t, nfds_t and std::size_t, a duration's count and long).
// Written as a cast it is needed where the types differ and useless where they are the same, and
// GCC's -Wuseless-cast then warns in a user's build; made in a template, it warns nowhere.
#ifndef TAVO_DETAIL_CONVERTED_HPP
#define TAVO_DETAIL_CONVERTED_HPP

namespace tavo::detail {

template <class To, class From>
constexpr To converted(From value) noexcept
{
    return static_cast<To>(value);
}

} // namespace tavo::detail

#endif
