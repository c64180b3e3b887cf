/*
 * Keeps the subcommands in one table, built at the first call and shared by reference afterwards.
 */
#include "commands/commands.h"

#include "commands/answers_cli.h"

namespace lumi {

const std::vector<GameCommand>& GameCommands() {
  static const std::vector<GameCommand> commands = {
      {"answers", "encode or decode a stored answer list", "verb", "encode | decode", RunAnswersCommand},
  };
  return commands;
}

}  // namespace lumi
