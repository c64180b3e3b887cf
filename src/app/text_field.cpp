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

namespace {

// A rect given in pixels from the top-left corner of the item's rect (y down), on the screen.
TextMark Mark(const DrawItem& item, const TextLaidOut& at, float x, float top, float w, float h, const ScreenMap& map) {
  Vec2 mn{item.min.x + x / at.k, item.min.y + item.size.y - (top + h) / at.k};
  Color c = item.color;
  c.a = 1;
  return {ToScreen(item.frame, mn, {w / at.k, h / at.k}, map), c};
}

}  // namespace

TextMark CaretMark(const DrawItem& item, const TextLaidOut& at, const ScreenMap& map) {
  float w = std::max(2.0f, static_cast<float>(at.px) / 14.0f);
  if (item.role == TextRole::Placeholder || (item.text.empty() && item.composition.empty())) {
    // Nothing typed yet: the caret stands where an empty line of the field's alignment starts.
    Vec2 empty = AlignBlock({0, at.lineHeight}, at.rect, item.align);
    return Mark(item, at, std::round(empty.x) + 1, std::round(empty.y), w, at.lineHeight, map);
  }
  return Mark(item, at, at.offset.x + at.lastEnd + 1, at.offset.y + at.lastTop, w, at.lineHeight, map);
}

TextMark UnderlineMark(const DrawItem& item, const TextLaidOut& at, float width, const ScreenMap& map) {
  auto px = static_cast<float>(at.px);
  float thickness = std::max(1.0f, std::round(px / 24));
  // Hangul reaches below the baseline (up to about a sixth of the size): the gap clears it.
  float gap = std::max(2.0f, std::round(px * 0.3f));
  float w = std::min(width, at.lastEnd);
  return Mark(item, at, at.offset.x + at.lastEnd - w, at.offset.y + at.lastTop + at.ascent + gap, w, thickness, map);
}

}  // namespace lumi
