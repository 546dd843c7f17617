// The game's own adverts behind the SDK's classes: loading on the engine's clock, the share of
// requests that load, the interstitial over a paused scene, and the banner's strip.
#include "platform/house_ads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/sprites.hpp"
#include "platform/toast.hpp"
#include "platform/ui.hpp"
#include "scenes/ui_builder.hpp"
#include "support/game_fixture.hpp"

namespace ludo {
namespace {

using scenes::fill;

// Both counters move only in onFrame, so they stand still while the engine gives the scene no
// frames. A press visible to the scene in a frame it did get would show up in presses.
class FrameProbe : public ComponentOf<FrameProbe> {
  public:
    int frames = 0;
    int presses = 0;
    void onFrame() override {
        ++frames;
        presses += engine().input().pointerPressed() ? 1 : 0;
    }
};

// The network's callbacks capture this fixture, so a HouseAds must not outlive it. The tests keep
// theirs in locals, which are gone before these members are.
struct HouseAdsFixture : ::testing::Test {
    // The options are changed inside a lambda because the engine takes them in its constructor.
    // With 0.1 s a frame, a one second load takes ten frames.
    Engine e{[] {
        EngineOptions o = testing::headlessOptions();
        o.step = 0.1f;
        return o;
    }()};
    // Atomic because the pictures are made on the loading thread while the test reads the count on
    // its own.
    std::atomic<int> made{0};
    std::vector<AdEvent> events;

    // With the default fill of 1 each request loads, so only the test of the share has to think
    // about chance. Loading takes one second and an interstitial can be closed after two.
    std::unique_ptr<HouseAds> network(float fill = 1, uint64_t seed = 1) {
        HouseAdsOptions o;
        o.loadSeconds = 1;
        o.fill = fill;
        o.closeAfter = 2;
        o.seed = seed;
        o.make = [this](AdFormat f, int serial) {
            ++made;
            HouseAd ad;
            auto t = std::make_shared<Texture>();
            t->width = t->height = 4;
            // 4 x 4 pixels at four bytes each make the 64 bytes; the size and the buffer have to
            // be changed together.
            t->pixels.assign(64, 255);
            ad.picture = t;
            // Format and serial in the headline let a test tell from the drawn text which advert
            // is on the screen, such as "banner 0" and then "banner 1".
            ad.headline = std::string(adFormatName(f)) + " " + std::to_string(serial);
            return ad;
        };
        auto n = std::make_unique<HouseAds>(e, o);
        // Set before the network is handed out, so the list holds the events from the first
        // request on.
        n->onEvent = [this](const AdEvent& ev) { events.push_back(ev); };
        return n;
    }
    // Takes a time on the engine's clock, not a duration; a time already past runs no frame. The
    // small tolerance keeps a sum of 0.1 s steps that ends a hair below t from costing one frame
    // more.
    void runUntil(double t) {
        while (e.clock().nowPrecise() < t - 1e-6) e.step();
    }
};

TEST_F(HouseAdsFixture, ARequestLoadsInTheBackgroundAfterItsDelayOnTheEngineClock) {
    auto net = network();
    e.step();
    auto inter = net->createInterstitial("i");
    auto banner = net->createBanner("b", AdSize::banner(), AdPosition::Bottom);
    const double at = e.clock().nowPrecise();
    inter->loadAd({});
    banner->loadAd({});
    runUntil(at + 0.9);
    EXPECT_FALSE(inter->isLoaded());
    EXPECT_FALSE(banner->isLoaded());
    EXPECT_FALSE(net->bannerShowing());
    runUntil(at + 1.0);
    EXPECT_TRUE(inter->isLoaded()) << "in the frame in which its second is over";
    EXPECT_TRUE(banner->isLoaded());
    EXPECT_TRUE(net->bannerShowing()) << "a loaded banner shows at once";
    EXPECT_EQ(made, 2) << "each made once, on the loading thread";
    // Loads follow in the order of the requests. The banner adds a Shown of its own right after
    // loading, while the interstitial waits for show(), which gives five events and not six.
    const std::vector<std::pair<AdEvent::Kind, AdFormat>> expected{
        {AdEvent::Kind::Requested, AdFormat::Interstitial},
        {AdEvent::Kind::Requested, AdFormat::Banner},
        {AdEvent::Kind::Loaded, AdFormat::Interstitial},
        {AdEvent::Kind::Loaded, AdFormat::Banner},
        {AdEvent::Kind::Shown, AdFormat::Banner}};
    // Fatal on a wrong count, because the loop below indexes events by the length of expected.
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].first) << i;
        EXPECT_EQ(events[i].format, expected[i].second) << i;
    }
    // A new request of the same view starts over.
    inter->loadAd({});
    EXPECT_FALSE(inter->isLoaded());
}

