/*
 * Builds the tone message of the nameless models and checks characters for tone names.
 */
#include "core/cz_models.h"

#include "core/wire.h"

namespace czlib::cz {

void append_cz101_message(std::vector<std::uint8_t>& out, const Cz101Tone& tone, int channel, std::uint8_t location) {
    append_data_message(out, channel, take_request_101, location, tone);
}

// Plain ranges keep the answer independent of the locale; lower case is refused.
bool is_panel_name_character(std::uint8_t character) {
    return (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') || character == ' ' ||
           character == '*' || character == '-' || character == '/' || character == '.';
}

}  // namespace czlib::cz
