// Editing a text field as a player types into it, whatever the keyboard: text committed by a key
// or an input method, the input method's pending composition (drawn underlined after the text
// until it is committed), backspace, and the whole text set at once by a platform field that
// edits it itself (the page's). The caret stands at the end of the text; `PlaceCaret` says where
// that is on screen.
#pragma once
#include <string>
#include <string_view>

#include "app/core.h"
#include "app/object.h"

namespace lumi {

struct DrawItem;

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

// Where the caret of a focused text field is drawn, in pixels from the top-left corner of the
// item's rect: after the end of the text's last line, or, in an empty field (where the
// placeholder is shown), where the first character typed will appear.
struct CaretPlace {
  float x = 0, top = 0, height = 0;
};
// `rect` is the item's rect in pixels; `block` the laid-out text's size, `block_offset` where it
// was placed in the rect (AlignBlock, rounded); `last_end` and `last_top` the end and the top of
// its last line in the block; `line_height` the font's line height (all pixels).
CaretPlace PlaceCaret(const DrawItem& item, Vec2 rect, Vec2 block_offset, float last_end, float last_top,
                      float line_height);

// Where the underline of the input method's pending text is drawn, in pixels from the top-left
// corner of the item's rect: under the pending text at the end of the last line, with a gap below
// the baseline so that it is never read as a stroke of the glyphs, and thinner than their strokes.
// `ascent` is the font's, `width` the pending text's and `px` the font's size (pixels).
struct UnderlinePlace {
  float x = 0, top = 0, width = 0, thickness = 0;
};
UnderlinePlace PlaceUnderline(Vec2 block_offset, float last_end, float last_top, float ascent, float width, float px);

}  // namespace lumi
