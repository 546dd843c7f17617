/*
 * Takes an advert from request to screen to dismissal. A request becomes a Load shared by the ad
 * object that asked, the job queue and a weak list of pending loads; the loading thread fills in
 * its advert, and update(), on the main thread, marks it loaded once the delay has passed. Banners
 * are then put up by update() itself, while interstitials wait for show(). Drawing and presses
 * work from the state these leave behind. The mutex guards just the job queue and the stop flag;
 * the advert itself crosses threads through the `made` flag.
 */
#include "platform/house_ads.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/sprites.hpp"
#include "platform/ui.hpp"

namespace ludo {

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A page without WebAssembly threads has no second thread to load on: an advert is made when
// it is requested, and shows after the same delay.
constexpr bool kLoadingThread = false;
#else
constexpr bool kLoadingThread = true;
#endif
}  // namespace

// One request. The pending list refers to it weakly, so once the ad object has dropped it or asked
// again, and the loading thread is done with it, it expires and update() discards it.
struct HouseAds::Load {
    AdFormat format = AdFormat::Banner;
    int serial = 0;
    double requestedAt = 0;
    // Stored with release and read with acquire, so that a thread that sees true also sees the
    // finished `ad`.
    std::atomic<bool> made{false};
    HouseAd ad;           // written by the loading thread before `made`
    bool loaded = false;  // seen loaded by the main thread
    bool shown = false;
};

class HouseAds::Banner : public BannerView {
  public:
    // Holds a plain reference: the HouseAds must outlive the ad objects it creates.
    explicit Banner(HouseAds& n) : net_(n) {}
    // Replaces the earlier load, so isLoaded() is false again until the new one comes through.
    void loadAd(const AdRequest&) override { load_ = net_.request(AdFormat::Banner); }
    bool isLoaded() const override { return load_ && load_->loaded; }

  private:
    HouseAds& net_;
    std::shared_ptr<Load> load_;
};

class HouseAds::Interstitial : public InterstitialAd {
  public:
    explicit Interstitial(HouseAds& n) : net_(n) {}
    void loadAd(const AdRequest&) override { load_ = net_.request(AdFormat::Interstitial); }
    // A load is good for one showing; after that loadAd() has to be called again.
    bool isLoaded() const override { return load_ && load_->loaded && !load_->shown; }
    void show() override {
        if (isLoaded()) net_.open(load_);
    }

  private:
    HouseAds& net_;
    std::shared_ptr<Load> load_;
};

// random_ is seeded from options_, not from the moved parameter, which relies on options_ being
// declared first. The thread starts after the clamp, since from then on both threads read
// options_.
HouseAds::HouseAds(Engine& engine, HouseAdsOptions options)
    : engine_(engine), options_(std::move(options)), random_(options_.seed ^ 0xAD5EEDull) {
    options_.fill = std::clamp(options_.fill, 0.0f, 1.0f);
    if (kLoadingThread) thread_ = std::thread([this] { loadingThread(); });
    engine_.ui().addOverlay(*this);
}

