// The menu's choices and the audition against the simulated models of the
// family: each picker lists and reads the model's own memories, each
// transfer goes to the locations it has, in its form.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/analyze_command.h"
#include "commands/audition.h"
#include "commands/library_commands.h"
#include "commands/names_command.h"
#include "commands/patch_commands.h"
#include "commands/transfer_report.h"
#include "core/wire.h"
#include "link/link_fixture.h"
#include "link/transfer.h"
#include "params/cz101_tone.h"
#include "sim/sim_cz1.h"
#include "store/library.h"
#include "store/names_file.h"
#include "store/patch_bank.h"
#include "store/patch_files.h"
#include "support/named_request.h"
#include "support/probed_sim_mpu.h"
#include "support/screen_console.h"
#include "support/temp_dir.h"
#include "support/test_writer.h"
#include "ui/console_routines.h"

namespace czlib {
namespace {

using cz::Model;
using testing::bank_file_bytes;
using testing::entry_text;
using testing::file_bytes;
using testing::named_tone;
using testing::numbered_tone;
using testing::put_file;
using ::testing::HasSubstr;
using Bytes = std::vector<std::uint8_t>;

// A request or upload the host sent: its code and location pp.
struct Sent {
    std::uint8_t code;
    std::uint8_t location;
    bool operator==(const Sent&) const = default;
};

void PrintTo(const Sent& sent, std::ostream* out) {
    *out << "code 0x" << std::hex << int(sent.code) << " at 0x" << int(sent.location);
}

// The instrument, the interface and the machine are null until play has run, so a test calls play
// before it uses sent, model or as_stored. The interface is built on the instrument and the
// machine on the interface, so the three are replaced together. The name table starts out blank,
// which makes a name found in it one that the test or the command put there.
struct FamilyMenu : ::testing::Test {
    // The model argument overrides the one in settings. It is also set on the machine, since the
    // commands go by the collection's model and not by what the instrument is. A second call
    // starts with a new interface and so with a new record of sent bytes.
    void play(Model model, SimCz1::Settings settings = {}) {
        settings.model = model;
        instrument = std::make_unique<SimCz1>(settings);
        sim = std::make_unique<ProbedSimMpu>(instrument.get());
        mpu_reset(*sim);
        machine = std::make_unique<Machine>(console, *sim);
        machine->instrument = model;
    }
    const cz::ModelInfo& model() const { return machine->model(); }
    void type_lines(const std::vector<std::string>& lines) {
        for (const auto& line : lines) console.type_line(line);
    }
    // These keys are held back until the console is idle. Put in the queue by type_lines they
    // would already be waiting during the transfer and cut it short.
    void type_after_transfer(const std::vector<std::string>& lines) {
        for (const auto& line : lines) console.press_when_idle(line + "\n");
    }
    // Every request and upload the host sent, in order.
    std::vector<Sent> sent() const {
        const Bytes& bytes = sim->record().sent;
        std::vector<Sent> messages;
        // A message is recognised by its start byte, maker and channel 0; the two bytes between
        // maker and channel are not compared. Ready messages share that head and are left out.
        // Code and location are the sixth and seventh bytes, so a match needs seven, and adding 6
        // to the index instead of subtracting it from the size keeps the test right for a short
        // record.
        for (std::size_t at = 0; at + 6 < bytes.size(); ++at)
            if (bytes[at] == cz::sysex_start && bytes[at + 1] == cz::casio && bytes[at + 4] == cz::channel_base &&
                bytes[at + 5] != cz::ready)
                messages.push_back({bytes[at + 5], bytes[at + 6]});
        return messages;
    }
    // The tone as a model without names keeps it after an upload.
    Tone as_stored(const Tone& tone, std::uint8_t location) const {
        // Starts from what the memory holds now and replaces only the converted bytes. The bytes
        // after them come from the instrument itself, so a comparison with the memory checks the
        // sound and not the name.
        Tone stored = instrument->memory(location);
        const cz::Cz101Tone bytes = cz::cz101_converted(tone);
        std::copy(bytes.begin(), bytes.end(), stored.begin());
        return stored;
    }
    NameTable names_of(char fill) const {
        NameTable table;
        table.fill(static_cast<std::uint8_t>(fill));
        return table;
    }

