#pragma once
// No write into a memory of the instrument loses the tone it replaces: what
// the memory holds, when the bank does not hold it, becomes a record first.
// Every path that writes a memory (the menu's choices 2 and 5, browse's
// store, the editor's send, the verbs send and restore) keeps it here, and
// asks by the one rule below.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/numbering.h"
#include "core/tone.h"
#include "store/collection.h"

namespace czlib {

class ReplacedTones {
public:
    // `lock` takes the collection lock for CZPATCH.DAT as the caller takes it
    // (the menu's prompt area, a verb's wait); `keep` false (--no-keep): no
    // tone is read or kept.
    ReplacedTones(InstrumentLink& link, std::int16_t channel, std::function<CollectionWriter()> lock, bool keep = true);

    // The one rule for questions: a write that replaces what the user cannot
    // get back asks first. A kept tone can be got back; so can the bank, whose
    // every change has its backup. A write asks when keeping is off or the
    // model answers no request for its memories.
    bool write_asks_first() const { return !keeps(); }
    bool keeps() const;

    // `location` holds `tone`, as this run has just read it or sent it there.
    void known(std::uint8_t location, const Tone& tone) { known_[location] = tone; }

    // Before a write into `location`: reads what it holds, unless this run
    // knows it, and when the bank does not hold that tone appends it as a
    // record, named (on a model without names as a download is named, after
    // `names`). Throws TransferCut (nothing was written to the memory) and FileError.
    void keep(std::uint8_t location, const NameTable& names);

    // What the reports add for the tones kept so far, a sentence after a
    // space: " Memory 12 (B4) held LASER PAD, not in the bank: kept as record
    // 1,234.", " 64 tones the memories held, not in the bank: kept as records
    // 1-64."; empty when none was kept.
    std::string kept_sentence() const;
    // For a view that says each store on one row of 80 columns: "; its tone
    // LASER PAD is kept as record 1,234" for the last store's kept tone, empty
    // for none; the tones kept so far are then said.
    std::string take_kept_clause();

    // The question asked once before a whole-instrument write of `tones`
    // memories: "Keep the 64 tones the CZ-1 holds now in the bank first?
    // (Y/N) ", and the time keeping adds: "Reading them first adds about 7 seconds.".
    std::string whole_instrument_question(int tones) const;
    std::string keeping_time_text(int tones) const;

private:
    InstrumentLink& link_;
    std::int16_t channel_;
    std::function<CollectionWriter()> lock_;
    bool keep_;
    std::map<std::uint8_t, Tone> known_;
    struct Kept {
        std::string location;  // "memory 12 (B4)"
        std::string name;      // "LASER PAD"
        RecordIndex record;
    };
    std::vector<Kept> kept_;
};

// "1,234": a record number as the keeping report writes it.
std::string grouped_number(std::uint64_t number);

}  // namespace czlib
