// fmt compiled into the program from Debian's own headers (libfmt-dev ships no archive), so the
// program does not load libfmt.so and with it a second, shared libstdc++. The explicit instances
// are the ones the header-compiled code leaves to the library.
#include <fmt/format-inl.h>

FMT_BEGIN_NAMESPACE
namespace detail {
template FMT_API auto thousands_sep_impl(locale_ref) -> thousands_sep_result<char>;
template FMT_API auto decimal_point_impl(locale_ref) -> char;
}  // namespace detail
FMT_END_NAMESPACE
