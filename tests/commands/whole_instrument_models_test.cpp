// backup, restore and listen on the models without names or operation
// memories, each against the simulated model: what the image holds, what
// crossed the wire, and what is refused before anything is sent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "commands/instrument_fixture.h"
#include "core/cz_models.h"
#include "core/exit_status.h"
#include "core/models.h"
#include "core/wire.h"
#include "store/names_file.h"
#include "store/patch_files.h"
#include "support/host_messages.h"
#include "support/line_width.h"

namespace czlib::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Bytes = std::vector<std::uint8_t>;
using cz::Model;

// `tone` as a model without names holds it: the 128 bytes, the name blank.
Tone unnamed(Tone tone) {
    // The wire carries 128 bytes a tone, so a name left here could not survive a round trip;
    // blanking it lets whole tones be compared after a restore.
    std::fill(tone.begin() + name_offset, tone.end(), ' ');
    return tone;
}

// `text` with its lines run together, as it reads before it is wrapped.
std::string unwrapped(std::string text) {
    // Each break took the place of one space, so a one-for-one swap restores the sentence; the
    // final newline becomes a trailing space, which a substring match ignores.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Fills the model's memories with tones numbered from `first`.
void fill_memories(SimCz1& instrument, int first) {
    // Each memory gets its own number, so a tone restored to the wrong place shows up. Filling 32
    // memories from 1 gives 1-32 and from 200 gives 200-231, two sets with no number in common.
    for (std::uint8_t location : cz::memory_locations_of(instrument.model()))
        instrument.set_memory(location, unnamed(numbered_tone(first++)));
}

// A snapshot in location order, the order fill_memories writes in: index i means the same memory
// in any two snapshots of one model, and later fills leave it unchanged.
std::vector<Tone> memories_of(const SimCz1& instrument) {
    std::vector<Tone> tones;
    for (std::uint8_t location : cz::memory_locations_of(instrument.model())) tones.push_back(instrument.memory(location));
    return tones;
}

// Each of the model's memories once, with `code`.
std::vector<HostMessage> each_memory(const cz::ModelInfo& model, std::uint8_t code) {
    // Compared as a sequence with what crossed the wire, so a message repeated, missing or out of
    // order fails the test.
    std::vector<HostMessage> messages;
    for (std::uint8_t location : cz::memory_locations_of(model)) messages.push_back({code, location});
    return messages;
}

// The count and labels are written out by hand, not taken from the model table, so the reports are
// checked against independent values.
struct ModelCase {
    Model model;
    std::size_t tones;
    const char* labels;  // the memories as the reports name them
};

// Labels need not match locations: the CZ-101's tone 1 sits at 0x20, while the CZ-230S's tones
// 96-99 sit at 0x60-0x63, the same numbers in hexadecimal.
const ModelCase models_without_operation_memories[] = {
    {Model::cz101, 16, "tones 1-16"},  {Model::cz1000, 16, "tones 1-16"}, {Model::cz3000, 32, "tones A1-D8"},
    {Model::cz5000, 32, "tones A1-D8"}, {Model::cz230s, 4, "tones 96-99"},
};

// For each model: fill, back up, overwrite with other tones, restore, and compare with the
// snapshot taken before the backup.
TEST_F(InstrumentVerbs, BackupThenRestoreCarryEachModelsMemoriesInItsOwnMessages) {
    for (const ModelCase& c : models_without_operation_memories) {
        surroundings.play(c.model);
        const cz::ModelInfo& model = cz::model_info(c.model);
        const std::string name(model.name);
        SCOPED_TRACE(name);
        fill_memories(cz1(), 1);
        const std::vector<Tone> backed_up = memories_of(cz1());

        // The record of sent bytes only grows, so its length is noted here and just the bytes
        // after it are counted as this backup's.
        std::size_t sent_before = surroundings.sim.record().sent.size();
        ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
        const Bytes image = file_bytes("whole.syx");
        // Broken between words where the model's name puts the 80th column.
        EXPECT_EQ(testing::joined_lines(out()), "The " + std::to_string(c.tones) + " tones of the " + name +
                                                     " on MIDI channel 1 written to whole.syx (" + std::to_string(image.size()) +
                                                     " bytes: " + c.labels + ").");
        // One message F0 44 00 00 70 20 pp, 256 nibbles, F7 for each memory, in the order of their locations.
        ASSERT_EQ(image.size(), c.tones * 264);
        // The size has been asserted by now, which keeps the offsets below inside the image.
        const std::vector<std::uint8_t> locations = cz::memory_locations_of(model);
        for (std::size_t i = 0; i < c.tones; ++i) {
            // A message is 7 bytes of header, 128 tone bytes as two nibbles each, and the end
            // byte: 7 + 256 + 1 = 264. The second one (i = 1) has its header at 264-270 and its F7
            // at 527.
            EXPECT_EQ(Bytes(image.begin() + static_cast<long>(i * 264), image.begin() + static_cast<long>(i * 264 + 7)),
                      (Bytes{0xF0, 0x44, 0x00, 0x00, 0x70, 0x20, locations[i]}));
            EXPECT_EQ(image[i * 264 + 263], 0xF7);
        }
        // A reference, since the check after the restore reads it again and needs the bytes added
        // by then. Iterators are taken afresh each time, as growth may invalidate older ones.
        const Bytes& wire = surroundings.sim.record().sent;
        EXPECT_EQ(host_messages(Bytes(wire.begin() + static_cast<long>(sent_before), wire.end())), each_memory(model, 0x10));

        // Without other tones in the memories, the comparison after the restore would pass even if
        // nothing had been written.
        fill_memories(cz1(), 200);
        sent_before = surroundings.sim.record().sent.size();
        // Taken as a difference, so uploads counted before this restore do not matter.
        const int uploads = cz1().counts().uploads;
        surroundings.out_into_a_pipe();  // the closing line read by a script
        ASSERT_EQ(run({"restore", "--yes", "--no-keep", "whole.syx"}), exit_status::done) << err();
        EXPECT_EQ(memories_of(cz1()), backed_up);
        EXPECT_EQ(cz1().counts().uploads - uploads, static_cast<int>(c.tones));
        EXPECT_EQ(host_messages(Bytes(wire.begin() + static_cast<long>(sent_before), wire.end())), each_memory(model, 0x20));
        EXPECT_EQ(out(), std::string("Restored ") + c.labels + " of the " + name +
                             " on MIDI channel 1 from whole.syx; CZPATCH.NAM no longer names them: the image holds no names.\n");
        EXPECT_THAT(unwrapped(err()), HasSubstr("this overwrites, on the " + name + " on MIDI channel 1 through sim, " + std::to_string(c.tones) +
                                     " tone memories with those of whole.syx"));
        EXPECT_THAT(lines_wider_than(err()), IsEmpty());
        // A name takes 16 bytes, so the blank stretch is 256 bytes for 16 tones, 512 for 32 and 64
        // for the CZ-230S's four.
        const Bytes names = file_bytes(names_file);
        EXPECT_EQ(Bytes(names.begin(), names.begin() + static_cast<long>(16 * c.tones)), Bytes(16 * c.tones, ' '));
    }
}

// The command runs with --yes, so the refusal must hold even where the question has been answered
// in advance.
TEST_F(InstrumentVerbs, RestoreRefusesAnotherModelsImageBeforeSendingAnything) {
    struct Case {
        Model made_on;
        Model restored_on;
        const char* says;
    };
    // An image shows which messages it holds, not which of two like models sent them; hence one
    // made on a CZ-101 is reported as from a CZ-101 or CZ-1000.
    const Case cases[] = {
        {Model::cz101, Model::cz230s, "was made from a CZ-101 or CZ-1000; this collection's instrument is a CZ-230S"},
        {Model::cz5000, Model::cz101, "was made from a CZ-3000 or CZ-5000; this collection's instrument is a CZ-101"},
        {Model::cz230s, Model::cz3000, "was made from a CZ-230S; this collection's instrument is a CZ-3000"},
        {Model::cz1, Model::cz1000, "was made from a CZ-1; this collection's instrument is a CZ-1000"},
        {Model::cz101, Model::cz1, "was made from a CZ-101 or CZ-1000; this collection's instrument is a CZ-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(cz::model_info(c.made_on).name) + " to " + std::string(cz::model_info(c.restored_on).name));
        surroundings.play(c.made_on);
        ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
        surroundings.play(c.restored_on);
        // Noted after the backup, whose own requests are in the same record.
        const std::size_t sent_before = surroundings.sim.record().sent.size();
        EXPECT_EQ(run({"restore", "--yes", "--no-keep", "whole.syx"}), exit_status::failed);
        EXPECT_EQ(testing::joined_lines(err()), std::string("czlib restore: whole.syx ") + c.says + "; nothing was sent");
        EXPECT_EQ(surroundings.sim.record().sent.size(), sent_before) << "nothing crossed the wire";
        // Plain zero will do here, because no restore in this test gets as far as an upload.
        EXPECT_EQ(cz1().counts().uploads, 0);
    }
}

// The smaller image fits the front half of the larger model, so the restore goes ahead, but the
// question must say which memories change and which stay.
TEST_F(InstrumentVerbs, AnImageOfTheCz101RestoresToTheFirstSixteenMemoriesOfACz5000AfterAQuestionNamingThem) {
    surroundings.play(Model::cz101);
    fill_memories(cz1(), 1);
    const std::vector<Tone> backed_up = memories_of(cz1());
    ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
    for (Model model : {Model::cz5000, Model::cz3000}) {
        const std::string name(cz::model_info(model).name);
        SCOPED_TRACE(name);
        surroundings.play(model);
        fill_memories(cz1(), 200);
        const std::vector<Tone> before = memories_of(cz1());
        // Without --yes the restore asks first, so the test needs a terminal for input and a key
        // waiting to be read.
        surroundings.input_terminal = true;
        surroundings.keyboard.type("y");
        surroundings.out_into_a_pipe();  // the closing line read by a script
        ASSERT_EQ(run({"restore", "--no-keep", "whole.syx"}), exit_status::done) << err();
        // A letter covers eight memories: 1-8 are A1-A8 and 9-16 are B1-B8, so the image ends at
        // B8 and C1 is the first memory left alone.
        EXPECT_THAT(unwrapped(err()), HasSubstr("this overwrites, on the " + name + " on MIDI channel 1 through sim, 16 tone "
                                                "memories, A1-B8, with those of whole.syx (made from a CZ-101 or CZ-1000, "
                                                "whose memories 1-16 are the " + name + "'s A1-B8; C1-D8 stay as they are)."));
        EXPECT_THAT(err(), HasSubstr("Overwrite them? (y/N) y"));
        const std::vector<Tone> after = memories_of(cz1());
        ASSERT_EQ(after.size(), 32u);
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + 16, backed_up.begin())) << "A1-B8 as the image holds them";
        // Index 16 is C1, which must still hold tone 216 from the fill that began at 200.
        EXPECT_TRUE(std::equal(after.begin() + 16, after.end(), before.begin() + 16)) << "C1-D8 untouched";
        EXPECT_EQ(out(), "Restored tones A1-B8 of the " + name +
                             " on MIDI channel 1 from whole.syx; CZPATCH.NAM no longer names them: the image holds no names.\n");
    }
}