TEST_F(HouseAdsFixture, TheFillShareDecidesWhichRequestsLoadTheSameForTheSameSeed) {
    // Each call has a network of its own, so the draws start afresh from the seed. The engine is
    // shared and its clock runs on from call to call, hence the wait relative to now.
    auto loadedOf = [&](float fill, uint64_t seed) {
        auto net = network(fill, seed);
        std::vector<std::unique_ptr<InterstitialAd>> ads;
        for (int i = 0; i < 40; ++i) {
            ads.push_back(net->createInterstitial("i"));
            ads.back()->loadAd({});
        }
        runUntil(e.clock().nowPrecise() + 1.5);
        std::vector<bool> loaded;
        for (auto& a : ads) loaded.push_back(a->isLoaded());
        return loaded;
    };
    const std::vector<bool> none = loadedOf(0, 1);
    EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
    const std::vector<bool> all = loadedOf(1, 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), true), 40);
    const std::vector<bool> half = loadedOf(0.5f, 7);
    const auto filled = std::count(half.begin(), half.end(), true);
    // Half of 40 is 20, and anything from 9 to 31 passes. The bounds are wide because only the
    // rough share matters, and the fixed seed keeps the result from changing between runs.
    EXPECT_GT(filled, 8);
    EXPECT_LT(filled, 32);
    EXPECT_EQ(loadedOf(0.5f, 7), half) << "a seed repeats which requests load";
}

TEST_F(HouseAdsFixture, AnInterstitialTakesEveryTapAndTheSceneWaitsBehindIt) {
    e.setScreen({540, 960});
    scenes::UiBuilder ui(e);
    SceneObject& canvas = ui.canvas("Canvas");
    int clicks = 0;
    // The button fills the canvas, so a tap anywhere that got past the advert would raise clicks.
    ui.button(&canvas, "Everything", fill(), "", [&] { ++clicks; });
    FrameProbe& probe = e.createObject("probe").addComponent<FrameProbe>();
    auto net = network();
    auto inter = net->createInterstitial("i");
    inter->loadAd({});
    runUntil(1.5);
    ASSERT_TRUE(inter->isLoaded());
    // The checks that follow run without a step between: showing uses up the loaded advert, pauses
    // the engine and reports the event within the call itself.
    inter->show();
    EXPECT_FALSE(inter->isLoaded()) << "an advert is shown once";
    EXPECT_TRUE(net->interstitialShowing());
    EXPECT_TRUE(e.paused());
    EXPECT_EQ(events.back().kind, AdEvent::Kind::Shown);
    EXPECT_TRUE(e.service<SpriteRegistry>().has(HouseAds::kInterstitialSprite));

    const int framesBefore = probe.frames;
    const Screen s = e.screen();
    EXPECT_FALSE(net->closeButton(s)) << "no way out at first";
    e.input().queueTap({270, 480});
    e.step();
    e.input().queueTap({492, 912});  // where the close button will be
    e.step();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(net->interstitialShowing());
    // The two taps above took two frames, 0.2 s, so two seconds more are past closeAfter whatever
    // the rounding.
    runUntil(e.clock().nowPrecise() + 2);
    EXPECT_EQ(probe.frames, framesBefore) << "no scene frame while it shows";
    EXPECT_EQ(probe.presses, 0);
    const auto close = net->closeButton(s);
    // Fatal when empty, since the rectangle is read for the tap on the next line.
    ASSERT_TRUE(close);
    e.input().queueTap({close->x + close->w / 2, close->y + close->h / 2});
    e.step();
    EXPECT_FALSE(net->interstitialShowing());
    EXPECT_FALSE(e.paused());
    EXPECT_EQ(clicks, 0) << "the closing tap is the advert's";
    e.step();
    EXPECT_GT(probe.frames, framesBefore);
    e.input().queueTap({270, 480});
    e.step();
    EXPECT_EQ(clicks, 1) << "the game has its taps again";
}