    testing::TempDir dir;
    ScreenConsole console{100};
    std::unique_ptr<SimCz1> instrument;
    std::unique_ptr<ProbedSimMpu> sim;
    std::unique_ptr<Machine> machine;
    NameTable names = names_of(' ');
};

// --- the pickers --------------------------------------------------------------

struct GetCase {
    Model model;
    std::string title;
    std::string prompt;
    std::vector<std::string> cells;  // rows 2 on, first column
    std::string refusal;             // of '17x'
    std::string typed;               // a memory it has
    Sent request;
    std::string name;
};

// The tests of this fixture run once for each model listed in the instantiation, with that model's
// texts and locations.
class GetFromAModel : public FamilyMenu, public ::testing::WithParamInterface<GetCase> {};

TEST_P(GetFromAModel, ListsItsMemoriesAndReadsOneAsItsPanelNumbersIt) {
    const GetCase& c = GetParam();
    play(c.model);
    put_file(patch_file, bank_file_bytes(3));
    put_file(names_file, Bytes(names.begin(), names.end()));
    // The picker asks again after a refusal, so two bad answers can precede the good one. 0x60 is
    // refused as typed text even on the CZ-230S, which does have a memory at location 0x60.
    type_lines({"17x", "0x60", c.typed});
    // The record number. The bank holds three records, so 4 appends one. It is asked for after the
    // transfer and has to be typed then.
    type_after_transfer({"4"});
    const std::string report = get_patch_command(*machine, 0, names);

    EXPECT_EQ(sent(), (std::vector<Sent>{c.request})) << "nothing went for what was refused";
    const Tone stored = read_patch(RecordIndex::from_number(4)).value();
    // Only the bytes before name_offset came from the instrument; the rest of the record is the
    // name czlib made.
    EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + name_offset, instrument->memory(c.request.location).begin()));
    EXPECT_EQ(printable_name(stored), c.name) << "a 144-byte record named after where it came from";
    EXPECT_THAT(report, HasSubstr("now holds " + c.name + " from "));
    EXPECT_THAT(report, HasSubstr("(named after the model and location: the " + std::string(model().name) + " sends no name)"));
    // The backup is the bank as it was before the new record was added.
    EXPECT_EQ(file_bytes(patch_backup_file), bank_file_bytes(3));
}

// The typed answers cover three ways of naming a memory. On the CZ-101, p3 in lower case is the
// third preset, location 0x02. On the CZ-5000, the plain number 32 is the last internal memory,
// D8, at 0x20 + 31 = 0x3F. On the CZ-230S, 97 is the panel's own number, the second user memory,
// at 0x61.
INSTANTIATE_TEST_SUITE_P(
    Models, GetFromAModel,
    ::testing::Values(GetCase{Model::cz101, "Patches in the memory of the CZ-101; also P1-P16 presets, C1-C16 cartridge:",
                              "What CZ patch do you want to store to disk (1-16, P1-P16) or (0) to quit :",
                              {"#01:", "#16:"}, "The CZ-101 has memories 1 to 16 (P1-P16 presets, C1-C16 cartridge), not '17x'.", "p3", {cz::send_request_101, 0x02}, "CZ101 PRE 03"},
                      GetCase{Model::cz5000, "Patches in the memory of the CZ-5000; also PA1-PD8 presets, CA1-CD8 cartridge:",
                              "What CZ patch do you want to store to disk (A1-D8, PA1-PD8, 0 quits):",
                              {"#A1:", "#C6:"}, "The CZ-5000 has memories A1-D8 (PA1-PD8 presets, CA1-CD8 cartridge), not '17x'.", "32", {cz::send_request_101, 0x3F}, "CZ5000 INT D8"},
                      GetCase{Model::cz230s, "Patches in the memory of the CZ-230S; also P0-P95 presets:",
                              "What CZ patch do you want to store to disk (96-99, P0-P95) or (0) to quit :",
                              {"#96:", "#99:"}, "The CZ-230S has memories 96 to 99 (P0-P95 presets), not '17x'.", "97", {cz::send_request_101, 0x61}, "CZ230S USR 97"}));