HouseAds::~HouseAds() {
    engine_.ui().removeOverlay(*this);
    {
        // Set under the mutex, or the loading thread could test the condition, miss the change and
        // sleep through the notification. The join then waits for an advert still being made.
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void HouseAds::loadingThread() {
    while (true) {
        std::shared_ptr<Load> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs without the lock, so a slow `make` does not hold up request() on the main thread.
        // Without a `make` the load keeps its default advert and still counts as made.
        if (options_.make) job->ad = options_.make(job->format, job->serial);
        job->made.store(true, std::memory_order_release);
        // Wakes an update() that is blocked on this load under a fixed clock.
        job->made.notify_all();
    }
}

void HouseAds::initialize(const std::string&) {
    initialized_ = true;
}

std::unique_ptr<BannerView> HouseAds::createBanner(const std::string&, AdSize, AdPosition) {
    // The strip is taken from here on, before any advert has loaded. The requested size and
    // position are not used.
    bannerPlaced_ = true;
    lookChanged();
    return std::make_unique<Banner>(*this);
}

std::unique_ptr<InterstitialAd> HouseAds::createInterstitial(const std::string&) {
    return std::make_unique<Interstitial>(*this);
}

std::shared_ptr<HouseAds::Load> HouseAds::request(AdFormat format) {
    auto load = std::make_shared<Load>();
    load->format = format;
    // Indexed by the format's enum value, which must be 0 or 1. Requests that will not fill use up
    // a number too.
    load->serial = serials_[static_cast<int>(format)]++;
    load->requestedAt = engine_.clock().nowPrecise();
    // Set even if this request turns out not to fill: an older banner still loading is then not
    // put up, and the one on screen stays.
    if (format == AdFormat::Banner) newestBanner_ = load;
    report(AdEvent::Kind::Requested, format);
    // Drawn for every request, in request order, so that the same seed fills the same ones.
    const bool fills = random_.value01() < options_.fill;
    // Not entered in pending_, so its isLoaded() stays false for good.
    if (!fills) return load;
    pending_.push_back(load);
    // The last update() may have returned infinity; without this call the new load would not be
    // looked at.
    engine_.wakeOverlays();
    if (!kLoadingThread) {
        if (options_.make) load->ad = options_.make(format, load->serial);
        load->made.store(true, std::memory_order_release);
        return load;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(load);
    }
    wake_.notify_one();
    return load;
}

// Returns the clock time at which it next needs to run; 0 has already passed and so means the next
// frame.
double HouseAds::update(Engine& engine) {
    now_ = engine.clock().nowPrecise();
    // An open interstitial's close button is looked at every frame; otherwise the earliest
    // load that falls due, a little early for the rounding of the sum.
    double next = open_ ? 0 : std::numeric_limits<double>::infinity();
    // The interstitial's close button comes with the clock.
    if (closeVisible() != closeShown_) {
        closeShown_ = !closeShown_;
        lookChanged();
    }
    const bool fixedClock = engine.clock().fixed();
    for (size_t i = 0; i < pending_.size();) {
        std::shared_ptr<Load> l = pending_[i].lock();
        if (!l) {
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const bool due = now_ + 1e-9 >= l->requestedAt + options_.loadSeconds;
        if (!due) {
            // With a request at 10 s and a 1 s delay, this asks for 10.999999998 while the load is
            // due from 10.999999999. A frame that lands between the two finds it not due and is
            // simply followed by another look.
            next = std::min(next, l->requestedAt + options_.loadSeconds - 2e-9);
            ++i;
            continue;
        }
        if (!l->made.load(std::memory_order_acquire)) {
            if (!fixedClock) {
                next = 0;  // made on the loading thread: looked at again every frame
                ++i;
                continue;
            }
            // Blocks until the loading thread is done, so the frame in which a load arrives does
            // not depend on that thread's speed.
            l->made.wait(false, std::memory_order_acquire);
        }
        l->loaded = true;
        engine.stir();  // the game polls whether it has loaded
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        report(AdEvent::Kind::Loaded, l->format);
        // A banner that a newer request has replaced never shows.
        if (l->format == AdFormat::Banner && l == newestBanner_.lock()) {
            // The copy shares the picture object. present() moves the pixels out of it but leaves
            // the pointer set, which is how draw() still knows to use the sprite.
            shownBanner_ = l->ad;
            present(kBannerSprite, bannerPicture_, l->ad.picture.get());
            report(AdEvent::Kind::Shown, AdFormat::Banner);
        }
    }
    return next;
}

void HouseAds::open(const std::shared_ptr<Load>& load) {
    // Returns before marking the load as shown, so it can still be shown once the open one is
    // closed.
    if (open_) return;
    load->shown = true;
    // Keeps the advert alive while it is on screen, even if the game destroys its InterstitialAd.
    open_ = load;
    lookChanged();
    openedAt_ = engine_.clock().nowPrecise();
    now_ = openedAt_;  // what the update of this frame read
    // modal() has changed and has to be asked again, and update() must now run to time the close
    // button.
    engine_.wakeOverlays();
    closePressed_ = false;
    present(kInterstitialSprite, interstitialPicture_, load->ad.picture.get());
    report(AdEvent::Kind::Shown, AdFormat::Interstitial);
}

// If the banner size is 320 x 50 points, a 720 x 1280 screen gives k = 2 and the rectangle {40, 0,
// 640, 100}.
Rect HouseAds::bannerRect(Screen s) {
    const float k = pointScale(s);
    const AdSize size = AdSize::banner();
    const float w = std::round(static_cast<float>(size.width) * k);
    const float h = std::round(static_cast<float>(size.height) * k);
    return {std::round((static_cast<float>(s.width) - w) / 2), 0, w, h};
}

// The first picture creates the slot's texture and registers it under the sprite name; later ones
// overwrite that same texture and raise its revision. Without a picture the slot keeps its old
// contents, which draw() does not use because it checks the advert's own picture.
void HouseAds::present(const char* sprite, std::shared_ptr<Texture>& slot, Texture* picture) {
    if (!picture) return;
    if (!slot) {
        slot = std::make_shared<Texture>();
        engine_.service<SpriteRegistry>().add(sprite, slot);
    }
    slot->name = picture->name;
    slot->width = picture->width;
    slot->height = picture->height;
    // An advert is shown once: its picture is not needed after this.
    slot->pixels = std::move(picture->pixels);
    slot->mipmaps = picture->mipmaps;
    slot->mipLevels = std::move(picture->mipLevels);
    slot->translucent = picture->translucent;
    slot->revision = ++revisions_;
    lookChanged();
}

Rect HouseAds::placedBanner(Screen s) const {
    const Rect safe = engine_.safeArea();
    Rect b = bannerRect(s);
    b.x = std::round(safe.x + (safe.w - b.w) / 2);
    b.y = safe.y;
    return b;
}

// The banner's height without the inset below it: with a 100 pixel banner and a 60 pixel inset
// this is 100, while draw() and press() cover 160.
float HouseAds::reservedBottom(Screen s) const {
    return bannerPlaced_ ? bannerRect(s).h : 0;
}

// Uses the time stored by update() or open() rather than the live clock, so that drawing and
// presses within a frame agree on whether the button is there.
bool HouseAds::closeVisible() const {
    return open_ && now_ + 1e-9 >= openedAt_ + options_.closeAfter;
}

// On a 720 x 1280 screen without insets the button is 80 pixels wide and sits at (616, 1176), 24
// pixels from the top and right edges.
std::optional<Rect> HouseAds::closeButton(Screen s) const {
    if (!closeVisible()) return std::nullopt;
    const float k = pointScale(s);
    const float side = 40 * k;
    const Rect safe = engine_.safeArea();
    return Rect{safe.x + safe.w - side - 12 * k, safe.y + safe.h - side - 12 * k, side, side};
}

bool HouseAds::press(Vec2 p) {
    const Screen s = engine_.screen();
    if (open_) {
        if (auto close = closeButton(s); close && engine_.ui().touchArea(*close).contains(p))
            closePressed_ = true;
        return true;
    }
    // The strip is the banner's own; a tap on it reaches nothing behind.
    return bannerPlaced_ && p.y >= 0 && p.y <= placedBanner(s).y + reservedBottom(s);
}

void HouseAds::release(Vec2 p) {
    // Closing takes both a press and a release on the button; sliding off it before letting go
    // cancels, as the flag is cleared either way.
    if (!std::exchange(closePressed_, false)) return;
    if (auto close = closeButton(engine_.screen());
        close && engine_.ui().touchArea(*close).contains(p)) {
        open_.reset();
        lookChanged();
        // Makes the engine ask modal() again, now that the interstitial no longer covers the
        // scene.
        engine_.wakeOverlays();
    }
}

namespace {

UiDrawItem rectItem(Rect r, Color c, float corner = 0) {
    UiDrawItem it;
    it.kind = UiDrawItem::Kind::Rect;
    it.rect = r;
    it.color = c;
    it.cornerPx = corner;
    return it;
}

UiDrawItem textItem(Rect r, const std::string& text, float px, Color c, TextAlign align,
                    bool bold) {
    UiDrawItem it;
    it.kind = UiDrawItem::Kind::Text;
    it.rect = r;
    it.text = text;
    it.fontPx = px;
    it.color = c;
    it.align = align;
    it.bold = bold;
    return it;
}

UiDrawItem spriteItem(Rect r, const char* sprite) {
    UiDrawItem it;
    it.kind = UiDrawItem::Kind::Sprite;
    it.rect = r;
    it.sprite = sprite;
    return it;
}

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBadge{1.0f, 0.78f, 0.22f, 1};

}  // namespace

// Items are appended back to front, so an open interstitial covers the banner strip.
void HouseAds::draw(Screen s, std::vector<UiDrawItem>& out) const {
    const float k = pointScale(s);
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    if (bannerPlaced_) {
        const Rect b = placedBanner(s);
        // The strip reaches down under any inset at the bottom of the screen.
        out.push_back(rectItem({0, 0, w, b.y + b.h}, {0.04f, 0.05f, 0.09f, 1}));
        if (shownBanner_) {
            const HouseAd& ad = *shownBanner_;
            // Shapes first, then the texts, at one size: a renderer's glyphs come from one
            // picture per font size, and a banner on every frame should not add two.
            out.push_back(rectItem(b, ad.background, 6 * k));
            const Rect iconBox{b.x + 5 * k, b.y + 5 * k, 40 * k, 40 * k};
            const Rect badge{b.x + b.w - 30 * k, b.y + b.h - 19 * k, 26 * k, 15 * k};
            out.push_back(rectItem(badge, kBadge, 3 * k));
            float textX = b.x + 8 * k;
            if (ad.picture) {
                out.push_back(spriteItem(iconBox, kBannerSprite));
                textX = b.x + 52 * k;
            } else if (!ad.icon.empty()) {
                // Fractions scale with the 40 point box: at k = 2 a shape {0.25, 0.5, 0.5, 0.25}
                // lands 20 right and 40 up, 40 x 20 pixels in size.
                for (const IconShape& sh : ad.icon)
                    out.push_back(rectItem(
                        {iconBox.x + sh.rect.x * iconBox.w, iconBox.y + sh.rect.y * iconBox.h,
                         sh.rect.w * iconBox.w, sh.rect.h * iconBox.h},
                        sh.color, sh.corner * iconBox.w));
                textX = b.x + 52 * k;
            }
            // The text stops 34 points short of the right edge, 4 before the badge begins.
            out.push_back(textItem({textX, b.y, b.x + b.w - 34 * k - textX, b.h}, ad.headline,
                                   13 * k, kWhite, TextAlign::Left, true));
            out.push_back(
                textItem(badge, "Ad", 13 * k, {0.1f, 0.1f, 0.15f, 1}, TextAlign::Center, true));
        }
    }
    if (!open_) return;
    const HouseAd& ad = open_->ad;
    out.push_back(rectItem({0, 0, w, h}, ad.background));
    const Rect safe = engine_.safeArea();
    const Rect badge{safe.x + 12 * k, safe.y + safe.h - 32 * k, 28 * k, 18 * k};
    out.push_back(rectItem(badge, kBadge, 4 * k));
    out.push_back(textItem(badge, "Ad", 11 * k, {0.1f, 0.1f, 0.15f, 1}, TextAlign::Center, true));
    // The width limits the picture on tall screens and the height on wide ones: 1280 x 720 gives
    // min(1024, 324) = 324. The headline and body are placed from its edges.
    const float side = std::min(w * 0.8f, h * 0.45f);
    const Rect pic{(w - side) / 2, h * 0.52f - side / 2, side, side};
    if (ad.picture) out.push_back(spriteItem(pic, kInterstitialSprite));
    out.push_back(textItem({16 * k, pic.y + pic.h + 12 * k, w - 32 * k, 70 * k}, ad.headline,
                           26 * k, kWhite, TextAlign::Center, true));
    out.push_back(textItem({16 * k, pic.y - 110 * k, w - 32 * k, 100 * k}, ad.body, 16 * k,
                           {0.85f, 0.88f, 1, 1}, TextAlign::Center, false));
    if (auto close = closeButton(s)) {
        // A corner radius of half the width turns the square into a circle.
        out.push_back(rectItem(*close, {0, 0, 0, 0.6f}, close->w / 2));
        out.push_back(textItem(*close, "X", close->h * 0.55f, kWhite, TextAlign::Center, true));
    }
}

}  // namespace ludo
