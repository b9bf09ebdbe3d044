// The verbs that move single tones and whole memories (get, send, show
// --memory, edit --memory, pull) against the simulated CZ-101, CZ-5000 and
// CZ-230S: what crossed the wire, where it was read or written, and what
// was refused before anything was sent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "commands/instrument_fixture.h"
#include "core/exit_status.h"
#include "core/models.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/temp_dir.h"

namespace czlib::testing {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;
using cz::Model;

struct ModelVerbs : InstrumentVerbs {
    // The simulated instrument becomes `model`, as fresh from power-on, and czlib is told so.
    void play(Model model, bool cartridge = false) {
        surroundings.cz1 = SimCz1(SimCz1::Settings{.model = model, .cartridge = cartridge});
        surroundings.instrument = model;
    }
};

Bytes sound(const Tone& tone) { return Bytes(tone.begin(), tone.begin() + name_offset); }

Tone record(int index) {
    std::optional<Tone> tone = read_patch(RecordIndex(index));
    EXPECT_TRUE(tone) << "record " << index + 1;
    return tone.value_or(Tone{});
}

TEST_F(ModelVerbs, APullFromACz101GetsItsSixteenInternalTonesOnceInABankOfTheirOwn) {
    play(Model::cz101);
    ASSERT_EQ(run({"pull"}), exit_status::done) << err();
    EXPECT_EQ(cz1().counts().downloads, 16);
    ASSERT_EQ(record_count(), 64u);
    std::set<Bytes> distinct;
    for (int memory = 0; memory < 16; ++memory) {
        EXPECT_EQ(sound(record(memory)), sound(cz1().memory(0x20 + memory))) << "internal " << memory + 1;
        distinct.insert(sound(record(memory)));
    }
    EXPECT_EQ(distinct.size(), 16u);
    for (int slot = 16; slot < 64; ++slot) EXPECT_TRUE(is_emptied_slot(record(slot))) << "record " << slot + 1;
}

}  // namespace
}  // namespace czlib::testing