TEST_P(GetFromAModel, ShowsItsOwnScreenAndSaysWhyARefusedMemoryIsNone) {
    const GetCase& c = GetParam();
    play(c.model);
    // The only line is refused and the input then runs out, so the command leaves by InputEnded
    // while the picker and its refusal are still on the screen to be read.
    type_lines({"17x"});
    EXPECT_THROW(get_patch_command(*machine, 0, names), InputEnded);
    EXPECT_EQ(console.row(1), c.title);
    EXPECT_EQ(console.row(2).substr(0, 4), c.cells.front());
    // The first column has room for 22 cells, rows 2 to 23. The 16 memories of the CZ-101 end in
    // row 17 and the 4 of the CZ-230S in row 5, each with an empty row below. The 32 of the
    // CZ-5000 fill the column, whose last cell is C6: 8 + 8 + 6 = 22.
    const int last = std::min(model().memories.count, 22);
    EXPECT_EQ(console.row(1 + last).substr(0, 4), c.cells.back());
    if (last < 22) {
        EXPECT_EQ(console.row(2 + last), "") << "no cell for a memory it lacks";
    }
    EXPECT_EQ(console.row(24).substr(0, c.prompt.size()), c.prompt);
    EXPECT_EQ(console.row(25), c.refusal);
    EXPECT_TRUE(sent().empty());
}

TEST_F(FamilyMenu, ChoiceOneInACz101CollectionAnsweredByACz1StoresNothingAndSaysWhy) {
    play(Model::cz1);
    // The test uses its own interface and machine in place of those play made, so that the
    // collection can be kept for the CZ-101 while a CZ-1 is at the other end. The refusal has to
    // come before the bank is written, which the unchanged file shows.
    testing::NamedRequest cable(*instrument);
    ProbedSimMpu named_sim(&cable);
    mpu_reset(named_sim);
    Machine cz101_collection(console, named_sim);
    cz101_collection.instrument = Model::cz101;
    put_file(patch_file, bank_file_bytes(3));
    type_lines({"5"});
    type_after_transfer({"4"});
    try {
        get_patch_command(cz101_collection, 0, names);
        ADD_FAILURE() << "stored";
    } catch (const TransferCut& cut) {
        EXPECT_THAT(transfer_cut_text(cut), HasSubstr("The instrument answered with a named tone, as only the CZ-1 does, though "
                                                      "this collection is kept for the CZ-101: nothing was stored."));
    }
    EXPECT_EQ(file_bytes(patch_file), bank_file_bytes(3)) << "nothing stored";
}

TEST_F(FamilyMenu, AToneFromAModelWithoutNamesIsNamedAsTheNameTableOrTheBankKnowsIt) {
    play(Model::cz101);
    // Location 0x24 is memory 5. A copy of its sound under another name becomes record 3, behind
    // two records of other tones. Entry 4 of the name table is blank, so the search passes on to
    // the bank.
    Tone twin = instrument->memory(0x24);
    std::fill(twin.begin() + name_offset, twin.end(), ' ');
    std::copy_n("MY BRASS", 8, twin.begin() + name_offset);
    Bytes bank = bank_file_bytes(2);
    bank.insert(bank.end(), twin.begin(), twin.end());
    put_file(patch_file, bank);
    const std::string sent_name = "SENT BY CZLIB   ";
    // Entry 6 belongs to memory 7. No record was made to match that memory, and the table is asked
    // first in any case.
    std::copy(sent_name.begin(), sent_name.end(), name_entry(names, 6).begin());

    type_lines({"5"});
    type_after_transfer({"4"});
    EXPECT_THAT(get_patch_command(*machine, 0, names),
                HasSubstr("now holds MY BRASS from memory 5 of the CZ-101 (named as record 3, which holds the same 128 bytes)"));
    type_lines({"7"});
    type_after_transfer({"5"});
    EXPECT_THAT(get_patch_command(*machine, 0, names), HasSubstr("(named as CZPATCH.NAM names memory 7, the name czlib last sent there)"));
    // Both downloads were appended, as records 4 and 5, and carry the names the reports gave them.
    EXPECT_EQ(printable_name(read_patch(RecordIndex::from_number(4)).value()), "MY BRASS");
    EXPECT_EQ(printable_name(read_patch(RecordIndex::from_number(5)).value()), "SENT BY CZLIB");
}

struct SendCase {
    Model model;
    std::string prompt;
    std::string refused;  // a memory it only reads from
    std::string refusal;
    std::string typed;
    std::uint8_t location;
    // The index in the name table, counted from the model's first writable memory and not from the
    // location byte. Memory 16 of the CZ-101 is location 0x2F and entry 15, while memory 99 of the
    // CZ-230S is location 0x63 and entry 3.
    int entry;
    std::string report;
};