TEST_F(InstrumentVerbs, AnImageOfTheCz101RestoresToTheCz1000WhichTakesTheSameMessages) {
    surroundings.play(Model::cz101);
    fill_memories(cz1(), 1);
    const std::vector<Tone> backed_up = memories_of(cz1());
    ASSERT_EQ(run({"backup", "whole.syx"}), exit_status::done) << err();
    surroundings.play(Model::cz1000);
    ASSERT_EQ(run({"restore", "--yes", "--no-keep", "whole.syx"}), exit_status::done) << err();
    EXPECT_EQ(memories_of(cz1()), backed_up);
    // The --yes option skips the answer, not the notice: what is overwritten, and where the image
    // came from, is still printed.
    EXPECT_THAT(unwrapped(err()), HasSubstr("with those of whole.syx (made from a CZ-101 or CZ-1000, which take the same messages)."));
}

TEST_F(InstrumentVerbs, RestoreRefusesAnImageOfPartOfAModelsMemories) {
    Bytes part;
    // Ten tones from 0x20 to 0x29: the start and the sequence suit a CZ-101, and only the count
    // falls short of 16. The tones are all zero, as their content plays no part.
    for (std::uint8_t location = 0x20; location < 0x2A; ++location) {
        cz::Cz101Tone tone{};
        cz::append_cz101_message(part, tone, 0, location);
    }
    put_file("part.syx", part);
    surroundings.play(Model::cz101);
    EXPECT_EQ(run({"restore", "--yes", "--no-keep", "part.syx"}), exit_status::failed);
    EXPECT_EQ(err(), "czlib restore: part.syx holds 10 tones at 0x20-0x29, the memories of no model\n(16 at 0x20-0x2F: "
                     "CZ-101, CZ-1000; 32 at 0x20-0x3F: CZ-3000, CZ-5000; 4 at\n0x60-0x63: CZ-230S); nothing was sent\n");
    // No backup ran first in this test, so the whole record must be empty, with no starting length
    // to subtract.
    EXPECT_TRUE(surroundings.sim.record().sent.empty());
}

