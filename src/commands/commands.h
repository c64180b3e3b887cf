// The game's commands beside play (`lumicel NAME ARGUMENT`): the one entry point through which
// the launcher offers each as a subcommand and runs the one asked for, without knowing the
// folders they live in.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

struct GameCommand {
  std::string name, help;
  std::string argument, argumentHelp;  // its one required argument
  // Returns the process exit code.
  std::function<int(std::string_view argument, std::istream& in, std::ostream& out, std::ostream& err)> run;
};

const std::vector<GameCommand>& GameCommands();

}  // namespace lumi
