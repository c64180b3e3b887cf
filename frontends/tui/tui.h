// The terminal front-end: visible texts and numbered buttons, played by typing numbers.
#pragma once
#include <iosfwd>

#include "app/engine.h"

namespace lumi {

int RunTerminal(Engine& engine, std::istream& in, std::ostream& out);

}  // namespace lumi