TEST_F(InstrumentVerbs, ABackupCutShortNamesTheModelsMemoryAndWritesNothing) {
    surroundings.play(Model::cz5000);
    // Tone data disabled after eight downloads: the instrument keeps silent.
    surroundings.sim.on_status_read = [this] {
        // Eight downloads cover A1-A8, so the ninth request, for B1, is the one left unanswered
        // and the one the error must name.
        if (cz1().counts().downloads >= 8) cz1().settings().tone_data = false;
    };
    EXPECT_EQ(run({"backup", "whole.syx"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("czlib backup: tone B1: "));
    EXPECT_THAT(err(), HasSubstr("nothing was written"));
    // The eight tones already received must not be left behind as a partial image.
    EXPECT_FALSE(std::filesystem::exists("whole.syx"));
}

TEST_F(InstrumentVerbs, ListenIsRefusedAtOnceOnAModelThatOffersNoToneFromItsPanel) {
    for (const cz::ModelInfo& model : cz::models()) {
        // Models are chosen by this flag, not from a list, so a model added to the table without
        // panel tones is covered too.
        if (model.offers_panel_tones) continue;
        SCOPED_TRACE(std::string(model.name));
        surroundings.play(model.model);
        std::vector<std::uint8_t> offer;
        // Checks that the simulator agrees with the flag in the table, so the refusal below
        // matches how the simulated model behaves.
        EXPECT_FALSE(cz1().offer_panel_tone(offer)) << "the simulated panel offers nothing either";
        EXPECT_EQ(run({"listen"}), exit_status::failed);
        EXPECT_EQ(err(), "czlib listen: the " + std::string(model.name) + " sends no tone from its panel; get and pull fetch its\ntones\n");
        // The refusal rests on the model alone: listen must fail before it touches the port, not
        // after waiting for a tone.
        EXPECT_EQ(surroundings.sim.record().uart_commands, 0) << "the port was never opened";
    }
}

}  // namespace
}  // namespace czlib::testing
