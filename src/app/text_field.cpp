#include "app/text_field.h"

#include <algorithm>
#include <cmath>

#include "app/render.h"
#include "app/text.h"

namespace lumi::text_field {

void Type(TextInput& field, std::string_view committed) {
  field.composition.clear();
  field.SetText(field.text + std::string(committed));
}

void Compose(TextInput& field, std::string_view pending) {
  field.composition = text::StripControls(text::Sanitize(pending));
}

void Backspace(TextInput& field) {
  if (!field.composition.empty()) return;
  std::size_t n = text::CodePoints(field.text);
  if (n > 0) field.SetText(text::Truncate(field.text, n - 1));
}

const std::string& Replace(TextInput& field, std::string_view whole) {
  field.composition.clear();
  field.SetText(std::string(whole));
  return field.text;
}

}  // namespace lumi::text_field

namespace lumi {

CaretPlace PlaceCaret(const DrawItem& item, Vec2 rect, Vec2 block_offset, float last_end, float last_top,
                      float line_height) {
  if (item.role == TextRole::Placeholder || (item.text.empty() && item.composition.empty())) {
    // Nothing typed yet: the caret stands where an empty line of the field's alignment starts.
    Vec2 empty = AlignBlock({0, line_height}, rect, item.align);
    return {std::round(empty.x) + 1, std::round(empty.y), line_height};
  }
  return {block_offset.x + last_end + 1, block_offset.y + last_top, line_height};
}

UnderlinePlace PlaceUnderline(Vec2 block_offset, float last_end, float last_top, float ascent, float width, float px) {
  UnderlinePlace u;
  u.thickness = std::max(1.0f, std::round(px / 24));
  // Hangul sits a little below the baseline (about a tenth of the size): the gap clears it.
  float gap = std::max(2.0f, std::round(px * 0.22f));
  u.width = std::min(width, last_end);
  u.x = block_offset.x + last_end - u.width;
  u.top = block_offset.y + last_top + ascent + gap;
  return u;
}

}  // namespace lumi
