/*
 * Asks for a channel, puts it to use at once and then stores it under the collection lock, so that
 * a failed write costs only the stored copy.
 */
#include "commands/channel_command.h"

#include <string>

#include "commands/change_lock.h"
#include "core/console.h"
#include "core/errors.h"
#include "store/channel_file.h"
#include "ui/console_routines.h"

namespace czlib {

std::string change_channel(Console& console, Channel& channel) {
    console.printf("\nCurrent CZ MIDI channel is channel #%d.\n\n", channel.number());
    console.print("Enter the MIDI channel is the CZ using (1-16) : ");
    const std::optional<Channel> typed = read_channel_number(console);
    if (!typed) return {};  // back: the channel stays
    channel = *typed;
    try {
        // Giving up the wait for the lock throws FileError too and ends in the same notice. The
        // writer is a temporary that lives until the write is done.
        write_channel(lock_for_change(console, channel_file), channel);
    } catch (const FileError& failure) {
        show_notice(console, std::string(failure.what()) + " (" + used_for_now(channel) + ")");
        return {};
    }
    return "The CZ-1's MIDI channel is now " + std::to_string(channel.number()) + ", stored in " + channel_file + ".";
}

std::string used_for_now(Channel channel) { return "channel " + std::to_string(channel.number()) + " is used for now"; }

}  // namespace czlib
