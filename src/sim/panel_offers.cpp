/*
 * Adds a timer to the simulated instrument: act makes and withdraws offers, and next_act gives the
 * earlier of its two deadlines.
 */
#include "sim/panel_offers.h"

#include <cstdio>

namespace czlib {

std::string PanelOffers::description() const {
    char every[48];
    std::snprintf(every, sizeof every, "%g s", static_cast<double>(every_.count()) / 1000.0);
    return cz1_.description() + ", its panel's tone offered every " + every;
}

void PanelOffers::act(Clock::time_point now, std::vector<std::uint8_t>& sent) {
    cz1_.act(now, sent);
    if (!next_offer_) next_offer_ = now + every_;
    // A refused offer also waits a whole interval before the next try.
    if (*next_offer_ <= now) {
        if (cz1_.offer_panel_tone(sent)) give_up_at_ = now + patience;
        next_offer_ = now + every_;
    }
    // Cleared before the expiry check, so an offer already answered is not given up.
    if (!cz1_.offering()) give_up_at_.reset();
    if (give_up_at_ && *give_up_at_ <= now) {
        cz1_.give_up_offer(sent);
        give_up_at_.reset();
    }
}

std::optional<Clock::time_point> PanelOffers::next_act() const {
    return earliest(give_up_at_, next_offer_);
}

}  // namespace czlib
