#include "promo/share_and_rate.hpp"

#include "match/match_config.hpp"
#include "platform/engine.hpp"
#include "platform/links.hpp"
#include "promo/store_links.hpp"

namespace ludo {

void ShareAndRate::OnAndroidTextSharingClick() {
    startSequence(ShareAndroidText());
}

Sequence ShareAndRate::ShareAndroidText() {
    // The sheet comes up over a finished frame, not in the middle of one.
    co_await endOfFrame();
    engine().service<ShareSheet>().offer(engine(), {subject, body, "Share Via"});
}

void ShareAndRate::RateUs() {
    const auto store = promo::storeOf(engine().service<MatchConfig>().platform);
    promo::openStorePage(engine(), promo::thisGamePage(store.value_or(promo::Store::GooglePlay)));
}

}  // namespace ludo
