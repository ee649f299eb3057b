/*
 * Turns text records into doubles. list_values cuts one line into items and converts each, and
 * read_list calls it line by line until enough values are gathered.
 */
#include "base/list_values.hpp"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/fatal.hpp"

namespace orv {

bool list_values(std::string_view line, std::vector<double>& out) {
  std::string tok;
  auto flush = [&]() {
    // Neighbouring separators leave tok empty, which adds no value: "1,,2" gives two values.
    if (tok.empty()) return true;
    std::string t = tok;
    tok.clear();
    for (char& ch : t)
      if (ch == 'd' || ch == 'D') ch = 'E';
    if (t.find_first_of("eE") == std::string::npos) {
      // The search starts at 1 so that a leading sign is not taken for the exponent's: "-1.0+100"
      // becomes "-1.0E+100".
      const std::size_t s = t.find_first_of("+-", 1);
      if (s != std::string::npos) t = t.substr(0, s) + "E" + t.substr(s);
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0') return false;
    out.push_back(v);
    return true;
  };
  for (char ch : line) {
    if (std::isspace(static_cast<unsigned char>(ch)) || ch == ',') {
      if (!flush()) return false;
    } else {
      tok += ch;
    }
  }
  // No separator need follow the last item, so it may still be waiting in tok.
  return flush();
}

void read_list(std::istream& in, const std::string& name, int n, std::vector<double>& v) {
  v.clear();
  std::string line;
  while (static_cast<int>(v.size()) < n) {
    if (!std::getline(in, line)) ORV_FAIL(local, "ERROR reading file " + name + ": end of file");
    std::vector<double> rec;
    if (!list_values(line, rec)) ORV_FAIL(local, "ERROR reading file " + name + ": bad value in \"" + line + "\"");
    v.insert(v.end(), rec.begin(), rec.end());
  }
  v.resize(n);
}

}  // namespace orv
