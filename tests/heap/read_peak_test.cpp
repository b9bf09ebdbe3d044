// The heap the tone file readers hold at their peak, whatever the size of
// the file: this program counts every allocation it makes, so it is a
// program of its own, and the count is what a test reads.

#include <malloc.h>

#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "core/wire.h"
#include "store/midi_files.h"
#include "store/syx.h"

namespace {

// The counters the allocation functions below keep; nothing else writes them.
std::size_t live_bytes = 0;
std::size_t peak_bytes = 0;

}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    live_bytes += ::malloc_usable_size(block);
    if (live_bytes > peak_bytes) peak_bytes = live_bytes;
    return block;
}

// GCC takes a free() inlined after this program's own operator new for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    live_bytes -= ::malloc_usable_size(block);
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace czlib {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace testing::midi;

// The most heap that reading `file` held at once, beyond what was held before.
std::size_t peak_while_reading(const Bytes& file) {
    const std::size_t before = live_bytes;
    peak_bytes = live_bytes;
    const SyxContents contents = read_tone_file(file);
    return peak_bytes - before;
}

TEST(ReadPeak, ReadingHoldsNoMoreThanTheMessageUnderWayWhateverTheFilesSize) {
    constexpr std::size_t events = 200'000;
    Bytes tiny_events, one_message_in_packets;
    for (std::size_t i = 0; i < events; ++i) tiny_events.insert(tiny_events.end(), {0x00, 0xF0, 0x01, 0xF7});
    // A message that begins as a CZ-1 tone does, then goes on a byte at a time in F7 packets.
    one_message_in_packets = {0x00, 0xF0, 0x04, 0x44, 0x00, 0x00, 0x70};
    for (std::size_t i = 0; i < events; ++i) one_message_in_packets.insert(one_message_in_packets.end(), {0x00, 0xF7, 0x01, 0x05});
    Bytes endless_syx{0xF0, 0x44, 0x00, 0x00, 0x70};
    endless_syx.resize(4 * events, 0x00);
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"a MIDI file of tiny system exclusive events", midi_file(0, {tiny_events})},
        {"a MIDI file of one message in one-byte packets", midi_file(0, {one_message_in_packets})},
        {"a .syx file of one message without end", endless_syx},
    };
    constexpr std::size_t held_at_most = 16 * 1024;  // a message under way and its offsets, a few reports
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(peak_while_reading(c.file), held_at_most) << "for a file of " << c.file.size() << " bytes";
    }
}

}  // namespace
}  // namespace czlib