class SendToAModel : public FamilyMenu, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendToAModel, SendsOnlyToAMemoryItWritesAndTheNamesFileFollows) {
    const SendCase& c = GetParam();
    play(c.model);
    put_file(patch_file, bank_file_bytes(3));
    put_file(names_file, Bytes(names.begin(), names.end()));
    // Record 2 is chosen first and then a memory that cannot be written. The input ends at the
    // repeated question, which leaves prompt and refusal on the screen.
    type_lines({"2", c.refused});
    EXPECT_THROW(send_patch_command(*machine, 0, names), InputEnded);
    EXPECT_EQ(console.row(24).substr(0, c.prompt.size()), c.prompt);
    EXPECT_EQ(console.row(25), c.refusal);
    EXPECT_TRUE(sent().empty());

    // The refused attempt sent nothing, so the record of sent messages checked below holds this
    // attempt alone.
    type_lines({"2", c.typed});
    EXPECT_EQ(send_patch_command(*machine, 0, names), c.report);
    // What the memory held is read first and kept, named as a download is.
    EXPECT_EQ(sent(), (std::vector<Sent>{Sent{cz::send_request_101, c.location}, Sent{cz::take_request_101, c.location}}));
    // Only the sound is compared here. The name went into the table and the names file instead,
    // since the model keeps none.
    EXPECT_EQ(instrument->memory(c.location), as_stored(numbered_tone(2), c.location));
    EXPECT_EQ(entry_text(names, c.entry), "TONE 2          ");
    NameTable stored{};
    load_names(stored);
    EXPECT_EQ(entry_text(stored, c.entry), "TONE 2          ");

    // The memory holds record 2 in the model's form: sent again, nothing is kept.
    type_lines({"2", c.typed});
    // The expected report is cut before the sentence that begins with a capital Memory, the one
    // about the tone kept. The bank stays at four records: the three it began with and the one
    // kept by the first send.
    EXPECT_EQ(send_patch_command(*machine, 0, names), c.report.substr(0, c.report.find(" Memory ")));
    EXPECT_EQ(record_count(), 4u);
}

// The refused answers differ in kind: a preset that exists but is only read from, the number 33
// just past the 32 memories of the CZ-5000, and 1 on the CZ-230S, whose user memories begin at 96.
// C1 follows the 16 memories of A and B, hence location 0x30 and entry 16.
INSTANTIATE_TEST_SUITE_P(
    Models, SendToAModel,
    ::testing::Values(SendCase{Model::cz101, "What CZ memory location do you want to send to (1-16) or (0) to quit :", "P3",
                               "Preset P3 of the CZ-101 is only read from: send to memories 1-16.", "16", 0x2F, 15,
                               "Record 2 (TONE 2) sent to the CZ-101's memory 16; CZPATCH.NAM names it. Memory 16 held CZ101 INT 16, not in the bank: kept as record 4."},
                      SendCase{Model::cz5000, "What CZ memory location do you want to send to (A1-D8) or (0) to quit :", "33",
                               "The CZ-5000 has memories A1-D8 (PA1-PD8 presets, CA1-CD8 cartridge), not '33'.", "C1", 0x30, 16,
                               "Record 2 (TONE 2) sent to the CZ-5000's memory C1; CZPATCH.NAM names it. Memory C1 held CZ5000 INT C1, not in the bank: kept as record 4."},
                      SendCase{Model::cz230s, "What CZ memory location do you want to send to (96-99) or (0) to quit :", "1",
                               "The CZ-230S has memories 96 to 99 (P0-P95 presets), not '1'.", "99", 0x63, 3,
                               "Record 2 (TONE 2) sent to the CZ-230S's memory 99; CZPATCH.NAM names it. Memory 99 held CZ230S USR 99, not in the bank: kept as record 4."}));

TEST_F(FamilyMenu, AnalysisFromAModelsMemoryReadsAPresetAndNamesIt) {
    play(Model::cz5000);
    console.type("C");
    // P5 counts the presets from 1, so it is location 0x04. The name made for it uses the panel's
    // form, A5.
    type_lines({"P5"});
    console.press_when_idle("k");  // leaves the analysis screen
    analyze_command(*machine, 0, names);
    EXPECT_EQ(sent(), (std::vector<Sent>{Sent{cz::send_request_101, 0x04}}));
    EXPECT_THAT(console.text(), HasSubstr("CZ5000 PRE A5"));
}

// --- choice 5 -----------------------------------------------------------------

