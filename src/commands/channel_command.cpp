#include "commands/channel_command.h"

#include <string>

#include "commands/change_lock.h"
#include "core/console.h"
#include "core/errors.h"
#include "store/channel_file.h"
#include "ui/console_routines.h"

namespace czlib {

std::string change_channel(Console& console, std::int16_t& channel) {
    console.printf("\nCurrent CZ MIDI channel is channel #%d.\n\n", channel + 1);
    console.print("Enter the MIDI channel is the CZ using (1-16) : ");
    channel = static_cast<std::int16_t>(read_number(console, 1, 16) - 1);
    try {
        write_channel(lock_for_change(console, channel_file), channel);
    } catch (const FileError& failure) {
        show_notice(console, std::string(failure.what()) + " (channel " + std::to_string(channel + 1) + " is used for now)");
        return {};
    }
    return "The CZ-1's MIDI channel is now " + std::to_string(channel + 1) + ", stored in " + channel_file + ".";
}

}  // namespace czlib