TEST_F(HouseAdsFixture, ABannerKeepsItsStripFreeAndANewOneTakesTheOldOnesPlace) {
    auto net = network();
    e.setScreen({1080, 2220});
    EXPECT_EQ(e.sceneArea(), (Rect{0, 0, 1080, 2220}))
        << "nothing kept before a banner is asked for";
    auto first = net->createBanner("b", AdSize::banner(), AdPosition::Bottom);
    first->loadAd({});
    const Rect b = HouseAds::bannerRect(e.screen());
    EXPECT_EQ(b, (Rect{60, 0, 960, 150})) << "320 x 50 points, 3 pixels a point, centred";
    // No frame has run since the request: the strip is taken at loadAd, so the scene does not jump
    // when the picture arrives a second later.
    EXPECT_EQ(e.sceneArea(), (Rect{0, 150, 1080, 2070})) << "kept from the request on";
    runUntil(1.5);
    auto second = net->createBanner("b", AdSize::banner(), AdPosition::Bottom);
    second->loadAd({});
    first.reset();  // the game keeps no reference to the earlier view
    EXPECT_EQ(e.sceneArea().y, 150) << "one strip, not two";
    // Keeps the texts that start below the top of the strip, y counting up from the bottom edge,
    // so texts of the scene above do not mix in.
    auto bannerTexts = [&] {
        std::vector<std::string> texts;
        for (const UiDrawItem& it : e.ui().drawList())
            if (it.kind == UiDrawItem::Kind::Text && it.rect.y < b.h) texts.push_back(it.text);
        return texts;
    };
    EXPECT_EQ(bannerTexts(), (std::vector<std::string>{"banner 0", "Ad"}))
        << "the last loaded stays meanwhile";
    // The second request was made at 1.5 s and is due at 2.5 s, so by 3 s it has replaced the
    // first.
    runUntil(3);
    EXPECT_EQ(bannerTexts(), (std::vector<std::string>{"banner 1", "Ad"}));
    // The banner scales with the width over 360 points: 50 pixels high at 360, 75 at 540 and 100
    // at 720. The scene's area follows setScreen without a frame between.
    for (Screen s : {Screen{360, 640}, Screen{540, 960}, Screen{720, 1280}}) {
        e.setScreen(s);
        const Rect r = HouseAds::bannerRect(s);
        EXPECT_FLOAT_EQ(r.h, 50.0f * static_cast<float>(s.width) / 360.0f) << s.width;
        EXPECT_LE(r.w, static_cast<float>(s.width));
        EXPECT_EQ(e.sceneArea().y, r.h);
    }
}

// On a phone whose notch and bottom bar cover part of the screen, the banner sits on the bar and
// the scene above the banner; the interstitial's close button is below the notch and takes a
// finger's tap that lands just beside it.
TEST_F(HouseAdsFixture, TheBannerAndTheCloseButtonStayInTheSafeArea) {
    auto net = network();
    e.setScreen({1080, 2400});
    e.setPixelsPerDp(3.5f);  // a finger's 48 dp are 168 pixels, the close button's 40 points 120
    // 130 pixels are covered at the top and 90 at the bottom. The banner therefore starts at 90,
    // and the scene at 90 + 150 = 240.
    e.setSafeInsets({130, 0, 90, 0});
    auto banner = net->createBanner("b", AdSize::banner(), AdPosition::Bottom);
    banner->loadAd({});
    runUntil(1.5);
    const Rect b = net->placedBanner(e.screen());
    EXPECT_EQ(b, (Rect{60, 90, 960, 150}));
    EXPECT_EQ(e.sceneArea(), (Rect{0, 240, 1080, 2400 - 130 - 240}));
    bool drawn = false;
    for (const UiDrawItem& it : e.ui().drawList())
        if (it.text == "banner 0") {
            drawn = true;
            EXPECT_GE(it.rect.y, 90) << "the headline clear of the bottom bar";
        }
    EXPECT_TRUE(drawn);

    auto inter = net->createInterstitial("i");
    inter->loadAd({});
    runUntil(e.clock().nowPrecise() + 1.5);
    inter->show();
    runUntil(e.clock().nowPrecise() + 2.1);
    const auto close = net->closeButton(e.screen());
    ASSERT_TRUE(close);
    EXPECT_EQ(close->w, 120);
    EXPECT_FLOAT_EQ(close->y + close->h, 2400 - 130 - 36) << "12 points below the notch";
    // The touch area is 168 pixels wide around a button of 120, so it reaches 24 past each edge. A
    // tap 30 pixels to the left misses and one 15 to the left closes.
    e.input().queueTap({close->x - 30, close->y + close->h / 2});
    e.step();
    EXPECT_TRUE(net->interstitialShowing()) << "beyond the touch area";
    e.input().queueTap({close->x - 15, close->y + close->h / 2});
    e.step();
    EXPECT_FALSE(net->interstitialShowing()) << "within 48 dp of its centre";
}