struct LibraryCase {
    Model model;
    std::string before;  // said before anything is sent
    std::string account;
    // The uploads expected, in order, without the location of the emptied slot.
    std::vector<std::uint8_t> locations;
};

class LibraryToAModel : public FamilyMenu, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(LibraryToAModel, SendsToTheMemoriesItHasAndNamesTheRestSkippedFirst) {
    const LibraryCase& c = GetParam();
    play(c.model);
    Bytes bank = bank_file_bytes(64);
    std::fill(bank.begin() + tone_size, bank.begin() + 2 * tone_size, 0);  // record 2 an emptied slot
    put_file(patch_file, bank);
    put_file(names_file, Bytes(names.begin(), names.end()));
    Library entries{};
    // Entry i holds record i + 1 in all the entries, so the record expected in a memory follows
    // from the memory's place in the model's list.
    for (int i = 0; i < memory_locations; ++i) entries[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i + 1);
    write_library(testing::writer(), 0, entries);

    std::string shown_before_sending;
    // Keeps row 24 as it stood at the first status read after a byte had gone out. Later reads
    // leave it alone once it holds text, so a notice that appeared only during or after the
    // transfer would not pass for one shown beforehand.
    sim->on_status_read = [&] {
        if (shown_before_sending.empty() && !sim->record().sent.empty()) shown_before_sending = console.row(24);
    };
    type_lines({"1"});
    console.type("n");  // the tones replaced are not kept
    console.press_when_idle("k");
    send_library_command(*machine, 0, names);
    EXPECT_EQ(shown_before_sending, c.before);
    EXPECT_LE(c.before.size(), 80u);
    std::string notice;
    // Finds the row that begins with the notice and joins the next row to it with a space, so an
    // account that runs on into that row is still found whole.
    for (int row = 1; row <= 24; ++row)
        if (console.row(row).rfind(c.before, 0) == 0) notice = console.row(row) + " " + console.row(row + 1);
    EXPECT_THAT(notice, HasSubstr(c.account));

    std::vector<Sent> expected;
    // Only uploads are expected. As the tones replaced are not kept, no memory is read first.
    for (std::uint8_t location : c.locations) expected.push_back({cz::take_request_101, location});
    EXPECT_EQ(sent(), expected);
    const std::vector<std::uint8_t> memories = cz::memory_locations_of(model());
    NameTable stored{};
    load_names(stored);
    for (std::size_t i = 0; i < memories.size(); ++i) {
        if (i == 1) continue;  // the emptied slot is skipped
        const Tone record = numbered_tone(static_cast<int>(i + 1));
        EXPECT_EQ(instrument->memory(memories[i]), as_stored(record, memories[i])) << i;
        EXPECT_EQ(entry_text(stored, static_cast<int>(i)), testing::tone_name_text(record)) << i;
    }
    // Nothing was sent to the second memory, so its entry keeps the blank name it had.
    EXPECT_EQ(entry_text(stored, 1), std::string(16, ' '));
    EXPECT_EQ(entry_text(stored, static_cast<int>(memories.size())), std::string(16, ' ')) << "no entry beyond its memories";
}

// Gives count locations in a row from first, without left_out: run_of(0x60, 4, 0x61) gives 0x60,
// 0x62 and 0x63.
std::vector<std::uint8_t> run_of(std::uint8_t first, int count, std::uint8_t left_out) {
    std::vector<std::uint8_t> locations;
    for (int i = 0; i < count; ++i)
        if (first + i != left_out) locations.push_back(static_cast<std::uint8_t>(first + i));
    return locations;
}

// One tone fewer is sent than the model has memories, because record 2 is empty: 15 of 16, 31 of
// 32 and 3 of 4. The skipped entries begin just after the last memory, at 17, 33 and 5.
INSTANTIATE_TEST_SUITE_P(
    Models, LibraryToAModel,
    ::testing::Values(LibraryCase{Model::cz101, "Entries 17-64 are skipped: the CZ-101 has 16 memories.",
                                  "Sent 15 tones. Memory 2: record 2 is an emptied slot.", run_of(0x20, 16, 0x21)},
                      LibraryCase{Model::cz5000, "Entries 33-64 are skipped: the CZ-5000 has 32 memories.",
                                  "Sent 31 tones. Memory A2: record 2 is an emptied slot.", run_of(0x20, 32, 0x21)},
                      LibraryCase{Model::cz230s, "Entries 5-64 are skipped: the CZ-230S has 4 memories.",
                                  "Sent 3 tones. Memory 97: record 2 is an emptied slot.", run_of(0x60, 4, 0x61)}));

