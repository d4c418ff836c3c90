// A stand-in release of the program for the update tests: an executable for this machine that
// prints "vorn <version>", where the version is the text after the last marker appended to its own
// file (so one built program serves as every release).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main() {
  std::ifstream self("/proc/self/exe", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(self)), std::istreambuf_iterator<char>());
  const std::string marker = "\nVORN-TEST-VERSION=";
  const auto at = bytes.rfind(marker);
  if (at == std::string::npos) return 1;
  const auto begin = at + marker.size();
  const auto end = bytes.find('\n', begin);
  std::printf("vorn %s\n", bytes.substr(begin, end - begin).c_str());
  return 0;
}
