/*
 * Saves the tone a memory holds as a bank record before a write replaces it. keep takes the tone
 * from what this run knows or requests it from the instrument, then looks for it in the bank under
 * the lock and appends it only when no record matches. Each appended tone is noted in kept_, from
 * which the report texts are made. Callers run keep before the send, so that an exception from it
 * stops the write while the memory still has its tone.
 */
#include "commands/keep_replaced.h"

#include <algorithm>
#include <cctype>

#include "commands/downloaded_name.h"
#include "core/errors.h"
#include "core/models.h"
#include "core/wire.h"
#include "link/transfer.h"
#include "params/cz101_tone.h"
#include "store/patch_bank.h"

namespace czlib {

namespace {

// Whether `record` is the tone a memory holds: a model without names holds
// the 128 bytes as a send converts them (a tone known from a send is
// converted alike), the CZ-1 all 144.
bool holds_same(const cz::ModelInfo& model, const Tone& record, const Tone& memory) {
    // An emptied slot does not count as a copy of the tone, whatever its bytes are.
    if (is_emptied_slot(record)) return false;
    if (model.tone_form == cz::ToneForm::named) return record == memory;
    return cz::cz101_converted(record) == cz::cz101_converted(memory);
}

std::uint8_t tone_request(const cz::ModelInfo& model) {
    return model.tone_form == cz::ToneForm::unnamed ? cz::send_request_101 : cz::send_request;
}

}  // namespace

std::string grouped_number(std::uint64_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits remains: in 1234 before the 2, with three
        // left. The test for i keeps 123 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string ReplacedTones::kept_sentence() const {
    if (kept_.empty()) return {};
    if (kept_.size() == 1) {
        std::string sentence = " " + kept_.front().location + " held " + kept_.front().name + ", not in the bank: kept as record " +
                               grouped_number(kept_.front().record.number()) + ".";
        // The location text begins in lower case, as in "memory 12 (B4)", and here opens a
        // sentence. Index 1 is its first letter, after the leading space.
        sentence[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[1])));
        return sentence;
    }
    return " " + std::to_string(kept_.size()) + " tones the memories held, not in the bank: kept as records " +
           grouped_number(kept_.front().record.number()) + "-" + grouped_number(kept_.back().record.number()) + ".";
}

std::string ReplacedTones::take_kept_clause() {
    if (kept_.empty()) return {};
    const std::string clause = "; its tone " + kept_.back().name + " is kept as record " + grouped_number(kept_.back().record.number());
    // Forgetting the tones keeps the next store's clause from repeating this one; kept_sentence no
    // longer counts them either.
    kept_.clear();
    return clause;
}

// The link is held by reference and must outlive this object.
ReplacedTones::ReplacedTones(InstrumentLink& link, std::int16_t channel, std::function<CollectionWriter()> lock, bool keep)
    : link_(link), channel_(channel), lock_(std::move(lock)), keep_(keep) {}

// Keeping needs the user's consent and a model that answers a request for its memories.
bool ReplacedTones::keeps() const { return keep_ && cz::answers_code(link_.model(), tone_request(link_.model())); }

void ReplacedTones::keep(std::uint8_t location, const NameTable& names) {
    if (!keeps()) return;
    const cz::ModelInfo& model = link_.model();
    auto found = known_.find(location);
    if (found == known_.end()) {
        Tone held{};
        // If the request throws, nothing has been entered in known_, so a later call asks the
        // instrument again.
        cz_request_tone(link_, channel_, location, held);
        // The entry stays after the memory is overwritten. A caller that writes the same location
        // twice must report the first send through known, or the second keep looks at the old
        // tone.
        found = known_.emplace(location, held).first;
    }
    // Works on a copy, so that the name given below does not alter the known tone.
    Tone held = found->second;
    // Under the lock the bank is read as it is now: another czlib may have added the tone.
    CollectionWriter writer = lock_();
    const std::vector<Tone> bank = read_all_records();
    if (std::any_of(bank.begin(), bank.end(), [&](const Tone& record) { return holds_same(model, record, held); })) return;
    name_downloaded_tone(model, location, held, names, bank);
    // Checked only once the tone is found to be missing: a full bank does not stop a write whose
    // old tone it already holds.
    if (bank.size() >= static_cast<std::size_t>(most_records_offered))
        throw Error(cz::location_text(model, location) + " holds " + printable_name(held) + ", not in the bank, and " +
                    std::string(patch_file) + " holds 32767 records, the last record number a library can hold; nothing was sent");
    // The index one past the last record appends: with 1233 records it is 1233, reported as record
    // 1,234.
    const RecordIndex record(bank.size());
    write_patch(writer, record, held);
    kept_.push_back({cz::location_text(model, location), printable_name(held), record});
}

std::string ReplacedTones::whole_instrument_question(int tones) const {
    return "Keep the " + std::to_string(tones) + " tones the " + std::string(link_.model().name) +
           " holds now in the bank first? (Y/N) ";
}

std::string ReplacedTones::keeping_time_text(int tones) const {
    const cz::ModelInfo& model = link_.model();
    // A download is the request (9 bytes), the answer and the closing F7 at
    // the MIDI rate of 3125 bytes a second.
    const cz::MessageShape answer{cz::ready, model.tone_form == cz::ToneForm::named ? cz::Payload::named_tone : cz::Payload::unnamed_tone};
    // The 10 is the 9 bytes of the request plus the closing F7.
    const std::size_t bytes = static_cast<std::size_t>(tones) * (answer.total() + 10);
    // Rounds up to whole seconds, with one as the least: 3125 bytes give 1 and 3126 give 2.
    const std::size_t seconds = std::max<std::size_t>(1, (bytes + 3124) / 3125);
    return "Reading them first adds about " + std::to_string(seconds) + (seconds == 1 ? " second." : " seconds.");
}

}  // namespace czlib