// --- choice 8 -----------------------------------------------------------------

TEST_F(FamilyMenu, TheNamesOfAModelWithoutNamesAreGivenAndTheScreenSaysWhereEachCameFrom) {
    play(Model::cz101);
    names = names_of('x');
    const std::string sent_name = "SENT BY CZLIB   ";
    std::copy(sent_name.begin(), sent_name.end(), name_entry(names, 4).begin());
    // Blanks entries 0 to 3 and 5 to 15, on both sides of the one name to be kept. An x left there
    // would count as a name the table holds. From entry 16 on the x stays, to show that entries
    // the CZ-101 has no memory for are not touched.
    std::fill(names.begin(), names.begin() + 4 * name_length, ' ');
    std::fill(names.begin() + 5 * name_length, names.begin() + 16 * name_length, ' ');
    put_file(names_file, Bytes(names.begin(), names.end()));
    // Location 0x25 is memory 6, entry 5. Its sound goes into the bank as the only record, so this
    // is the one memory named from there.
    Tone twin = instrument->memory(0x25);
    std::fill(twin.begin() + name_offset, twin.end(), ' ');
    std::copy_n("FROM THE BANK", 13, twin.begin() + name_offset);
    put_file(patch_file, Bytes(twin.begin(), twin.end()));

    console.press_when_idle("k");
    EXPECT_EQ(update_names_command(*machine, 0, names),
              "The 16 memories of the CZ-101 were read and named; CZPATCH.NAM holds the names.");
    std::vector<Sent> expected;
    for (std::uint8_t location = 0x20; location < 0x30; ++location) expected.push_back({cz::send_request_101, location});
    EXPECT_EQ(sent(), expected);

    EXPECT_EQ(console.row(1), "The names of the CZ-101's tones and where each came from:");
    // The name is padded to its full width, as the screen shows it, so that the mark after it
    // stands in a fixed column.
    auto cell = [](const std::string& label, std::string name, const std::string& mark) {
        name.resize(name_length, ' ');
        return label + " " + name + " " + mark;
    };
    // Memory n stands in row n + 1. The rows checked cover the three marks and both ends of the
    // list.
    EXPECT_EQ(console.row(2), cell("#01:", "CZ101 INT 01", "made"));
    EXPECT_EQ(console.row(6), cell("#05:", "SENT BY CZLIB", "kept"));
    EXPECT_EQ(console.row(7), cell("#06:", "FROM THE BANK", "bank"));
    EXPECT_EQ(console.row(17), cell("#16:", "CZ101 INT 16", "made"));
    EXPECT_EQ(console.row(24), "kept: the name CZPATCH.NAM held; bank: a record of the same bytes; made: no name");

    NameTable stored{};
    load_names(stored);
    EXPECT_EQ(entry_text(stored, 0), "CZ101 INT 01    ");
    EXPECT_EQ(entry_text(stored, 4), sent_name);
    EXPECT_EQ(entry_text(stored, 5), "FROM THE BANK   ");
    EXPECT_EQ(entry_text(stored, 16), std::string(16, 'x')) << "entries beyond its memories keep what they held";
    // The table in memory and the one written to the file must agree, or later commands would work
    // with names the file does not hold.
    EXPECT_EQ(stored, names);
}

// --- audition -----------------------------------------------------------------

TEST_F(FamilyMenu, ACz230sAuditionIsRefusedAndNothingReaches0x60) {
    play(Model::cz230s);
    const Tone user_96 = instrument->memory(0x60);
    // No memory is given, and the model has no edit buffer to fall back on. The place returned is
    // then not heard and carries the reason as text, which has to fit a screen row of 80
    // characters.
    const AuditionPlace place = audition_place(model(), std::nullopt);
    EXPECT_FALSE(place.heard());
    EXPECT_EQ(place.unheard, "The CZ-230S has no edit buffer: nothing heard; --audition-memory=N plays in N");
    EXPECT_LE(place.unheard.size(), 80u);
    // audition_tone refuses such a place by itself, before a byte is sent, so a caller that did
    // not ask heard() still changes no memory.
    EXPECT_THROW(audition_tone(*machine, 0, numbered_tone(5), place, names), Error);
    EXPECT_EQ(instrument->memory(0x60), user_96);
    EXPECT_TRUE(sim->record().sent.empty());
}

