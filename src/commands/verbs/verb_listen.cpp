// czlib listen: every tone the CZ-1 sends on its own into the patch bank; a
// model that offers none from its panel is refused at once.

#include <ostream>

#include "commands/change_lock.h"
#include "commands/transfer_report.h"
#include "commands/verbs/verb_call.h"
#include "commands/verbs/verb_collection.h"
#include "commands/verbs/verb_records.h"
#include "commands/verbs/verb_text.h"
#include "core/console.h"
#include "core/errors.h"
#include "core/exit_status.h"
#include "core/models.h"
#include "core/mpu_port.h"
#include "store/channel_file.h"
#include "store/collection.h"
#include "link/panel_offer.h"
#include "store/patch_bank.h"

namespace czlib::verbs {

namespace {

[[noreturn]] void refuse_model(const std::string& instrument) {
    throw Error("the " + instrument + " sends no tone from its panel; get and pull fetch its tones");
}

}  // namespace

int listen_verb(const Arguments& operands, VerbSurroundings& surroundings) {
    if (!operands.empty()) throw UsageError("listen takes no arguments");
    const cz::ModelInfo& model = cz::model_info(surroundings.instrument);
    const std::string instrument(model.name);
    if (!model.offers_panel_tones) refuse_model(instrument);
    const Channel channel = stored_channel_or_default();
    auto in_bank = records_by_tone(read_all_records());
    std::optional<RecordIndex> first;  // the record of the first tone added
    std::optional<CollectionWriter::BackupMade> backup;  // made by the first tone's change, kept by the others
    RecordIndex last(0);                // and of the last
    std::uint64_t already = 0;

    refuse_unwritable_directory(patch_file, "nothing was taken");
    Machine machine = surroundings.connect();
    std::ostream& out = surroundings.out();
    std::ostream& err = surroundings.err();
    err << wrapped("Listening for the tones the " + instrument + " sends " + on_channel_text(channel) +
                   " through " + machine.port.name() + " (tone data enabled on the " + instrument + "); Ctrl-C or q ends.");

    auto summary = [&] {
        std::string added = !first ? std::string("No tone added to ") + patch_file
                                   : count_of(static_cast<std::uint64_t>(last - *first + 1), "tone") + " added to " +
                                         patch_file + " as " + records_text(*first, last);
        out << added << (already > 0 ? "; " + count_of(already, "was", "were") + " already there" : std::string()) << ".\n";
    };
    auto on_key = [](Key key) { return key.code != 'q' && key.code != 'Q'; };
    bool channel_told = false;  // the channel of offers on another than czlib's, said once
    try {
        for (;;) {
            Offer offer = take_offered_tone(machine, channel.index(), on_key);
            if (!offer.tone && offer.loss == Offer::Loss::none) break;
            if (offer.loss == Offer::Loss::not_offered) refuse_model(instrument);
            if (Channel(offer.channel) != channel && !channel_told) {
                err << "czlib listen: the " << instrument << " offers its tones on channel " << Channel(offer.channel).number() << "\n";
                channel_told = true;
            }
            if (!offer.tone) {
                err << wrapped("czlib listen: a tone was lost: " + offer_loss_text(offer));
                continue;
            }
            const Tone& tone = *offer.tone;
            if (auto known = in_bank.find(tone); known != in_bank.end()) {
                out << "    =  " << padded_name(tone) << "  already record " << known->second.number() << "\n" << std::flush;
                ++already;
                continue;
            }
            {
                // Each tone goes to the end of the bank as it is now, under the lock.
                CollectionWriter writer = lock_for_verb(surroundings, "listen", patch_file, &machine.console);
                const std::uint64_t count = record_count();
                check_room_for(count + 1);
                last = RecordIndex(count);
                if (backup)
                    write_records(writer, *backup, last, {tone});
                else
                    backup = write_records(writer, last, {tone});  // one backup, before the first tone
                if (!first) first = last;
            }
            in_bank.emplace(tone, last);
            out << record_column(last) << "  " << printable_name(tone) << "\n" << std::flush;
        }
    } catch (const Interrupted& signal) {
        summary();
        return exit_status::after_signal(signal.signal_number);
    }
    summary();
    return exit_status::done;
}

}  // namespace czlib::verbs