// An overlay that asks for its next update at a time of its own.
struct Alarm : ScreenOverlay {
    // Signs itself up here and off in the destructor, so an Alarm must be gone before its engine
    // is.
    explicit Alarm(Engine& e) : engine(e) { e.ui().addOverlay(*this); }
    ~Alarm() override { engine.ui().removeOverlay(*this); }
    Engine& engine;
    // Infinity asks for no further update, which leaves only a wake to bring one.
    double next = std::numeric_limits<double>::infinity();
    std::vector<uint64_t> updates;  // the frames it was updated in
    double update(Engine& e) override {
        updates.push_back(e.frameCount());
        return next;
    }
    void draw(Screen, std::vector<UiDrawItem>&) const override {}
};

TEST_F(HouseAdsFixture, OverlaysAreUpdatedWhenAddedWhenTheirTimeComesAndWhenWoken) {
    // Frames every 0.1 s.
    Alarm alarm(e);
    e.step();
    EXPECT_EQ(alarm.updates, (std::vector<uint64_t>{1})) << "in the first frame after it came";
    alarm.next = 0.95;  // read at its next update only
    // These frames take the clock from 0.1 to 2.1 s, past 0.95, yet the last update had answered
    // infinity and that answer still holds.
    for (int i = 0; i < 20; ++i) e.step();
    EXPECT_EQ(alarm.updates.size(), 1u) << "nothing to do, nothing asked";
    e.wakeOverlays();
    alarm.next = 3.05;
    e.step();
    EXPECT_EQ(alarm.updates.back(), 22u);
    // Handed over only by the update that 3.05 brings about. A time already past then means an
    // update in each frame after it.
    alarm.next = 0;
    while (e.frameCount() < 40) e.step();
    // The first frame at 3.05 s or later, then every frame, as it asked.
    std::vector<uint64_t> expected{1, 22};
    // Frame n is at n x 0.1 s: frame 30, at 3.0 s, is too early for 3.05, and frame 31, at 3.1 s,
    // is the first to reach it.
    for (uint64_t f = 31; f <= 40; ++f) expected.push_back(f);
    EXPECT_EQ(alarm.updates, expected);

    // The toast goes in the frame in which its time is up, however long nothing happened.
    Toast toast(e);
    for (int i = 0; i < 300; ++i) e.step();
    const uint64_t shownAt = e.frameCount();
    toast.show("hello", 1.25f);
    while (toast.showing() && e.frameCount() < shownAt + 100) e.step();
    // Twelve frames make 1.2 s, short of 1.25; the thirteenth makes 1.3 s.
    EXPECT_EQ(e.frameCount(), shownAt + 13);
}

TEST(HouseAdsOnTheWindowClock, ARequestAfterALongStillTimeLoadsAsSoonAsItIsMade) {
    // The window's clock: a load that is due waits for the loading thread, looked at every frame.
    EngineOptions eo = testing::headlessOptions();
    // The clock now follows real time, so the loops below sleep between frames instead of counting
    // them.
    eo.fixedStep = false;
    Engine e(eo);
    // Written here and read on the loading thread. It is declared before the network, whose maker
    // holds a reference to it, and so outlives it.
    std::atomic<bool> release{false};
    HouseAdsOptions o;
    o.loadSeconds = 0.05f;
    o.make = [&](AdFormat, int) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return HouseAd{};
    };
    HouseAds net(e, o);
    auto inter = net.createInterstitial("i");
    for (int i = 0; i < 200; ++i) e.step();
    inter->loadAd({});
    const double asked = e.clock().nowPrecise();
    // 0.2 s is four times the load delay, so the request is due by the clock and only the held
    // picture keeps it back.
    while (e.clock().nowPrecise() < asked + 0.2) {
        e.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Not a fatal check: returning here would skip the release and leave the maker waiting in its
    // loop.
    EXPECT_FALSE(inter->isLoaded()) << "its picture is not made yet";
    release = true;
    // The limit turns a load that does not come into a failed check instead of a test that hangs.
    for (int i = 0; i < 2000 && !inter->isLoaded(); ++i) {
        e.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(inter->isLoaded());
}

}  // namespace
}  // namespace ludo
