// Editing a text field as a player types into it, whatever the keyboard: text committed by a key
// or an input method, the input method's pending composition (drawn underlined after the text
// until it is committed), backspace, and the whole text set at once by a platform field that
// edits it itself (the page's); and where the caret and that underline are drawn, for every
// renderer alike.
#pragma once
#include <string>
#include <string_view>

#include "app/core.h"
#include "app/object.h"
#include "app/render.h"

namespace lumi {

namespace text_field {

// Appends committed text; any pending composition is replaced by it (the input method commits
// the composed text itself). Kept as SetText keeps it: NFC, no controls, within the limit.
void Type(TextInput& field, std::string_view committed);
// The input method's pending text, shown after the text until it is committed ("" ends it).
void Compose(TextInput& field, std::string_view pending);
// Removes the last character of the text; nothing while a composition is pending (the input
// method edits its own text then).
void Backspace(TextInput& field);
// Replaces the whole text (a platform field that edits it); returns what the field keeps.
const std::string& Replace(TextInput& field, std::string_view whole);

}  // namespace text_field

// Where a text item was laid out, as a front-end's renderer measured it (pixels): the item's rect,
// where the block of lines was placed in it (AlignBlock, rounded), the end and the top of the last
// line in the block, the font's line height and ascent, the pixels per unit of the item's own
// space and the font's size.
struct TextLaidOut {
  Vec2 rect, offset;
  float lastEnd = 0, lastTop = 0, lineHeight = 0, ascent = 0;
  float k = 1;
  int px = 0;
};
// A mark drawn over a text field: a solid rect in the text's colour.
struct TextMark {
  ScreenQuad quad;
  Color color;
};
// The caret of a focused field: after the end of the text's last line, or, in an empty field
// (where the placeholder is shown), where the first character typed will appear.
TextMark CaretMark(const DrawItem& item, const TextLaidOut& at, const ScreenMap& map);
// The underline of the input method's pending text (`width` pixels wide, at the end of the last
// line): with a gap below the baseline so that it is never read as a stroke of the glyphs, and
// thinner than their strokes.
TextMark UnderlineMark(const DrawItem& item, const TextLaidOut& at, float width, const ScreenMap& map);

}  // namespace lumi
