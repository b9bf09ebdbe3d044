#pragma once
// Which character codes a line of text may carry as they are: printable
// ASCII, the space to the tilde. Names, file names, keys typed into a field
// and screens shown as text all go by this one rule; what falls outside it
// each escapes, replaces or refuses in its own way.

namespace czlib {

inline constexpr bool is_printable(int code) { return code >= 0x20 && code < 0x7F; }

// A code that acts on a terminal rather than showing a glyph: C0 controls
// and DEL. The codes from 0x80 are glyphs of the console's code page.
inline constexpr bool is_control(int code) { return code >= 0 && (code < 0x20 || code == 0x7F); }

}  // namespace czlib
