// The Standard MIDI File reader on arbitrary bytes: it must never read
// outside them, every byte of the stream it gives is a byte of the file at
// the offset it names, the stream is never longer than the file, and every
// offset a tone or report names lies inside the file. Each input is read
// once as it is, and once as the events of a track behind a valid header,
// so that the event reader is met often.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "store/smf.h"
#include "store/syx.h"

namespace {

void check(std::span<const std::uint8_t> file) {
    std::size_t streamed = 0;
    const czlib::SmfReports structure =
        czlib::read_smf(file, czlib::syx_reports_kept, [&](std::span<const std::uint8_t> run, std::size_t file_offset) {
            if (run.empty() || file_offset > file.size() || run.size() > file.size() - file_offset) std::abort();
            for (std::size_t i = 0; i < run.size(); ++i)
                if (file[file_offset + i] != run[i]) std::abort();
            streamed += run.size();
        });
    if (streamed > file.size()) std::abort();
    for (const czlib::SmfReport& report : structure.reports)
        if ((!file.empty() && report.offset >= file.size()) || report.reason.empty()) std::abort();

    czlib::SyxContents contents = czlib::read_tone_file(file);
    for (const czlib::SyxTone& tone : contents.tones)
        if (tone.offset >= file.size() || file[tone.offset] != 0xF0) std::abort();
    for (const czlib::SyxReport& report : contents.reports)
        if (!file.empty() && report.offset >= file.size()) std::abort();
}

// A format 1 header for one track, then the input as that track's chunk.
std::vector<std::uint8_t> shaped(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    const std::uint32_t length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(length >> shift));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    check(input);
    check(shaped(input));
    return 0;
}
