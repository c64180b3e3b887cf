#include "tui/tui.h"

#include <ostream>

namespace lumi {

int RunTerminal(Engine&, std::istream&, std::ostream& out) {
  out << "the terminal front-end is not part of this build yet\n";
  return 1;
}

}  // namespace lumi
