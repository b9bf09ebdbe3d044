// pull, get and send run from a shell against the simulated CZ-101 and
// CZ-5000 behind a pty: the model's memories land at their places in the
// bank, a tone sent to a memory comes back from it with the name czlib gave
// it, and a memory the model does not have is refused with nothing sent.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/models.h"
#include "core/tone.h"
#include "e2e/shell_run.h"
#include "e2e/simulated_instrument.h"
#include "params/cz101_tone.h"
#include "sim/sim_cz1.h"
#include "support/line_width.h"
#include "support/temp_dir.h"

namespace czlib::e2e {
namespace {

using Bytes = std::vector<std::uint8_t>;
using czlib::testing::file_bytes;
using czlib::testing::put_file;

struct Model {
    const char* script_name;
    int memories;
    const char* memory;  // a memory to send to and get back: its number on the panel
    int location;        // where it is
    const char* missing;  // a memory the model does not have
    const char* refusal;
};

std::string text_of(const std::string& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes record_bytes(const Bytes& bank, int index) {
    return Bytes(bank.begin() + index * static_cast<long>(tone_size), bank.begin() + (index + 1) * static_cast<long>(tone_size));
}

Bytes sound(const Bytes& record) { return Bytes(record.begin(), record.begin() + name_offset); }
std::string name(const Bytes& record) { return std::string(record.begin() + name_offset, record.end()); }

struct ModelVerbsEndToEnd : ::testing::TestWithParam<Model> {};

TEST_P(ModelVerbsEndToEnd, PullGetAndSendReachTheModelsOwnMemories) {
    const Model& model = GetParam();
    const cz::ModelInfo& info = cz::model_info(*cz::model_named(model.script_name));
    czlib::testing::TempDir dir;
    SimulatedInstrument instrument(dir.path(), {"--model=" + std::string(model.script_name)});
    ASSERT_FALSE(instrument.path().empty());
    const std::string midi = "--midi=" + instrument.path();
    put_file("out.txt", {});

    ShellRun pull({midi, "--instrument=" + std::string(model.script_name), "pull"}, "out.txt");
    ASSERT_EQ(pull.wait(std::chrono::seconds(60)), 0) << shell_run_errors();
    EXPECT_NE(text_of("out.txt").find(std::to_string(model.memories) + " tones pulled from the " + std::string(info.name)),
              std::string::npos)
        << text_of("out.txt");
    const Bytes bank = file_bytes("CZPATCH.DAT");
    ASSERT_EQ(bank.size(), 64u * tone_size) << "one bank, its numbering kept";
    std::set<Bytes> distinct;
    for (int i = 0; i < 64; ++i) {
        const Bytes record = record_bytes(bank, i);
        if (i >= model.memories) {
            EXPECT_EQ(record, Bytes(tone_size, 0)) << "record " << i + 1 << " an emptied slot";
            continue;
        }
        const auto location = static_cast<std::uint8_t>(info.memories.first + i);
        const Tone made = SimCz1::generated_tone(info, location);
        EXPECT_EQ(sound(record), Bytes(made.begin(), made.begin() + name_offset)) << "memory " << i + 1;
        std::string expected = cz::location_tone_name(info, location);
        expected.resize(name_length, ' ');
        EXPECT_EQ(name(record), expected);
        distinct.insert(sound(record));
    }
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(model.memories)) << "each memory once";

    // The model is kept for the collection: the later runs need no --instrument.
    ShellRun send({midi, "send", "--no-keep", "3", model.memory}, "out.txt");
    ASSERT_EQ(send.wait(std::chrono::seconds(30)), 0) << shell_run_errors();
    // Broken between words where the model's name puts the 80th column.
    EXPECT_NE(czlib::testing::joined_lines(text_of("out.txt")).find("sent to the " + std::string(info.name) + "'s memory " +
                                                                    model.memory),
              std::string::npos)
        << text_of("out.txt");
    ShellRun get({midi, "get", model.memory}, "out.txt");
    ASSERT_EQ(get.wait(std::chrono::seconds(30)), 0) << shell_run_errors();
    const Bytes after = file_bytes("CZPATCH.DAT");
    ASSERT_EQ(after.size(), 65u * tone_size);
    const Bytes sent = record_bytes(after, 2), back = record_bytes(after, 64);
    Tone sent_tone{};
    std::copy(sent.begin(), sent.end(), sent_tone.begin());
    const cz::Cz101Tone converted = cz::cz101_converted(sent_tone);
    EXPECT_EQ(sound(back), Bytes(converted.begin(), converted.end())) << "the model's form of record 3, from " << model.location;
    EXPECT_EQ(name(back), name(sent)) << "named as CZPATCH.NAM names the memory";
    EXPECT_NE(text_of("out.txt").find("named as CZPATCH.NAM names memory " + std::string(model.memory)), std::string::npos)
        << text_of("out.txt");

    ShellRun refused({midi, "send", "1", model.missing});
    EXPECT_EQ(refused.wait(std::chrono::seconds(30)), 1);
    EXPECT_NE(czlib::testing::joined_lines(shell_run_errors()).find(model.refusal), std::string::npos) << shell_run_errors();

    // What crossed the wire: one request for each memory and the one get, the one send.
    const std::string report = instrument.stop();
    EXPECT_NE(report.find("czlib_sim_cz1: " + std::to_string(model.memories + 1) + " downloads, 1 uploads"), std::string::npos)
        << report;
}

INSTANTIATE_TEST_SUITE_P(
    Models, ModelVerbsEndToEnd,
    ::testing::Values(Model{"cz101", 16, "5", 0x24, "17", "the CZ-101 has memories 1 to 16 (P1-P16 presets, C1-C16 cartridge), not '17'"},
                      Model{"cz5000", 32, "C4", 0x33, "33", "the CZ-5000 has memories A1-D8 (PA1-PD8 presets, CA1-CD8 cartridge), not '33'"}),
    [](const ::testing::TestParamInfo<Model>& info) { return std::string(info.param.script_name); });

}  // namespace
}  // namespace czlib::e2e
