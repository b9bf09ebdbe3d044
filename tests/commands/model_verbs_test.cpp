// The verbs that move single tones and whole memories (get, send, show
// --memory, edit --memory, pull) against the simulated CZ-101, CZ-5000 and
// CZ-230S: what crossed the wire, where it was read or written, and what
// was refused before anything was sent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "commands/instrument_fixture.h"
#include "core/exit_status.h"
#include "core/models.h"
#include "params/cz101_tone.h"
#include "store/channel_file.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/line_width.h"
#include "support/named_request.h"
#include "support/temp_dir.h"

namespace czlib::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = std::vector<std::uint8_t>;
using cz::Model;

// Each case calls play() first, so it gets its own instrument and request counts that start at
// zero, and the count checks below cover one run. A test that never calls play() runs on the CZ-1
// that the fixture starts with.
struct ModelVerbs : InstrumentVerbs {
    // The simulated instrument becomes `model`, as fresh from power-on, and czlib is told so.
    void play(Model model, bool cartridge = false) {
        // The simulator and the collection's model have to change together. With only one of them
        // changed, czlib would number memories for one model while another answered, which is a
        // mismatch the identify tests set up on purpose after calling play().
        surroundings.cz1 = SimCz1(SimCz1::Settings{.model = model, .cartridge = cartridge});
        surroundings.instrument = model;
    }
};

// Compares the 128 sound bytes and leaves out the name that follows them. The CZ-101 family sends
// no name, so the name bytes of a stored record are filled in by czlib and would differ from what
// the instrument holds.
Bytes sound(const Tone& tone) { return Bytes(tone.begin(), tone.begin() + name_offset); }

// Takes an index from 0, while failure messages and czlib's own output count records from 1, so
// record(64) is "record 65", the first record of bank 2.
Tone record(int index) {
    std::optional<Tone> tone = read_patch(RecordIndex(index));
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. An
    // unreadable record fails the test here, and the zeroed tone returned instead lets the other
    // checks run on.
    EXPECT_TRUE(tone) << "record " << index + 1;
    return tone.value_or(Tone{});
}

TEST_F(ModelVerbs, APullFromACz101GetsItsSixteenInternalTonesOnceInABankOfTheirOwn) {
    play(Model::cz101);
    ASSERT_EQ(run({"pull"}), exit_status::done) << err();
    // The CZ-101 ignores bit 4 of a location, so 0x30 answers with the memory at 0x20. A pull that
    // asked for 32 locations would get each of the 16 tones twice; this count and the set of
    // distinct sounds below both guard against that.
    EXPECT_EQ(cz1().counts().downloads, 16);
    ASSERT_EQ(record_count(), 64u);
    std::set<Bytes> distinct;
    for (int memory = 0; memory < 16; ++memory) {
        EXPECT_EQ(sound(record(memory)), sound(cz1().memory(0x20 + memory))) << "internal " << memory + 1;
        distinct.insert(sound(record(memory)));
    }
    // Holds only while the simulated memories all differ from one another. A repeated tone in the
    // simulator's power-on contents would fail here even if the pull were right.
    EXPECT_EQ(distinct.size(), 16u);
    for (int slot = 16; slot < 64; ++slot) EXPECT_TRUE(is_emptied_slot(record(slot))) << "record " << slot + 1;
}

