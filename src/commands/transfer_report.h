#pragma once
// What people read about the exchanges with the instrument, beside what each
// command says of its own work.

#include <optional>
#include <string>

#include "core/machine.h"

namespace czlib {

// "the CZ-1 answered on channel 3", the first time it is asked for after the
// link noted an answer on another channel than czlib's; nothing otherwise.
std::optional<std::string> unsaid_answer_channel(AnswerChannelNote& note);

}  // namespace czlib
