// The .syx reader on arbitrary bytes: it must never read outside them, every
// offset it names lies inside the file, and every tone it finds survives
// being written out and read back. Each input is read once as it is, and
// once shaped into a tone message, so that whole tones are met often.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/wire.h"
#include "store/syx.h"

namespace {

void check(std::span<const std::uint8_t> file) {
    czlib::SyxContents contents = czlib::read_syx(file);
    for (const czlib::SyxReport& report : contents.reports)
        if (report.offset >= file.size() || file[report.offset] != 0xF0 || report.reason.empty()) std::abort();

    std::vector<std::uint8_t> rewritten;
    for (const czlib::SyxTone& found : contents.tones) {
        if (found.offset >= file.size() || file[found.offset] != 0xF0) std::abort();
        czlib::cz::append_tone_message(rewritten, found.tone, 0, found.location.value_or(czlib::cz::edit_buffer));
    }
    czlib::SyxContents again = czlib::read_syx(rewritten);
    if (!again.reports.empty() || again.tones.size() != contents.tones.size()) std::abort();
    for (std::size_t i = 0; i < again.tones.size(); ++i)
        if (again.tones[i].tone != contents.tones[i].tone) std::abort();
}

// A CZ-1 tone header, then the input as nibble bytes (a byte with its top bit
// set goes in as it is: a bad nibble or a status byte), F7 after the first
// 288, and the rest of the input as it is.
std::vector<std::uint8_t> shaped(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> file{0xF0, 0x44, 0x00, 0x00, 0x70, 0x21, 0x60};
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i == 288) file.push_back(0xF7);
        file.push_back(i >= 288 || (data[i] & 0x80) ? data[i] : data[i] & 0x0F);
    }
    if (data.size() <= 288) file.push_back(0xF7);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    check(input);
    check(shaped(input));
    return 0;
}