// Each model's memories into a bank of their own at their panel places, its
// presets with --presets into the banks after it, and nothing else asked for.
TEST_F(ModelVerbs, APullReachesTheModelsMemoriesAndWithPresetsItsPresets) {
    // memories_first is the location byte of the first memory, not its panel number. presets_count
    // is what the run should fetch, so it stays 0 for a case without --presets even though the
    // model has presets.
    struct Case {
        Model model;
        bool presets;
        int memories_first, memories, presets_count;
        const char* says;
    };
    // The first case of each kind spells out the whole message; shorter ones stop once the part
    // that differs has been checked, since says is matched as a substring. The CZ-230S is the case
    // whose presets overflow one bank: 96 presets fill bank 2 and 32 records of bank 3.
    const Case cases[] = {
        {Model::cz101, false, 0x20, 16, 0,
         "16 tones pulled from the CZ-101 on MIDI channel 1 through sim into bank 1 of CZPATCH.DAT (records 1-16, "
         "records 17-64 left as emptied slots); CZPATCH.NAM rebuilt.\n"
         "The CZ-101 sends no names: 16 tones named after the model and location.\n"},
        {Model::cz1000, true, 0x20, 16, 16,
         "16 tones pulled from the CZ-1000 on MIDI channel 1 through sim into bank 1 of CZPATCH.DAT (records 1-16, "
         "records 17-64 left as emptied slots), and its 16 presets into bank 2 of CZPATCH.DAT (records 65-80, records "
         "81-128 left as emptied slots); CZPATCH.NAM rebuilt.\n"},
        {Model::cz5000, true, 0x20, 32, 32,
         "32 tones pulled from the CZ-5000 on MIDI channel 1 through sim into bank 1 of CZPATCH.DAT (records 1-32, "
         "records 33-64 left as emptied slots), and its 32 presets into bank 2"},
        {Model::cz3000, false, 0x20, 32, 0, "32 tones pulled from the CZ-3000"},
        {Model::cz230s, true, 0x60, 4, 96,
         "4 tones pulled from the CZ-230S on MIDI channel 1 through sim into bank 1 of CZPATCH.DAT (records 1-4, records "
         "5-64 left as emptied slots), and its 96 presets into banks 2-3 of CZPATCH.DAT (records 65-160, records 161-192 "
         "left as emptied slots); CZPATCH.NAM rebuilt.\n"
         "The CZ-230S sends no names: 100 tones named after the model and location.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(cz::model_info(c.model).name) + (c.presets ? " with presets" : ""));
        // Both files have to go between cases. An old patch file would push the new bank past
        // record 1, and an old names file would give its names to the next model's tones, since a
        // name in the table is preferred to one made from the location.
        std::filesystem::remove(patch_file);
        std::filesystem::remove(names_file);
        play(c.model);
        std::vector<std::string> line = {"pull"};
        if (c.presets) line.push_back("--presets");
        ASSERT_EQ(run(line), exit_status::done) << err();
        // Broken between words where each model's names put the 80th column.
        EXPECT_THAT(joined_lines(out()), HasSubstr(joined_lines(c.says)));
        EXPECT_EQ(cz1().counts().downloads, c.memories + c.presets_count) << "one request for each location, no other";
        // Rounds the presets up to whole banks of 64 and adds the bank of the memories. For 32
        // presets (32 + 63) / 64 is 1, making 2 banks; for 96 it is 159 / 64 = 2, making 3 banks
        // and 192 records.
        const std::uint64_t banks = c.presets ? 1 + (c.presets_count + 63) / 64 : 1;
        ASSERT_EQ(record_count(), banks * 64);
        const cz::ModelInfo& info = cz::model_info(c.model);
        for (int i = 0; i < c.memories; ++i) {
            const int location = c.memories_first + i;
            EXPECT_EQ(sound(record(i)), sound(cz1().memory(location))) << "memory at " << location;
            EXPECT_EQ(printable_name(record(i)), cz::location_tone_name(info, static_cast<std::uint8_t>(location)));
        }
        // Presets start at index 64 however few memories came before them, because they never
        // share the memories' bank. info.presets is dereferenced only inside this loop, which does
        // not run when presets_count is 0.
        for (int i = 0; i < c.presets_count; ++i) {
            EXPECT_EQ(sound(record(64 + i)), sound(cz1().memory(info.presets->first + i))) << "preset " << i;
            EXPECT_EQ(printable_name(record(64 + i)), cz::location_tone_name(info, static_cast<std::uint8_t>(info.presets->first + i)));
        }
        // Walks every slot of the file, so a tone in the wrong place fails as well as a missing
        // one. For the CZ-230S slots 0-3 and 64-159 must hold tones, and 4-63 and 160-191 must be
        // emptied.
        for (std::uint64_t slot = 0; slot < banks * 64; ++slot) {
            const bool held = slot < static_cast<std::uint64_t>(c.memories) ||
                              (slot >= 64 && slot < 64 + static_cast<std::uint64_t>(c.presets_count));
            EXPECT_EQ(is_emptied_slot(record(static_cast<int>(slot))), !held) << "record " << slot + 1;
        }
        // The names file names what the memories hold now, and nothing else.
        const Bytes names = file_bytes(names_file);
        // 64 entries of 16 characters, with no separator between them. The size stays the same for
        // a model with only 4 memories.
        ASSERT_EQ(names.size(), 1024u);
        for (int entry = 0; entry < 64; ++entry) {
            const std::string name(names.begin() + entry * 16, names.begin() + entry * 16 + 16);
            // Entries follow the order of the memories, not their location bytes: the CZ-230S's
            // memories 96-99 are entries 0-3. Presets get no entry, so everything after the last
            // memory must be blank.
            EXPECT_EQ(name, entry < c.memories ? tone_name_text(record(entry)) : std::string(16, ' ')) << "entry " << entry;
        }
    }
}

TEST_F(ModelVerbs, APulledToneIsNamedAsTheNameTableOrTheBankNamesIt) {
    play(Model::cz101);
    // Memory 2 was last sent "SENT BRASS"; record 1 holds the sound of memory 3.
    Bytes names(1024, ' ');
    const std::string sent = "SENT BRASS";
    // Entry 1, at byte 16, belongs to memory 2. The copy writes 10 characters and the blanks
    // already there pad the rest of the 16.
    std::copy(sent.begin(), sent.end(), names.begin() + 16);
    put_file(names_file, names);
    // Location 0x22 is memory 3, counting from 0x20. Only the name is replaced, so the stored
    // record still matches the pulled tone in its 128 sound bytes, which is what the pull looks
    // for.
    Tone known = cz1().memory(0x22);
    const std::string kept = "KEPT PAD";
    std::fill(known.begin() + name_offset, known.end(), ' ');
    std::copy(kept.begin(), kept.end(), known.begin() + name_offset);
    // A patch file of one record, so its first bank is only partly filled. The pulled tones still
    // go into a bank of their own, which is why the checks below start at index 64 and not at 1.
    put_file(patch_file, Bytes(known.begin(), known.end()));

    ASSERT_EQ(run({"pull"}), exit_status::done) << err();
    // Three sources in order: the names table, a stored record with the same sound, then the model
    // and location. Memory 1 has neither of the first two and falls through to the last. The
    // counts in the message, 1 + 1 + 14, add up to the 16 tones.
    EXPECT_EQ(printable_name(record(64)), "CZ101 INT 01");
    EXPECT_EQ(printable_name(record(65)), "SENT BRASS");
    EXPECT_EQ(printable_name(record(66)), "KEPT PAD");
    EXPECT_THAT(out(), HasSubstr("The CZ-101 sends no names: 1 tone named as CZPATCH.NAM names its memory, 1 as\nthe "
                                 "records with the same 128 bytes, 14 after the model and location.\n"));
}

// With --cartridge the cartridge in the slot, as the CZ-101's and the CZ-5000's panels number it, into the banks after the rest.
TEST_F(ModelVerbs, APullWithCartridgeReadsTheCartridgeIntoABankOfItsOwn) {
    struct Case {
        Model model;
        std::vector<std::string> line;
        int memories, presets, cartridge_first, cartridge;
        const char* says;
    };
    // On both models the cartridge starts at location 0x40. The two cases differ in what comes
    // before it: without --presets the cartridge moves up into bank 2, with it into bank 3.
    const Case cases[] = {
        {Model::cz5000, {"pull", "--cartridge"}, 32, 0, 0x40, 32,
         "32 tones pulled from the CZ-5000 on MIDI channel 1 through sim into bank 1 of CZPATCH.DAT (records 1-32, records "
         "33-64 left as emptied slots), and its cartridge's 32 memories into bank 2 of CZPATCH.DAT (records 65-96, records "
         "97-128 left as emptied slots); CZPATCH.NAM rebuilt.\n"},
        {Model::cz101, {"pull", "--presets", "--cartridge"}, 16, 16, 0x40, 16,
         "and its 16 presets into bank 2 of CZPATCH.DAT (records 65-80, records 81-128 left as emptied slots), and its "
         "cartridge's 16 memories into bank 3 of CZPATCH.DAT (records 129-144,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(cz::model_info(c.model).name);
        std::filesystem::remove(patch_file);
        play(c.model, true);
        ASSERT_EQ(run(c.line), exit_status::done) << err();
        EXPECT_THAT(joined_lines(out()), HasSubstr(joined_lines(c.says)));
        EXPECT_EQ(cz1().counts().downloads, c.memories + c.presets + c.cartridge);
        // Counted from 0, so 2 means bank 3. One bank for the presets is enough here because the
        // only case that has them has 16. The cartridge then starts at index 128, which the
        // message calls record 129.
        const int cartridge_bank = c.presets ? 2 : 1;
        ASSERT_EQ(record_count(), static_cast<std::uint64_t>(64 * (cartridge_bank + 1)));
        const cz::ModelInfo& info = cz::model_info(c.model);
        for (int i = 0; i < c.cartridge; ++i) {
            const auto location = static_cast<std::uint8_t>(c.cartridge_first + i);
            EXPECT_EQ(sound(record(64 * cartridge_bank + i)), sound(cz1().memory(location))) << "cartridge " << i;
            EXPECT_EQ(printable_name(record(64 * cartridge_bank + i)), cz::location_tone_name(info, location));
        }
    }
    // Without a cartridge in, the instrument keeps silent there and nothing is stored.
    std::filesystem::remove(patch_file);
    play(Model::cz5000, false);
    EXPECT_EQ(run({"pull", "--cartridge"}), exit_status::failed);
    // The memories and presets are asked for before the cartridge, so this failure comes after
    // other tones have already been read. The missing patch file below shows that a pull stores
    // everything or nothing.
    EXPECT_THAT(joined_lines(err()), HasSubstr("czlib pull: cartridge memory CA1: No answer from the CZ-5000"));
    EXPECT_FALSE(std::filesystem::exists(patch_file));
    // A model without a slot is refused before anything is sent.
    play(Model::cz3000);
    EXPECT_EQ(run({"pull", "--cartridge"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("czlib pull: the CZ-3000 has no cartridge slot; nothing was sent\n"));
}

TEST_F(ModelVerbs, PullRefusesPresetsOnTheCz1BeforeAnythingIsSent) {
    EXPECT_EQ(run({"pull", "--presets"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("czlib pull: the CZ-1 has no presets; nothing was sent\n"));
    // The MPU enters UART mode when czlib opens the port, so finding it outside that mode shows
    // the refusal came before any MIDI traffic.
    EXPECT_FALSE(surroundings.sim.in_uart_mode());
}

TEST_F(ModelVerbs, APullCutShortNamesTheLocationAsTheModelsPanelDoes) {
    play(Model::cz5000);
    // The hook runs whenever czlib polls the interface's status, which lets the test change the
    // instrument in the middle of a run. After 34 answers, 32 memories and 2 presets, the
    // instrument falls silent, so the request left unanswered is the third preset, PA3.
    surroundings.sim.on_status_read = [this] {
        if (cz1().counts().downloads == 34) cz1().settings().tone_data = false;
    };
    EXPECT_EQ(run({"pull", "--presets"}), exit_status::failed);
    EXPECT_THAT(err(), HasSubstr("czlib pull: preset PA3: "));
    EXPECT_THAT(err(), HasSubstr("nothing was stored"));
    EXPECT_FALSE(std::filesystem::exists(patch_file));
}

// --- identify -----------------------------------------------------------------

TEST_F(ModelVerbs, IdentifyFindsEachModelByRequestsAloneInTheFormSafeForIt) {
    struct Case {
        Model model;
        const char* says;
    };
    // The CZ-101 and CZ-1000 cannot be told apart by requests, nor can the CZ-3000 and CZ-5000, so
    // each of these pairs shares one answer that leaves the choice to the panel.
    const Case cases[] = {
        {Model::cz1, "is a CZ-1: it answered a named request (0x11), which only the CZ-1 answers. Give --instrument=cz1."},
        {Model::cz101, "is a CZ-101 or a CZ-1000: it answered 0x30 with its memory at 0x20, as a model that ignores bit 4 of "
                       "the location does. Give --instrument=cz101 or --instrument=cz1000, as its panel says."},
        {Model::cz1000, "is a CZ-101 or a CZ-1000:"},
        {Model::cz3000, "is a CZ-3000 or a CZ-5000: its 32 memories answer apart, 0x30 other than 0x20. Give "
                        "--instrument=cz3000 or --instrument=cz5000, as its panel says."},
        {Model::cz5000, "is a CZ-3000 or a CZ-5000:"},
        {Model::cz230s, "is a CZ-230S: it answered a request for 0x63, its user memory 99, which no other model has. Give "
                        "--instrument=cz230s."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(cz::model_info(c.model).name);
        play(c.model);
        // Whatever the collection says: identify asks every model.
        surroundings.instrument = Model::cz101;
        // A model not reported to take the combined form is simulated hanging on it: the probes are stepwise.
        if (cz::safe_exchange(c.model).combined != cz::CombinedReport::works) cz1().settings().hang_on_combined = true;
        ASSERT_EQ(run({"identify"}), exit_status::done) << err();
        EXPECT_THAT(joined_lines(out()), HasSubstr("The instrument on MIDI channel 1 through sim " + std::string(c.says)));
        EXPECT_EQ(cz1().counts().uploads, 0) << "requests only, never a send";
        // Has force only for the models set to hang on the combined form above: one combined probe
        // would leave them hung.
        EXPECT_FALSE(cz1().hung());
        // The collection is kept for a CZ-101: said where the instrument is no CZ-101.
        const bool disagrees = c.model != Model::cz101 && c.model != Model::cz1000;
        // Compares whether the note was found with whether it is due, so a note printed without
        // cause fails too. A CZ-1000 counts as agreeing with a CZ-101 collection because identify
        // cannot separate the two.
        EXPECT_EQ(joined_lines(out()).find("This collection is kept for the CZ-101: tones read from this instrument would be "
                                           "stored under that model's labels.") != std::string::npos,
                  disagrees);
    }
    play(Model::cz101);
    cz1().settings().tone_data = false;  // silent to every request
    EXPECT_EQ(run({"identify"}), exit_status::failed);
    EXPECT_THAT(joined_lines(err()), HasSubstr("czlib identify: no model of the family answered on MIDI channel 1 through sim"));
}

// --- get ----------------------------------------------------------------------

TEST_F(ModelVerbs, ACz5000WithoutACartridgeKeepsSilentAtItAndTheChecklistSaysWhy) {
    play(Model::cz5000);
    EXPECT_EQ(run({"get", "CA1"}), exit_status::failed);
    const std::string said = joined_lines(err());
    EXPECT_THAT(said, HasSubstr("No answer from the CZ-5000"));
    EXPECT_THAT(said, HasSubstr("CA1 answers only with a cartridge in the CZ-5000's slot."));
    EXPECT_THAT(said, Not(HasSubstr("--handshake"))) << "no other form to try for an absent cartridge";
    // A request that gets no answer is not counted as a download, so 0 here goes with "No answer"
    // and does not mean that nothing was sent.
    EXPECT_EQ(cz1().counts().downloads, 0);
    EXPECT_FALSE(std::filesystem::exists(patch_file));
}

TEST_F(ModelVerbs, GetReadsTheLocationTheModelsPanelNumbers) {
    struct Case {
        Model model;
        const char* memory;
        int location;
        const char* says;
        bool cartridge = false;
    };
    // The same letter means different things on different panels: C2 on the CZ-101 is cartridge
    // memory 2 at 0x41, while C1 on the CZ-3000 is the first memory of the third group of eight,
    // 0x20 + 16 = 0x30, also reached as 17. The CZ-230S's numbers are the locations themselves: 96
    // is 0x60 and P95 is 0x5F.
    const Case cases[] = {
        {Model::cz101, "5", 0x24, "    1  CZ101 INT 05  from memory 5 of the CZ-101 on MIDI channel 1\n"
                                  "       named after the model and location: the CZ-101 sends no name\n"},
        {Model::cz101, "16", 0x2F, "from memory 16 of the CZ-101"},
        {Model::cz1000, "P3", 0x02, "    1  CZ1000 PRE 03  from preset P3 of the CZ-1000 on MIDI channel 1\n"},
        {Model::cz101, "C2", 0x41, "    1  CZ101 CRT 02  from cartridge memory C2 of the CZ-101", true},
        {Model::cz5000, "32", 0x3F, "    1  CZ5000 INT D8  from memory D8 of the CZ-5000 on MIDI channel 1\n"},
        // The CZ-5000's cartridge, read as the CZ-101's is.
        {Model::cz5000, "CA1", 0x40, "    1  CZ5000 CRT A1  from cartridge memory CA1 of the CZ-5000", true},
        {Model::cz5000, "cd8", 0x5F, "from cartridge memory CD8 of the CZ-5000", true},
        {Model::cz3000, "17", 0x30, "from memory C1 of the CZ-3000"}, {Model::cz3000, "c1", 0x30, "from memory C1 of the CZ-3000"},
        {Model::cz230s, "96", 0x60, "    1  CZ230S USR 96  from memory 96 of the CZ-230S on MIDI channel 1\n"},
        {Model::cz230s, "P95", 0x5F, "from preset P95 of the CZ-230S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(cz::model_info(c.model).name) + " " + c.memory);
        std::filesystem::remove(patch_file);
        play(c.model, c.cartridge);
        ASSERT_EQ(run({"get", c.memory}), exit_status::done) << err();
        EXPECT_THAT(out(), HasSubstr(c.says));
        EXPECT_EQ(cz1().counts().downloads, 1);
        ASSERT_EQ(record_count(), 1u);
        EXPECT_EQ(sound(record(0)), sound(cz1().memory(c.location)));
    }
}

// A collection kept for the CZ-101, a CZ-1 at the other end answering with
// its named form: nothing is stored under the CZ-101's labels.
struct NamedAnswers : InstrumentSurroundings {
    // Connects czlib to named_sim instead of the simulated MPU of the base class, so that every
    // answer passes through the cable member.
    Machine connect() override {
        mpu_reset(named_sim);
        return machine_on(keyboard, named_sim, AnswerWait{std::chrono::milliseconds(300), std::nullopt});
    }
    // Has to be declared before named_sim, which takes its address: members are initialised in the
    // order of their declaration. It is built on cz1, so cz1's counts still show what was asked.
    NamedRequest cable{cz1};
    ProbedSimMpu named_sim{&cable, on_own_clock()};
};

TEST_F(ModelVerbs, ANamedAnswerInACz101CollectionStoresNothingAndSaysSoOnce) {
    // One run for each verb that reads a tone. pull and backup would go on to further memories, so
    // they also show that the first named answer ends the run.
    const std::vector<std::string> runs[] = {{"get", "5"}, {"pull"}, {"backup", "all.syx"}, {"show", "--memory", "5"}};
    for (const auto& arguments : runs) {
        SCOPED_TRACE(arguments[0]);
        NamedAnswers named;
        named.instrument = Model::cz101;
        verbs::set_terminal(named.err_text, false);
        verbs::set_terminal(named.out_text, false);
        EXPECT_NE(run_verb(arguments, named), exit_status::done);
        // Both streams are joined because the message must appear once over the two together, not
        // once in each.
        const std::string said = named.err_text.str() + named.out_text.str();
        EXPECT_THAT(said, HasSubstr("The instrument answered with a named tone, as only the CZ-1 does, though this collection is kept "
                                    "for the CZ-101: nothing was stored."));
        // First and last occurrence at the same position means there is exactly one.
        EXPECT_EQ(said.find("as only the CZ-1 does"), said.rfind("as only the CZ-1 does")) << "said once: " << said;
        EXPECT_FALSE(std::filesystem::exists(patch_file)) << "nothing stored";
        EXPECT_FALSE(std::filesystem::exists("all.syx")) << "nothing stored";
        // The surroundings are built anew for each run, so this is the count of that run alone:
        // pull and backup gave up after one answer.
        EXPECT_EQ(named.cz1.counts().downloads, 1);
    }
}

TEST_F(ModelVerbs, GetSaysWhereTheNameCameFrom) {
    play(Model::cz5000);
    Bytes names(1024, ' ');
    const std::string sent = "SENT BRASS";
    // Entry 4 is memory 5, which the CZ-5000's panel calls A5.
    std::copy(sent.begin(), sent.end(), names.begin() + 4 * 16);
    put_file(names_file, names);
    ASSERT_EQ(run({"get", "5"}), exit_status::done) << err();
    EXPECT_EQ(out(), "    1  SENT BRASS  from memory A5 of the CZ-5000 on MIDI channel 1\n"
                     "       named as CZPATCH.NAM names memory A5, the name czlib last sent there\n");
    // Adds record 2 with the same sound and name. The third get then finds two stored records that
    // match and cites the earlier one, record 1.
    ASSERT_EQ(run({"get", "5"}), exit_status::done) << err();  // the table still names it first
    put_file(names_file, Bytes(1024, ' '));
    ASSERT_EQ(run({"get", "5"}), exit_status::done) << err();
    EXPECT_EQ(out(), "    3  SENT BRASS  from memory A5 of the CZ-5000 on MIDI channel 1\n"
                     "       named as record 1, which holds the same 128 bytes\n");
}

// --- refusals before anything is sent --------------------------------------------

TEST_F(ModelVerbs, WhatTheModelDoesNotHaveIsRefusedBeforeAnythingIsSent) {
    // Gives send a record to work with, so that the memory argument is the only thing left to
    // refuse.
    put_file(patch_file, bank_file_bytes(3));
    struct Case {
        Model model;
        std::vector<std::string> line;
        const char* says;
    };
    // Some of these are valid on another model: 17 exists on the CZ-5000 and 5 on the CZ-101.
    // Presets and cartridge memories can be read but are refused as targets of a send, with a
    // message of their own in place of the range.
    const Case cases[] = {
        {Model::cz101, {"send", "1", "17"}, "czlib send: the CZ-101 has memories 1 to 16 (P1-P16 presets, C1-C16 cartridge), not '17'; nothing was sent\n"},
        {Model::cz101, {"send", "1", "P5"}, "czlib send: preset P5 of the CZ-101 is only read from; a tone is sent to memories 1 to 16; nothing was sent\n"},
        {Model::cz1000, {"send", "1", "C1"}, "czlib send: cartridge memory C1 of the CZ-1000 is only read from"},
        {Model::cz101, {"send", "1", "0"}, "not '0'; nothing was sent"},
        {Model::cz5000, {"send", "1", "33"}, "czlib send: the CZ-5000 has memories A1-D8 (PA1-PD8 presets, CA1-CD8 cartridge), not '33'"},
        {Model::cz5000, {"send", "1", "E1"}, "not 'E1'"},
        {Model::cz230s, {"send", "1", "5"}, "czlib send: the CZ-230S has memories 96 to 99 (P0-P95 presets), not '5'"},
        {Model::cz230s, {"send", "1"}, "czlib send: the CZ-230S has no edit buffer to play a tone in (one sent to be heard would "
                                       "overwrite its memory 96): name the memory to send to, 96 to 99; nothing was sent\n"},
        {Model::cz101, {"get", "17"}, "czlib get: the CZ-101 has memories 1 to 16"},
        {Model::cz5000, {"get", "P33"}, "czlib get: the CZ-5000 has memories A1-D8 (PA1-PD8 presets, CA1-CD8 cartridge), not 'P33'"},
        {Model::cz101, {"show", "--memory=20"}, "czlib show: the CZ-101 has memories 1 to 16"},
        {Model::cz230s, {"edit", "--memory=1"}, "czlib edit: the CZ-230S has memories 96 to 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.line));
        play(c.model);
        EXPECT_EQ(run(c.line), exit_status::failed);
        EXPECT_THAT(joined_lines(err()), HasSubstr(joined_lines(c.says)));
        EXPECT_FALSE(surroundings.sim.in_uart_mode()) << "no port opened";
        EXPECT_EQ(cz1().counts().uploads + cz1().counts().downloads, 0);
    }
    // The bank must be unchanged byte for byte, and the names file must not even be created by a
    // refused command.
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3));
    EXPECT_FALSE(std::filesystem::exists(names_file));
}

TEST_F(ModelVerbs, TheCz1RefusesAsItAlwaysHas) {
    // P5 and 96 are good names on other models, and 65 is one past H8, the last of the CZ-1's 64
    // memories. On the CZ-1 these end as usage errors with the usage line, where the other models
    // return a plain failure.
    for (const char* memory : {"65", "0", "P5", "96", "x"}) {
        SCOPED_TRACE(memory);
        EXPECT_EQ(run({"get", memory}), exit_status::usage_error);
        EXPECT_THAT(err(), HasSubstr("czlib get: the memory must be a whole number from 1 to 64 or A1 to H8, not '" + std::string(memory) +
                                     "'\nUsage: czlib get MEMORY\n"));
        EXPECT_EQ(run({"edit", std::string("--memory=") + memory}), exit_status::usage_error);
        EXPECT_THAT(err(), HasSubstr("czlib edit: the memory must be a whole number from 1 to 64"));
    }
    EXPECT_FALSE(surroundings.sim.in_uart_mode());
}

// --- send -------------------------------------------------------------------------

TEST_F(ModelVerbs, SendWritesTheModelsFormToItsMemoryAndNamesTheEntry) {
    Tone tone = numbered_tone(2);
    tone[16] = 0x37;  // a CZ-1 line level in the high nibble
    Bytes bank = bank_file_bytes(3);
    // Puts the altered tone at record 2, one tone_size into the file, so that the command line can
    // name it as 2.
    std::copy(tone.begin(), tone.end(), bank.begin() + tone_size);
    put_file(patch_file, bank);
    struct Case {
        Model model;
        const char* memory;
        int location, entry;
        const char* says;
    };
    // location and entry both follow from the panel number. The CZ-5000's 20 is 0x20 + 19 = 0x33,
    // entry 19, shown as C4 (two groups of eight, then the fourth). The CZ-230S's 99 is location
    // 0x63 but entry 3, since its first memory is 96.
    const Case cases[] = {
        {Model::cz101, "5", 0x24, 4,
         "Record 2 (TONE 2) sent to the CZ-101's memory 5 on MIDI channel 1 in its own form (128 bytes, no name, 8 CZ-1 "
         "line-level or velocity nibbles cleared); CZPATCH.NAM names it.\n"},
        {Model::cz1000, "16", 0x2F, 15, "sent to the CZ-1000's memory 16"},
        {Model::cz5000, "20", 0x33, 19, "sent to the CZ-5000's memory C4"},
        {Model::cz230s, "99", 0x63, 3, "sent to the CZ-230S's memory 99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(cz::model_info(c.model).name) + " " + c.memory);
        // The filler shows which entries were written. One entry of 16 replaced leaves 63 * 16 =
        // 1008 of them, provided that the new name has no lower-case x.
        put_file(names_file, Bytes(1024, 'x'));
        play(c.model);
        // A full copy of the instrument, taken before the send, to compare all the other locations
        // with afterwards.
        const SimCz1 before = cz1();
        ASSERT_EQ(run({"send", "--no-keep", "2", c.memory}), exit_status::done) << err();
        EXPECT_THAT(joined_lines(out()), HasSubstr(joined_lines(c.says)));
        EXPECT_EQ(cz1().counts().uploads, 1);
        const cz::Cz101Tone sent = cz::cz101_converted(tone);
        EXPECT_EQ(sound(cz1().memory(c.location)), Bytes(sent.begin(), sent.end()));
        EXPECT_EQ(cz1().memory(c.location)[16], 0x07) << "the CZ-1's line level cleared";
        for (int location = 0; location < 0x80; ++location)
            if (location != c.location) {
                EXPECT_EQ(cz1().memory(location), before.memory(location)) << location;
            }
        const Bytes names = file_bytes(names_file);
        // The name comes from the record in the bank, since the form sent to these models carries
        // none.
        EXPECT_EQ(std::string(names.begin() + c.entry * 16, names.begin() + c.entry * 16 + 16), tone_name_text(tone));
        EXPECT_EQ(std::count(names.begin(), names.end(), 'x'), 63 * 16);
    }
}

TEST_F(ModelVerbs, SendWithoutAMemoryPlaysTheModelsFormInItsEditBuffer) {
    put_file(patch_file, bank_file_bytes(3));
    play(Model::cz5000);
    ASSERT_EQ(run({"send", "3"}), exit_status::done) << err();
    // Matched whole, line break included, so the wording and the wrapping are both fixed here.
    EXPECT_EQ(out(), "Record 3 (TONE 3) sent to the edit buffer of the CZ-5000 on MIDI channel 1; no\nmemory and no name changed.\n");
    const cz::Cz101Tone sent = cz::cz101_converted(numbered_tone(3));
    EXPECT_EQ(sound(cz1().edit_buffer()), Bytes(sent.begin(), sent.end()));
    EXPECT_FALSE(std::filesystem::exists(names_file));
}

// --- show --memory and edit --memory ------------------------------------------------

TEST_F(ModelVerbs, ShowAMemoryAnalysesTheToneFreshFromTheInstrument) {
    struct Case {
        Model model;
        const char* memory;
        int location;
        const char* from;
    };
    // Locations count from 0: memory 9 of the CZ-1 is 0x08, and preset 12 of the CZ-5000 is 0x0B,
    // shown as PB4, the fourth of the second group of eight.
    const Case cases[] = {
        {Model::cz1, "9", 8, "\nFrom memory 9 (B1) of the CZ-1 on MIDI channel 1.\n"},
        {Model::cz5000, "P12", 0x0B, "\nFrom preset PB4 of the CZ-5000 on MIDI channel 1; named after the model and\n"
                                     "location: the CZ-5000 sends no name.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memory);
        play(c.model);
        ASSERT_EQ(run({"show", "--memory=" + std::string(c.memory)}), exit_status::done) << err();
        EXPECT_EQ(cz1().counts().downloads, 1);
        EXPECT_THAT(out(), ::testing::EndsWith(c.from));
        // The CZ-1 sends the name with the tone, so the expected name is read from its memory. The
        // CZ-5000 sends none, so its tone must show the name made from the location.
        EXPECT_THAT(out(), HasSubstr(c.model == Model::cz1 ? printable_name(cz1().memory(c.location)) : "CZ5000 PRE B4"));
        EXPECT_THAT(testing::lines_wider_than(out()), ::testing::IsEmpty());
    }
    EXPECT_FALSE(std::filesystem::exists(patch_file)) << "nothing stored";
}

TEST_F(ModelVerbs, EditAMemoryDownloadsItFromTheModelsLocation) {
    play(Model::cz101);
    // Queued before the run because run() does not return until the editor is left.
    surroundings.keyboard.press_when_idle("q");
    ASSERT_EQ(run({"edit", "--memory=P2"}), exit_status::done) << err();
    EXPECT_EQ(cz1().counts().downloads, 1);
    const std::string screen = surroundings.keyboard.text();
    EXPECT_THAT(screen, HasSubstr("Editing preset P2 of the CZ-101"));
    EXPECT_THAT(screen, HasSubstr("CZ101 PRE 02"));
    EXPECT_THAT(screen, HasSubstr("Named after the model and location: the CZ-101 sends no name"));
}

TEST_F(ModelVerbs, TheEditorSendsToTheMemoryTheModelsPanelNumbers) {
    play(Model::cz101);
    put_file(names_file, Bytes(1024, 'x'));
    // Taken before the editor starts, so it serves both as the source of P2's sound and as the
    // reference for every memory that must stay as it was.
    const SimCz1 before = cz1();
    surroundings.keyboard.press_when_idle("s5\n");  // what memory 5 held is kept, unasked
    // Once memory 5 holds the tone, a send to 17, then q, when the editor waits again.
    surroundings.sim.on_status_read = [&, queued = false]() mutable {
        // Status is read many times after memory 5 has changed, so queued keeps the second set of
        // keys from being sent more than once. Until the memory differs from the copy the hook
        // does nothing.
        if (queued || cz1().memory(0x24) == before.memory(0x24)) return;
        surroundings.keyboard.press_when_idle("s17\nq");
        queued = true;
    };
    ASSERT_EQ(run({"edit", "--memory=P2"}), exit_status::done) << err() << surroundings.keyboard.text();
    // P2 in the CZ-101's form, CZ-1-only nibbles cleared.
    const cz::Cz101Tone sent = cz::cz101_converted(before.memory(0x01));
    EXPECT_EQ(sound(cz1().memory(0x24)), Bytes(sent.begin(), sent.end()));
    EXPECT_EQ(sound(cz1().edit_buffer()), Bytes(sent.begin(), sent.end())) << "heard as it opened";
    // Stops before 0x60, where a tone sent only to be heard goes: the editor has written to the
    // edit buffer, so that location is not expected to be unchanged.
    for (int location = 0; location < 0x60; ++location) {
        if (location != 0x24) {
            EXPECT_EQ(cz1().memory(location), before.memory(location)) << location;
        }
    }
    const Bytes names = file_bytes(names_file);
    // Entry 4, for memory 5, holds the preset's made-up name: 12 characters padded with 4 blanks
    // to fill the entry.
    EXPECT_EQ(std::string(names.begin() + 4 * 16, names.begin() + 5 * 16), "CZ101 PRE 02    ");
    EXPECT_EQ(std::count(names.begin(), names.end(), 'x'), 63 * 16);
    // The CZ-101 ends at 16, so 17 is turned down inside the editor, which stays open and takes
    // the q that follows. The count of filler above shows that no second entry was renamed.
    EXPECT_THAT(surroundings.keyboard.text(), HasSubstr("The memories are 1-16: nothing sent"));
}

}  // namespace
}  // namespace czlib::testing
