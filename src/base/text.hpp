// Text of fixed-length keys: blank padding and trailing-blank trimming, the
// way a fixed-length text variable holds and hands out its value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// s without its trailing blanks.
inline std::string trimmed(std::string_view s) {
  const std::size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string() : std::string(s.substr(0, n + 1));
}

// s padded with blanks, or cut, to n characters.
inline std::string padded(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, n));
  r.resize(n, ' ');
  return r;
}

}  // namespace orv
