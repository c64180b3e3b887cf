#pragma once

// The "answers" command: converts between answer lists and their stored text.

#include <iosfwd>
#include <string_view>

namespace lumi {

// "encode": reads one statement per line from `in` and writes the stored text as one line.
// "decode": reads a stored text (surrounding whitespace ignored) and writes one entry per line.
// Returns 0 on success; 1 with a one-line message on `err` for input that cannot be converted,
// 2 for an unknown verb.
int RunAnswersCommand(std::string_view verb, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace lumi
