#include "support/natural_order.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "support/text.h"
#include "support/utf8.h"

namespace ferno {
namespace {

bool isASCII(std::string_view s) {
  // Eight bytes at a time: keys are compared often, and most are short ASCII.
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    any |= word;
  }
  for (; i < s.size(); ++i) any |= static_cast<unsigned char>(s[i]);
  return (any & 0x8080808080808080ULL) == 0;
}

std::vector<char32_t> toRunes(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto d = utf8::decode(s, i);
    out.push_back(d.rune);
    i += d.size;
  }
  return out;
}

// The comparison on two random-access sequences of code points.
template <class Seq>
bool naturalLessRunes(const Seq& ar, const Seq& br) {
  auto at = [](const Seq& s, std::size_t i) { return static_cast<char32_t>(static_cast<std::make_unsigned_t<std::remove_cvref_t<decltype(s[i])>>>(s[i])); };
  const std::size_t na = ar.size(), nb = br.size();
  std::size_t i = 0;
  while (i < na && i < nb && at(ar, i) == at(br, i)) ++i;
  // The first code points that differ decide; before them only whether a run of digits was open
  // counts.
  if (i < na && i < nb) {
    const bool digits = i > 0 && isDigit(at(ar, i - 1));
    const char32_t ca = at(ar, i), cb = at(br, i);
    const bool al = isLetter(ca);
    const bool bl = isLetter(cb);
    if (al && bl) return ca < cb;
    if (al || bl) return digits ? bl : al;
    // Runs of digits that start here compare by value; when one side starts with a zero inside a
    // run that began earlier with a non-zero digit, both values start from one.
    std::uint64_t an = 0, bn = 0;  // wraps on overflow, like a 64-bit counter
    if (ca == '0' || cb == '0') {
      for (std::size_t j = i; j-- > 0 && isDigit(at(ar, j));) {
        if (at(ar, j) != '0') {
          an = 1;
          bn = 1;
          break;
        }
      }
    }
    std::size_t ai = i, bi = i;
    for (; ai < na && isDigit(at(ar, ai)); ++ai) an = an * 10 + (static_cast<std::uint64_t>(at(ar, ai)) - '0');
    for (; bi < nb && isDigit(at(br, bi)); ++bi) bn = bn * 10 + (static_cast<std::uint64_t>(at(br, bi)) - '0');
    if (an != bn) return static_cast<std::int64_t>(an) < static_cast<std::int64_t>(bn);
    if (ai != bi) return ai < bi;
    return ca < cb;
  }
  return na < nb;
}

}  // namespace

bool naturalLess(std::string_view a, std::string_view b) {
  if (isASCII(a) && isASCII(b)) return naturalLessRunes(a, b);
  return naturalLessRunes(toRunes(a), toRunes(b));
}

}  // namespace ferno
