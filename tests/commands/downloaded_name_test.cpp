// The name a tone from a model without names is given.

#include "commands/downloaded_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace czlib {
namespace {

// Checks the order in which downloaded_name looks for the name of a tone that came without one:
// the name table's entry for the memory, then a bank record with the same bytes before
// name_offset, then a name made from model and location. The lookups share one table and one bank,
// so a change of location or of the tone's first byte decides which source answers. tone_named
// leaves the other sound bytes zero and pads the name with spaces; a name longer than the name
// field would run past the tone.
Tone tone_named(std::uint8_t first_byte, const std::string& name) {
    Tone tone{};
    tone[0] = first_byte;
    std::fill(tone.begin() + name_offset, tone.end(), ' ');
    std::copy(name.begin(), name.end(), tone.begin() + name_offset);
    return tone;
}

std::string name_of(const DownloadedName& given) { return std::string(given.name.begin(), given.name.end()); }

TEST(DownloadedName, TheNameTableFirstThenTheSameBytesInTheBankThenTheMemory) {
    const cz::ModelInfo& cz101 = cz::model_info(cz::Model::cz101);
    const Tone downloaded = tone_named(7, "");
    const std::vector<Tone> bank = {tone_named(1, "OTHER"), tone_named(7, ""), tone_named(7, "SAME BYTES"), tone_named(7, "LATER")};
    NameTable names{};
    // Internal 5 is entry 4.
    const std::string sent = "SENT BY CZLIB   ";
    std::copy(sent.begin(), sent.end(), name_entry(names, 4).begin());

    DownloadedName from_table = downloaded_name(cz101, 0x24, downloaded, names, bank);
    EXPECT_EQ(name_of(from_table), sent);
    EXPECT_EQ(from_table.from, DownloadedName::From::name_table);

    // Location 0x25 is entry 5, still all zero bytes, so the bank is searched. Record 1 differs in
    // its first byte, record 2 has no name, and record 3 wins over record 4, which matches too.
    DownloadedName from_bank = downloaded_name(cz101, 0x25, downloaded, names, bank);
    EXPECT_EQ(name_of(from_bank), "SAME BYTES      ") << "a blank-named twin is passed over";
    EXPECT_EQ(from_bank.from, DownloadedName::From::bank);
    EXPECT_EQ(from_bank.record, RecordIndex::from_number(3));

    DownloadedName from_memory = downloaded_name(cz101, 0x25, tone_named(9, ""), names, bank);
    EXPECT_EQ(name_of(from_memory), "CZ101 INT 06    ");
    EXPECT_EQ(from_memory.from, DownloadedName::From::location);

    Tone named = downloaded;
    ASSERT_TRUE(name_downloaded_tone(cz101, 0x24, named, names, bank));
    EXPECT_EQ(printable_name(named), "SENT BY CZLIB");
    EXPECT_TRUE(std::equal(named.begin(), named.begin() + name_offset, downloaded.begin()));
}

}  // namespace
}  // namespace czlib