TEST_F(FamilyMenu, ACz230sAuditionsInTheUserMemoryGivenAfterAYes) {
    play(Model::cz230s);
    put_file(names_file, Bytes(names.begin(), names.end()));
    // Both memories are noted beforehand: 97 may change only after the yes, and 96 not at all.
    const Tone user_96 = instrument->memory(0x60), user_97 = instrument->memory(0x61);
    const AuditionPlace given = audition_place(model(), "97");
    EXPECT_EQ(given.memory, std::optional<std::uint8_t>(0x61));

    console.type("n");
    // A no turns the place into one that is not heard, with its own reason, and leaves given as it
    // was for the second question.
    const AuditionPlace kept = ask_before_overwriting(console, model(), given);
    EXPECT_EQ(console.row(3), "Audition in memory 97 of the CZ-230S, overwriting the tone there? (Y/N)");
    EXPECT_EQ(kept.unheard, "Nothing heard: memory 97 of the CZ-230S is kept as it is");
    EXPECT_THROW(audition_tone(*machine, 0, numbered_tone(5), kept, names), Error);
    EXPECT_EQ(instrument->memory(0x61), user_97);

    console.type("y");
    const AuditionPlace yes = ask_before_overwriting(console, model(), given);
    ASSERT_TRUE(yes.heard());
    audition_tone(*machine, 0, numbered_tone(5), yes, names);
    // A single message in all: the refused audition sent nothing, and the accepted one uploads
    // without first reading the tone it replaces, unlike sending a patch.
    EXPECT_EQ(sent(), (std::vector<Sent>{Sent{cz::take_request_101, 0x61}}));
    EXPECT_EQ(instrument->memory(0x61), as_stored(numbered_tone(5), 0x61));
    EXPECT_EQ(instrument->memory(0x60), user_96);
    NameTable stored{};
    load_names(stored);
    // Memory 97 is the second user memory, so its name is entry 1.
    EXPECT_EQ(entry_text(stored, 1), "TONE 5          ") << "the memory holds the tone now, as the names file says";
}

TEST_F(FamilyMenu, AnAuditionMemoryIsAWritableMemoryOfAModelWithoutAnEditBuffer) {
    struct Case {
        Model model;
        std::string given;
        std::string refusal;
    };
    // The first two are answers the CZ-230S cannot write to: a number it lacks and a preset. The
    // last two are refused for the model, whatever the number; 5 is a real memory of the CZ-101.
    const Case cases[] = {
        {Model::cz230s, "5", "--audition-memory: the CZ-230S has memories 96 to 99 (P0-P95 presets), not '5'"},
        {Model::cz230s, "P5", "--audition-memory: preset P5 of the CZ-230S is only read from; audition in memories 96 to 99"},
        {Model::cz1, "5", "the CZ-1 plays tones in its edit buffer: --audition-memory is for a model without one"},
        {Model::cz101, "5", "the CZ-101 plays tones in its edit buffer: --audition-memory is for a model without one"},
    };
    for (const Case& c : cases) {
        try {
            audition_place(cz::model_info(c.model), c.given);
            // Reached only when audition_place accepts the answer, as a refusal leaves by the
            // exception.
            ADD_FAILURE() << c.given << " taken";
        } catch (const Error& refused) {
            EXPECT_EQ(std::string(refused.what()), c.refusal);
        }
    }
}

TEST_F(FamilyMenu, WhereTheModelHasAnEditBufferTheAuditionGoesThereInItsForm) {
    for (Model model : {Model::cz101, Model::cz5000}) {
        play(model);
        // The loop variable hides the fixture's method of the same name, so the method is called
        // through this. Each pass calls play again, and sent() therefore shows one upload and not
        // two.
        const AuditionPlace place = audition_place(this->model(), std::nullopt);
        ASSERT_TRUE(place.heard());
        audition_tone(*machine, 0, numbered_tone(5), place, names);
        EXPECT_EQ(sent(), (std::vector<Sent>{Sent{cz::take_request_101, cz::edit_buffer}}));
        // The edit buffer is compared with the converted tone up to name_offset only, since the
        // form sent to these models carries no name.
        EXPECT_TRUE(std::equal(instrument->edit_buffer().begin(), instrument->edit_buffer().begin() + name_offset,
                               cz::cz101_converted(numbered_tone(5)).begin()));
    }
}

}  // namespace
}  // namespace czlib
