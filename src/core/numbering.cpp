/*
 * Reads a typed channel strictly and words channels for reports and refusals, where the typed text
 * is escaped first.
 */
#include "core/numbering.h"

#include <algorithm>
#include <charconv>

#include "core/shown_name.h"

namespace czlib {

std::optional<Channel> Channel::of_text(std::string_view text) {
    // With digits alone let through, the number is never negative, so the subtraction in of_number
    // cannot overflow.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    int number = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;  // past any int: no channel
    // "0" gets this far and is refused as index -1; "011" gives index 10.
    return of_number(number);
}

std::string on_channel_text(Channel channel) { return "on MIDI channel " + std::to_string(channel.number()); }

std::string channel_refusal(std::string_view typed) {
    return "the MIDI channel must be a whole number from 1 to 16, not '" + shown_name(typed) + "'";
}

}  // namespace czlib
