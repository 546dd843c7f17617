#pragma once
// The share and rate buttons' component. Sharing hands a fixed subject and text to the
// system's share sheet after the end of the frame in which the button was pressed; rating
// opens this game's page in the build's store.
#include <string>

#include "platform/component.hpp"
#include "platform/sequence.hpp"
#include "promo/store_links.hpp"

namespace ludo {

class ShareAndRate : public ComponentOf<ShareAndRate> {
  public:
    std::string subject = promo::kGameName;
    std::string body = "Let's play Ludo 3D: up to four players on one phone! " +
                       promo::thisGamePage(promo::Store::GooglePlay);

    // Starts the share sequence and returns at once.
    void OnAndroidTextSharingClick();
    // Opens this game's store page for the build's platform (Google Play's before the menu
    // has set one).
    void RateUs();

  private:
    Sequence ShareAndroidText();
};

}  // namespace ludo
