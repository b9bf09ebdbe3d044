/*
 * Runs a counted series of exchanges, drawing the bar before each one and once more after the
 * last. A cut transfer or a signal becomes a returned TransferStop; other exceptions pass through
 * to the caller.
 */
#include "commands/verbs/transfer_each.h"

#include <algorithm>
#include <ostream>

#include "core/errors.h"
#include "core/exit_status.h"
#include "commands/transfer_report.h"
#include "link/transfer.h"

namespace czlib::verbs {

namespace {

void show_progress(VerbSurroundings& surroundings, std::string_view doing, int done, int total) {
    constexpr int bar_width = 32;
    const bool terminal = surroundings.err_is_terminal();
    // Off a terminal a total of 64 prints at 0, 16, 32, 48 and 64. std::max keeps the divisor at 1
    // for totals under 4, where total / 4 is 0.
    if (!terminal && done % std::max(1, total / 4) != 0 && done != total) return;
    int filled = done * bar_width / total;
    surroundings.err() << (terminal ? "\r" : "") << doing << " [" << std::string(filled, '#')
                       << std::string(bar_width - filled, '.') << "] " << done << "/" << total
                       << (terminal && done < total ? "" : "\n") << std::flush;
}

}  // namespace

std::optional<TransferStop> transfer_each(VerbSurroundings& surroundings, std::string_view doing, int count,
                                          const std::function<void(int)>& step) {
    // Declared outside the try so that the handlers still know which item was under way.
    int item = 0;
    std::optional<TransferStop> stop;
    try {
        for (; item < count; ++item) {
            show_progress(surroundings, doing, item, count);
            step(item);
        }
        show_progress(surroundings, doing, count, count);
        return std::nullopt;
    } catch (const TransferCut& cut) {
        stop = TransferStop{item, transfer_cut_text(cut), exit_status::failed};
    } catch (const Interrupted& signal) {
        stop = TransferStop{item, std::nullopt, exit_status::after_signal(signal.signal_number)};
    }
    if (surroundings.err_is_terminal()) surroundings.err() << "\n";  // after a bar drawn in place
    return stop;
}

}  // namespace czlib::verbs
