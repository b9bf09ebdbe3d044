// What a file is before it is read for tones.

#include "store/raw_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace czlib {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes text(const std::string& characters) { return Bytes(characters.begin(), characters.end()); }

TEST(KindOfFile, TellsMessagesTextLibrariesAndRawDumpsApart) {
    Bytes tones(256, 0x00);
    tones[0] = 0x41;  // no F0, no "MThd": two 128-byte tones
    Bytes library(128, 0x00);
    // A library is 64 entries of two bytes, low byte first, so 41 00 is record 65. Setting the
    // second byte to 0x80 makes that entry 0x8041, negative as a signed 16-bit number.
    library[0] = 0x41;  // record 65 for memory 1
    Bytes signed_library = library;
    signed_library[1] = 0x80;  // a negative record number: no library
    Bytes dos_text = text(std::string(126, 'A') + "\r\n");
    dos_text.push_back(0x1A);  // DOS end-of-file mark
    struct Case {
        const char* what;
        Bytes bytes;
        const char* name;
        FileKind kind;
    };
    // Contents come before the name: a leading F0 makes messages even of "a.txt". The name matters
    // for libraries, where the same 128 bytes are a library under .LIB or .lib, in any directory,
    // but a raw dump under CZPATCH.DAT. The two spoiled texts are 128 bytes long, so once they
    // fail as text they still pass as one whole tone, whereas 200 bytes divide into no whole tones
    // and stay unknown.
    const Case cases[] = {
        {"nothing", {}, "a.syx", FileKind::empty},
        {"a message first", {0xF0, 0x44, 0x00, 0x00, 0x70, 0x4D, 0x00, 0xF7}, "a.txt", FileKind::messages},
        {"a MIDI file header", text("MThd"), "a.syx", FileKind::midi_file},
        {"ASCII lines", text("BRASS 1\nSTRINGS\tPAD\r\n\f"), "a.lib", FileKind::text},
        {"UTF-8 lines", text("Cr\xC3\xA8me \xE2\x80\x93 1\n"), "a", FileKind::text},
        {"a DOS text of 128 bytes", dos_text, "CZNAMES.TXT", FileKind::text},
        {"a control byte in text", text(std::string(127, 'A') + "\x01"), "a.txt", FileKind::raw_dump},
        {"a byte not UTF-8", text(std::string(127, 'A') + "\xC3"), "a.txt", FileKind::raw_dump},
        {"a library file", library, "CZPATCH.LIB", FileKind::library},
        {"a library of any name.lib", library, "old/Mine.lib", FileKind::library},
        {"a library's bytes by another name", library, "CZPATCH.DAT", FileKind::raw_dump},
        {"a negative record number", signed_library, "CZPATCH.LIB", FileKind::raw_dump},
        {"whole tones", tones, "rom.bin", FileKind::raw_dump},
        {"no whole tone", Bytes(200, 0x01), "odd.bin", FileKind::unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(kind_of_file(c.bytes, c.name), c.kind) << c.what;
}

}  // namespace
}  // namespace czlib
