#pragma once
// The DOS console's code page 437, so that tone names and other bytes show
// as they did there, and characters typed come back as those bytes.

namespace czlib {

// The glyph that shows `byte`. Control codes have glyphs too: a cell never
// holds a byte the terminal would act on.
char32_t code_page_437_glyph(unsigned char byte);
// The byte whose glyph is `code_point`; -1 when the code page has none.
int code_page_437_byte(char32_t code_point);

}  // namespace czlib
