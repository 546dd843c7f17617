// What the game scene gives a renderer, headless: the board, the table and every piece with
// its transform, the sun that casts the pieces' shadows, cameras clear of the banner's strip,
// a panel's items while it is shown, and nothing hidden.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "board/player_piece.hpp"
#include "content/house_ads.hpp"
#include "platform/house_ads.hpp"
#include "platform/recording_renderer.hpp"
#include "support/game_fixture.hpp"
#include "ui/game_controller.hpp"

namespace ludo {
namespace {

class GameFrame : public testing::GameFixture {
  protected:
    RecordingRenderer recorder;
    std::shared_ptr<HouseAds> ads;
    void SetUp() override {
        HouseAdsOptions o;
        o.make = content::houseAd;
        ads = std::make_shared<HouseAds>(*engine, o);
        engine->service<Advertising>().use(ads);
        engine->setScreen({540, 960});
        engine->setRenderer(&recorder);
        setPlayers(MenuPlayerType::Human, MenuPlayerType::CPU, MenuPlayerType::CPU,
                   MenuPlayerType::CPU);
        load();
        frames(90);  // begun, the banner loaded
    }
    void TearDown() override {
        ads.reset();
        engine.reset();
    }
    const FrameData& f() const { return recorder.last(); }
    static const MeshRenderer& rendererOf(const FrameMesh& m) {
        return *static_cast<const MeshRenderer*>(m.owner);
    }
};

TEST_F(GameFrame, TheBoardTableAndEveryPieceAreDrawnWhereTheyStand) {
    ASSERT_GT(recorder.frames(), 0);
    const std::vector<PlayerPiece*> pieces = engine->findComponents<PlayerPiece>();
    ASSERT_EQ(pieces.size(), 16u);
    for (const PlayerPiece* p : pieces) {
        const auto* r = p->object().getComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        const FrameMesh* m = recorder.meshOf(r);
        ASSERT_NE(m, nullptr) << p->object().name();
        EXPECT_EQ(m->world, p->transform().localToWorld()) << p->object().name();
        EXPECT_EQ(m->mesh, r->mesh);
        EXPECT_TRUE(m->castShadows) << "a piece throws a shadow";
    }
    for (const char* name : {"Board", "Table"}) {
        const auto* r = engine->find(name)->getComponent<MeshRenderer>();
        const FrameMesh* m = recorder.meshOf(r);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_NE(m->texture, nullptr) << name;
        EXPECT_FALSE(m->castShadows) << name << " only takes shadows";
        EXPECT_TRUE(m->receiveShadows) << name;
    }
    // Nothing inactive, disabled or kept as a template is drawn, and nothing twice.
    std::set<const void*> owners;
    for (const FrameMesh& m : f().meshes) {
        EXPECT_TRUE(rendererOf(m).isActiveAndEnabled()) << rendererOf(m).object().path();
        EXPECT_FALSE(rendererOf(m).object().isTemplate()) << rendererOf(m).object().path();
        EXPECT_TRUE(owners.insert(m.owner).second) << rendererOf(m).object().path();
    }
    // A piece hidden is drawn no more; the others still are.
    pieces[0]->object().setActive(false);
    frames(1);
    EXPECT_EQ(recorder.meshOf(pieces[0]->object().getComponent<MeshRenderer>()), nullptr);
    EXPECT_NE(recorder.meshOf(pieces[1]->object().getComponent<MeshRenderer>()), nullptr);
}

TEST_F(GameFrame, TheSunCastsTheShadowsAndTheAmbientLightFills) {
    const FrameLight* sun = f().shadowLight();
    ASSERT_NE(sun, nullptr);
    EXPECT_FLOAT_EQ(sun->shadowStrength, 0.55f);
    EXPECT_LT(sun->direction.y, 0) << "the light comes from above";
    int ambient = 0;
    for (const FrameLight& l : f().lights) ambient += l.kind == Light::Kind::Ambient ? 1 : 0;
    EXPECT_EQ(ambient, 1);
    int casters = 0;
    for (const FrameMesh& m : f().meshes) casters += m.castShadows ? 1 : 0;
    EXPECT_GE(casters, 16) << "the pieces at least";
}

TEST_F(GameFrame, CamerasLeaveTheBannerStripFree) {
    ASSERT_TRUE(ads->bannerShowing());
    const float strip = HouseAds::bannerRect(engine->screen()).h;
    ASSERT_GT(strip, 0);
    ASSERT_FALSE(f().cameras.empty());
    for (const FrameCamera& c : f().cameras) {
        EXPECT_GE(c.pixelRect.y, strip - 0.01f);
        EXPECT_LE(c.pixelRect.y + c.pixelRect.h, 960.01f);
    }
    // The banner itself is drawn in that strip, by the overlay (an item with no source).
    const Rect banner = HouseAds::bannerRect(engine->screen());
    int drawn = 0;
    for (const UiDrawItem& it : f().ui) drawn += !it.source && it.rect == banner ? 1 : 0;
    EXPECT_EQ(drawn, 1);
}

TEST_F(GameFrame, TheSettingsPanelIsDrawnWhileShown) {
    SceneObject* panel = engine->find("SettingsPanel");
    EXPECT_TRUE(panel == nullptr || recorder.itemsUnder(*panel).empty()) << "hidden at first";
    auto& gc = component<GameController>("GameController");
    gc.ShowSettingsPanel();
    frames(40);
    panel = engine->find("SettingsPanel");
    ASSERT_NE(panel, nullptr);
    const auto items = recorder.itemsUnder(*panel);
    ASSERT_FALSE(items.empty());
    bool title = false;
    for (const UiDrawItem* it : items) {
        title = title || (it->kind == UiDrawItem::Kind::Text && it->text == "Settings");
        EXPECT_GE(it->rect.x, -0.5f) << it->source->name();
        EXPECT_LE(it->rect.x + it->rect.w, 540.5f) << it->source->name();
    }
    EXPECT_TRUE(title);
    gc.HideSettingsPanel();
    frames(40);
    EXPECT_TRUE(recorder.itemsUnder(*panel).empty());
}

TEST_F(GameFrame, WaitingForATapGathersOnlyTheClocksFrames) {
    component<GameController>("GameController").HideInstructions3D();
    frames(240);  // the camera has moved to where the game is played; the first player's turn
    const uint64_t before = engine->framesGathered();
    frames(180);  // three seconds
    const uint64_t gathered = engine->framesGathered() - before;
    EXPECT_GE(gathered, 2u) << "the clock's label changes once a second";
    EXPECT_LE(gathered, 4u);
}

}  // namespace
}  // namespace ludo
