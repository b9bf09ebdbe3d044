#include "params/panel_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "params/items.h"
#include "params/played.h"
#include "params/text.h"
#include "params/tones.h"

namespace czlib {
namespace {

using testing::initial_tone;

// A tone such as a panel makes: random values given to random items.
Tone panel_tone(std::mt19937& random) {
    Tone tone = initial_tone();
    const std::span<const Item> all = items();
    for (int edit = 0; edit < 60; ++edit) {
        const Item& item = all[random() % all.size()];
        if (item.field == Field::name) continue;
        encode(tone, item, Value{item.low + static_cast<int>(random() % static_cast<unsigned>(item.high - item.low + 1)), {}});
    }
    return tone;
}

// The screen names exactly the items the item-by-item check finds
// something in, and beyond_panel says what that check says, item by item.
void expect_screen_exact(const Tone& tone, const std::string& what) {
    const ItemFlags flagged = items_beyond_panel(tone);
    const std::span<const Item> all = items();
    std::vector<std::string> in_full;
    for (std::size_t place = 0; place < all.size(); ++place) {
        const std::vector<BeyondPanel> found = beyond_panel(tone, all[place]);
        ASSERT_EQ(flagged.test(place), !found.empty()) << all[place].script << " in " << what;
        for (const BeyondPanel& beyond : found) in_full.push_back(beyond_panel_text(beyond));
    }
    for (std::size_t place = all.size(); place < flagged.size(); ++place) ASSERT_FALSE(flagged.test(place)) << what;
    std::vector<std::string> named;
    for (const BeyondPanel& beyond : beyond_panel(tone)) named.push_back(beyond_panel_text(beyond));
    ASSERT_EQ(named, in_full) << what;
}

TEST(PanelScreen, EveryByteValueAtEveryOffsetIsScreenedAsTheItemsDecodeIt) {
    std::mt19937 random(29);
    std::vector<Tone> bases{initial_tone(), panel_tone(random), panel_tone(random)};
    // An end step of 3 on every envelope: steps on, before and after it.
    Tone short_envelopes = initial_tone();
    for (int line : {1, 2})
        for (Module module : {Module::dco, Module::dcw, Module::dca})
            ASSERT_TRUE(encode(short_envelopes, item_of({Field::end, line, module, 0}), Value{3, {}}).ok);
    bases.push_back(short_envelopes);
    for (std::size_t base = 0; base < bases.size(); ++base)
        for (std::size_t at = 0; at < tone_size; ++at)
            for (int value = 0; value < 256; ++value) {
                Tone tone = bases[base];
                tone[at] = static_cast<std::uint8_t>(value);
                expect_screen_exact(tone, "base " + std::to_string(base) + ", byte " + std::to_string(at) + " = " +
                                              std::to_string(value));
                if (::testing::Test::HasFatalFailure()) return;
            }
}

TEST(PanelScreen, RandomTonesAreScreenedAsTheItemsDecodeThem) {
    std::mt19937 random(2027);
    for (int n = 0; n < 10000; ++n) {
        // Random bytes, a panel's tone, and a panel's tone with a few bytes made random.
        Tone tone = panel_tone(random);
        if (n % 3 == 0)
            for (std::uint8_t& byte : tone) byte = static_cast<std::uint8_t>(random());
        else if (n % 3 == 1)
            for (int k = 0; k < 3; ++k) tone[random() % tone_size] = static_cast<std::uint8_t>(random());
        expect_screen_exact(tone, "random tone " + std::to_string(n));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// A reading that depends on one byte alone keeps its value whatever every
// other byte holds.
TEST(PanelScreen, AnItemWithASoleByteReadsThatByteAlone) {
    std::mt19937 random(5);
    for (const Item& item : items()) {
        const std::optional<std::size_t> at = sole_byte(item);
        if (!at) continue;
        for (int n = 0; n < 300; ++n) {
            Tone tone{};
            for (std::uint8_t& byte : tone) byte = static_cast<std::uint8_t>(random());
            Tone other{};
            for (std::uint8_t& byte : other) byte = static_cast<std::uint8_t>(random());
            other[*at] = tone[*at];
            ASSERT_EQ(decode(tone, item), decode(other, item)) << item.script << " byte " << *at;
        }
    }
}

}  // namespace
}  // namespace czlib
