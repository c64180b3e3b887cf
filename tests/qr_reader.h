// QR codes read back from a picture by Debian's zbarimg (zbar-tools), for the tests of the codes
// the game draws.
#pragma once
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace lumi::testing {

inline bool HaveZbar() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

// What `zbarimg --raw` reads in a picture, without its closing line break ("" when it reads
// nothing or is not installed).
inline std::string ReadQr(const std::filesystem::path& png) {
  const std::string cmd = "zbarimg --raw -q '" + png.string() + "' 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe)) out += buf.data();
  pclose(pipe);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace lumi::testing
