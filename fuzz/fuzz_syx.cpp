// The .syx reader on arbitrary bytes: it must never read outside them, every
// offset it names lies inside the file, and every tone it finds survives
// being written out and read back.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "store/syx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    czlib::SyxContents contents = czlib::read_syx(std::span<const std::uint8_t>(data, size));
    for (const czlib::SyxReport& report : contents.reports)
        if (report.offset >= size || data[report.offset] != 0xF0 || report.reason.empty()) std::abort();

    std::vector<std::uint8_t> rewritten;
    for (const czlib::SyxTone& found : contents.tones) {
        if (found.offset >= size || data[found.offset] != 0xF0) std::abort();
        czlib::append_syx_tone(rewritten, found.tone, 0, found.location.value_or(czlib::syx_edit_buffer));
    }
    czlib::SyxContents again = czlib::read_syx(rewritten);
    if (!again.reports.empty() || again.tones.size() != contents.tones.size()) std::abort();
    for (std::size_t i = 0; i < again.tones.size(); ++i)
        if (again.tones[i].tone != contents.tones[i].tone) std::abort();
    return 0;
}
