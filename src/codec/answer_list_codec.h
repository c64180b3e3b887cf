#pragma once

// The stored form of an answer list: a list of strings serialised in the .NET
// binary record format ([MS-NRBF]) as one System.Collections.Generic.List<string>,
// written into a growing output buffer and Base64-encoded whole, zero tail included.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumi::answers {

// The stored text (Base64 of the binary serialisation, with the buffer's zero tail) of a list of strings.
std::string Encode(const std::vector<std::string>& list);

// The list, or std::nullopt with a one-line reason in *why for anything that is not a valid encoded list of strings.
std::optional<std::vector<std::string>> Decode(std::string_view text, std::string* why = nullptr);

}  // namespace lumi::answers
