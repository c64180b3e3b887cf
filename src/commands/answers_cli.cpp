/*
 * Reads the whole input before calling the answer list codec, in either direction, and writes to
 * `out` only after a decode has succeeded, so a refused input leaves no partial output.
 */
#include "commands/answers_cli.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "codec/answer_list_codec.h"

namespace lumi {
namespace {

constexpr std::string_view kWhitespace = " \t\r\n\v\f";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

int Encode(std::istream& in, std::ostream& out, std::ostream& err) {
  std::vector<std::string> list;
  std::string line;
  while (std::getline(in, line)) {
    // The list is empty only at the first line, so a mark further down stays part of its entry.
    if (list.empty() && std::string_view(line).starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    // std::getline drops only the '\n', so the CRLF line "yes\r" is kept as "yes"; a blank line
    // becomes an empty entry.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    list.push_back(std::move(line));
  }
  const std::string text = answers::Encode(list);
  // Only write what reads back: a line that is not UTF-8 would make the text unreadable.
  std::string why;
  if (!answers::Decode(text, &why)) {
    err << "answers encode: " << why << '\n';
    return 1;
  }
  out << text << '\n';
  return 0;
}

int Decode(std::istream& in, std::ostream& out, std::ostream& err) {
  const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string_view text = all;
  const auto first = text.find_first_not_of(kWhitespace);
  text = first == std::string_view::npos ? std::string_view{} : text.substr(first);
  // For blank input the search gives npos, and npos + 1 wraps to 0, so the codec gets an empty
  // text.
  text = text.substr(0, text.find_last_not_of(kWhitespace) + 1);
  std::string why;
  const auto list = answers::Decode(text, &why);
  if (!list) {
    err << "answers decode: " << why << '\n';
    return 1;
  }
  for (const std::string& entry : *list) out << entry << '\n';
  return 0;
}

}  // namespace

int RunAnswersCommand(std::string_view verb, std::istream& in, std::ostream& out, std::ostream& err) {
  if (verb == "encode") return Encode(in, out, err);
  if (verb == "decode") return Decode(in, out, err);
  err << "answers: unknown verb \"" << verb << "\" (use encode or decode)\n";
  return 2;
}

}  // namespace lumi
