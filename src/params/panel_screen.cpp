/*
 * Finds the items of a tone that hold something a panel could not have set, by looking bytes up in
 * tables instead of decoding every item. The first call to items_beyond_panel has make_screen
 * probe the decoder with altered copies of one initial tone; later calls share the finished
 * tables. A check takes the items that read a single byte, then the waveforms, and last the
 * envelopes, settling levels, sustain and fall flags in one pass over the steps.
 */
#include "params/panel_screen.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "params/items.h"
#include "params/played.h"
#include "params/text.h"

namespace czlib {

namespace {

using namespace byte_map;

// Module values serve directly as array indexes, so each must stay below this.
constexpr std::size_t modules = 3;

// The items that read one byte alone, and which of them each value of it
// puts beyond the panel (bit k for the k-th of them).
struct ByteCheck {
    std::size_t at = 0;
    std::vector<std::size_t> items = {};
    std::array<std::uint8_t, 256> beyond = {};
};

struct Screen {
    std::vector<ByteCheck> bytes;
    std::vector<std::size_t> waves;
    // By module, then 1 for the end step: whether a level byte lies beyond.
    std::array<std::array<std::array<bool, 256>, 2>, modules> level_beyond{};
    // By module: whether a set of sustain bits (bit s - 1 for step s) lies beyond.
    std::array<std::array<bool, 256>, modules> sustain_beyond{};
    // By line - 1, module and step - 1: the items' places.
    std::array<std::array<std::array<std::size_t, steps>, modules>, 2> rate{}, level{};
    std::array<std::array<std::size_t, modules>, 2> sustain{};
    // Likewise, the offsets of the rate and level bytes.
    std::array<std::array<std::array<std::size_t, steps>, modules>, 2> rate_at{}, level_at{};
};

// The subtraction holds only because item_of returns a reference into the items() table itself,
// not to a copy.
std::size_t place_of(const ItemId& id) { return static_cast<std::size_t>(&item_of(id) - items().data()); }

bool beyond_in(const Tone& tone, const Item& item) { return reading_beyond_panel(item, decode(tone, item)); }

Screen make_screen() {
    const std::span<const Item> all = items();
    // ItemFlags has a fixed 160 bits; checking here stops a grown item table before flagged.set
    // could be given a place past the end.
    if (all.size() > ItemFlags{}.size()) throw std::logic_error("more items than the panel screen holds");
    Screen screen;
    const Tone base = instrument_initial_tone();
    for (std::size_t place = 0; place < all.size(); ++place) {
        const Item& item = all[place];
        if (item.field == Field::first_wave || item.field == Field::second_wave) screen.waves.push_back(place);
        const std::optional<std::size_t> at = sole_byte(item);
        if (!at) continue;
        auto check = std::find_if(screen.bytes.begin(), screen.bytes.end(), [&](const ByteCheck& c) { return c.at == *at; });
        if (check == screen.bytes.end()) check = screen.bytes.insert(screen.bytes.end(), ByteCheck{*at});
        const std::size_t bit = check->items.size();
        if (bit >= 8) throw std::logic_error("more items read one byte than the panel screen holds");
        check->items.push_back(place);
        for (int value = 0; value < 256; ++value) {
            // Altering this byte alone is enough, as sole_byte promises that the reading rests on
            // no other.
            Tone tone = base;
            tone[*at] = static_cast<std::uint8_t>(value);
            if (beyond_in(tone, item)) check->beyond[static_cast<std::size_t>(value)] |= static_cast<std::uint8_t>(1u << bit);
        }
    }
    // A byte no value of which lies beyond needs no look.
    std::erase_if(screen.bytes, [](const ByteCheck& c) {
        return std::all_of(c.beyond.begin(), c.beyond.end(), [](std::uint8_t bits) { return bits == 0; });
    });
    for (Module module : {Module::dco, Module::dcw, Module::dca}) {
        const auto m = static_cast<std::size_t>(module);
        for (int line = 1; line <= 2; ++line) {
            for (int step = 1; step <= steps; ++step) {
                const auto s = static_cast<std::size_t>(step - 1);
                screen.rate[line - 1][m][s] = place_of({Field::rate, line, module, step});
                screen.level[line - 1][m][s] = place_of({Field::level, line, module, step});
                screen.rate_at[line - 1][m][s] = rate_byte(line, module, step);
                screen.level_at[line - 1][m][s] = level_byte(line, module, step);
            }
            screen.sustain[line - 1][m] = place_of({Field::sustain, line, module, 0});
        }
        const Item& level = item_of({Field::level, 1, module, 1});
        for (std::size_t on_end : {0u, 1u}) {
            Tone tone = base;
            std::uint8_t& end = tone[end_byte(1, module)];
            // An end field of 0 makes step 1 the end step; steps - 1, which is 7, moves the end to
            // step 8 and leaves step 1 an ordinary step.
            end = static_cast<std::uint8_t>((end & ~end_step_bits) | (on_end ? 0 : steps - 1));
            for (int value = 0; value < 256; ++value) {
                tone[level_byte(1, module, 1)] = static_cast<std::uint8_t>(value);
                screen.level_beyond[m][on_end][static_cast<std::size_t>(value)] = beyond_in(tone, level);
            }
        }
        const Item& sustain = item_of({Field::sustain, 1, module, 0});
        for (int marks = 0; marks < 256; ++marks) {
            Tone tone = base;
            for (int step = 1; step <= steps; ++step) {
                std::uint8_t& byte = tone[level_byte(1, module, step)];
                // Marks of 5, binary 101, put the sustain bit on steps 1 and 3; the other level
                // bits stay those of the base tone, whose end step is 8.
                byte = static_cast<std::uint8_t>((byte & value_bits) | (marks >> (step - 1) & 1 ? sustain_bit : 0));
            }
            screen.sustain_beyond[m][static_cast<std::size_t>(marks)] = beyond_in(tone, sustain);
        }
    }
    return screen;
}

const Screen& screen() {
    // Built on first use, and once even when threads race; if make_screen throws, the next call
    // tries again.
    static const Screen made = make_screen();
    return made;
}

}  // namespace

ItemFlags items_beyond_panel(const Tone& tone) {
    const Screen& s = screen();
    const std::span<const Item> all = items();
    ItemFlags flagged;
    for (const ByteCheck& check : s.bytes)
        if (std::uint8_t bits = check.beyond[tone[check.at]]; bits != 0)
            for (std::size_t k = 0; k < check.items.size(); ++k)
                if (bits >> k & 1) flagged.set(check.items[k]);
    for (std::size_t place : s.waves)
        if (beyond_in(tone, all[place])) flagged.set(place);
    for (int line = 1; line <= 2; ++line) {
        for (Module module : {Module::dco, Module::dcw, Module::dca}) {
            const auto m = static_cast<std::size_t>(module);
            const auto l = static_cast<std::size_t>(line - 1);
            const int end = end_step(tone, line, module);
            std::array<std::uint8_t, steps> levels{};
            unsigned marks = 0, held = 0;
            for (std::size_t st = 0; st < steps; ++st) {
                const std::uint8_t level = levels[st] = tone[s.level_at[l][m][st]];
                // `st` counts from 0 and `end` from 1. An end of 9-16 matches no step, so all
                // eight use the off-end table.
                if (s.level_beyond[m][st + 1 == static_cast<std::size_t>(end) ? 1 : 0][level]) flagged.set(s.level[l][m][st]);
                if (level & sustain_bit) marks |= 1u << st;
                if (tone[s.rate_at[l][m][st]] & fall_bit) held |= 1u << st;
            }
            if (s.sustain_beyond[m][marks]) flagged.set(s.sustain[l][m]);
            const PanelFallFlags flags = panel_fall_flags(end, levels);
            // The mask drops the steps from the end step on, whose flags stay as found. With end 3
            // and levels 50 then 20, falling is 2 and the mask 3; a flag held on step 1 alone
            // gives 1 ^ 2 = 3, so both steps are wrong.
            const unsigned wrong = (held ^ flags.falling) & ((1u << flags.flagged) - 1);
            // The fall flag is a bit of the rate byte, so a wrong one counts against the rate
            // item, which its own byte may already have flagged.
            for (std::size_t st = 0; st < steps; ++st)
                if (wrong >> st & 1) flagged.set(s.rate[l][m][st]);
        }
    }
    return flagged;
}

}  // namespace czlib
