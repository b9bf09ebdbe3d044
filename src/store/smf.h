#pragma once
// Standard MIDI Files (.mid), as old collections of tones often come: the
// system exclusive events of every track, in the order of the file, as the
// byte stream a .syx file of the same messages would hold. Events of the
// F0 form open a message, those of the F7 form carry a message's later
// packets or escaped bytes, and both are passed on as they stand; meta and
// channel events (running status included) are stepped over. The stream is
// passed on as it is read, each run of bytes with its place in the file, so
// that the reader holds nothing of it; nothing is reserved from counts or
// lengths the file declares.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace czlib {

// Something in the file's structure that could not be read, at a byte
// offset of the file.
struct SmfReport {
    std::size_t offset = 0;
    std::string reason;
};

struct SmfReports {
    std::vector<SmfReport> reports;    // the first ones, up to the number asked for
    std::size_t reports_left_out = 0;  // the faults after those, only counted
};

// Whether `file` is a Standard MIDI File: it begins with "MThd", whatever its name.
bool is_standard_midi_file(std::span<const std::uint8_t> file);

// The system exclusive stream of a Standard MIDI File, and a report for each
// part that could not be read: a header or track cut short, a length past
// its chunk, a data byte with no status to run on, a status no file may hold.
// A track is read up to its first fault; the others are read all the same.
// At most `reports_kept` reports are kept, so that a file of many broken
// tracks cannot fill the memory with them; the others are counted. Each run
// of stream bytes goes to `pass_on` as it is read, with the file offset of
// its first byte; a run is never empty.
using SmfRun = std::function<void(std::span<const std::uint8_t> run, std::size_t file_offset)>;
SmfReports read_smf(std::span<const std::uint8_t> file, std::size_t reports_kept, const SmfRun& pass_on);

}  // namespace czlib
