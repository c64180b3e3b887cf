// The statements of the ideal-type test as packaged content (text/statements.json): six named
// banks of fixed size. The file is read once per process and kept.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace lumi {

class Resources;

// The texts of one bank ("CuteBoyQuest", ...), which must hold exactly `size` non-empty strings.
// A missing or damaged file, or a bank of another size, gives an empty list and a log line.
std::vector<std::string> StatementBank(const Resources& resources, const std::string& bank, std::size_t size);

}  // namespace lumi
