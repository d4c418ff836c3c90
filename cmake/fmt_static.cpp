// fmt compiled into the program from Debian's own headers (libfmt-dev ships no archive), so the
// program does not load libfmt.so and with it a second, shared libstdc++. The explicit instances
// are the ones the header-compiled code leaves to the library.
//
// The program formats no number with a locale's digit grouping ("{:L}") and never changes the C++
// locale, so the separator is the classic locale's (none) without asking std::locale. Asking links
// in every standard facet with its vtables: measured, 1,280 of the program's 2,892 load-time
// relocations and 47,000 of the 578,000 instructions of `vorn --version`.
#define FMT_STATIC_THOUSANDS_SEPARATOR '\0'
#include <fmt/format-inl.h>

FMT_BEGIN_NAMESPACE
namespace detail {
template FMT_API auto thousands_sep_impl(locale_ref) -> thousands_sep_result<char>;
template FMT_API auto decimal_point_impl(locale_ref) -> char;
}  // namespace detail
FMT_END_NAMESPACE
