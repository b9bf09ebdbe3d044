#pragma once
// Names from outside (files the user names, MIDI ports) as czlib prints them
// on standard output and error and in its messages: a name is data, and none
// of its bytes may act on the terminal. Bytes a terminal would act on are
// shown as `ls -b` shows them: \a \b \t \n \v \f \r by their letter, a
// backslash as \\, every other control byte (C0, DEL and the C1 controls)
// and every byte that is not part of a UTF-8 character as \ooo, three octal
// digits. Printable ASCII and UTF-8 characters stay as they are.

#include <string>
#include <string_view>

namespace czlib {

std::string shown_name(std::string_view name);

}  // namespace czlib
