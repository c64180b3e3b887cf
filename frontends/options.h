// Command-line options shared by the front-ends.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace lumi {

struct CommandLine {
  bool headless = false;
  bool tui = false;
  bool render = false;  // headless: draw frames for `shot`
  bool dev = false;
  bool offline = false;
  std::optional<unsigned> seed;
  std::optional<std::string> dataDir;
  std::optional<std::string> date;
  std::vector<std::string> content;
  std::string scene = "메인화면";
  int width = 450, height = 800;
  std::string renderer = "auto";  // the window's drawing: auto, software or gpu
};

}  // namespace lumi
