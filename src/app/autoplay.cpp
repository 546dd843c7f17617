/*
 * Picks a tap from the state of the scene, checking what lies in front first: advert, menu,
 * instructions, scoreboard, other panels, and only then the dice or a piece. Each of these checks
 * returns even when it has nothing to tap, so the finger never plays through something that is
 * open. Taps go through tapScreen, whose frame stamp spaces them out, while wayBack keeps its own
 * clock for panels that must first stay open a while.
 */
#include "app/autoplay.hpp"

#include <vector>

#include "engine/dice_controller.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/house_ads.hpp"
#include "platform/ui.hpp"
#include "scenes/scenes.hpp"
#include "ui/game_controller.hpp"

namespace ludo::app {

void Autoplay::tapScreen(Engine& engine, Vec2 p) {
    engine.input().queueTap(p);
    lastTapFrame_ = engine.frameCount();
    ++taps_;
}

bool Autoplay::tapObject(Engine& engine, SceneObject& widget) {
    if (!widget.activeInHierarchy()) return false;
    // The layout is brought up to date first, since the tap is aimed at the middle of the
    // rectangle read below.
    engine.ui().layout();
    auto* rt = widget.getComponent<RectTransform>();
    if (!rt) return false;
    const Rect r = rt->screenRect();
    tapScreen(engine, {r.x + r.w / 2, r.y + r.h / 2});
    return true;
}

// A negative waitingSince_ means that no wait is running. First called at 10.0 seconds, it taps
// from 12.0 and then not again before 14.0. If no button can be tapped, the wait is not restarted
// and every later frame tries again.
void Autoplay::wayBack(Engine& engine, std::initializer_list<const char*> buttons) {
    // Time for whatever opened it to look around first.
    constexpr double kPatience = 2;
    const double now = engine.clock().nowPrecise();
    if (waitingSince_ < 0) waitingSince_ = now;
    if (now < waitingSince_ + kPatience) return;
    for (const char* name : buttons) {
        SceneObject* o = engine.find(name);
        auto* b = o ? o->getComponent<Button>() : nullptr;
        if (b && b->interactable && tapObject(engine, *o)) {
            waitingSince_ = now;
            return;
        }
    }
}

// After a tap at frame count 10, counts 10 and 11 are passed over and 12 looks again.
void Autoplay::beforeFrame(Engine& engine) {
    // One tap at a time, and a frame for the game to take it in.
    if (engine.input().hasQueued() || engine.frameCount() < lastTapFrame_ + 2) return;
    // A full-screen advert first, in any scene: its close button, once it shows.
    if (auto* ads = dynamic_cast<HouseAds*>(&engine.service<Advertising>().sdk());
        ads && ads->interstitialShowing()) {
        // There may be no close button yet; the return below then just waits for it.
        if (auto close = ads->closeButton(engine.screen()))
            tapScreen(engine, {close->x + close->w / 2, close->y + close->h / 2});
        return;
    }
    SceneObject* hand = engine.find("DiceHand");
    SceneObject* gcObj = engine.find("GameController");
    if (engine.find("MenuController")) {
        // The order is the priority: Single_Player is tapped only when none of the buttons before
        // it could be.
        wayBack(engine, {"Close_Panel_moreGames", "Button_cpu", "close_panel_settings",
                         "HidePanel_PlayerNames", "Hide_PlayerTypes_panel",
                         "close_panel_Multiplayer", "Single_Player"});
        return;
    }
    if (!hand || !gcObj) return;
    auto* dc = hand->getComponent<DiceController>();
    auto* gc = gcObj->getComponent<GameController>();
    if (!dc || !gc || dc->gameOver) return;

    if (gc->InstructionPanel && gc->InstructionPanel->activeInHierarchy()) {
        if (SceneObject* play = gc->InstructionPanel->findChild("Box/HideInstructions3D"))
            tapObject(engine, *play);
        return;
    }
    if (gc->ScoreBoardPanel && gc->ScoreBoardPanel->activeInHierarchy()) {
        if (SceneObject* cont = gc->ScoreBoardPanel->findChild("ButtonContinue");
            cont && cont->activeSelf())
            tapObject(engine, *cont);
        return;
    }
    const MatchConfig& cfg = dc->config();
    if (cfg.PanelActive) {
        wayBack(engine,
                {"Close_Panel_moreGames", "Confirm_No", "HideCredits", "HideSettingsPanel"});
        return;
    }
    // Nothing is in the way here, so the next stray panel gets its full time.
    waitingSince_ = -1;
    const int turn = dc->whosturn;
    // Turns count from 1 and the arrays from 0, so turn 3 reads p_types[2]; the range check must
    // come before the index. Only a human seat is played for.
    if (turn < 1 || turn > 4 || cfg.p_types[static_cast<size_t>(turn - 1)] != MenuPlayerType::Human)
        return;
    Camera* cam = dc->maincamera;
    if (!cam || !cam->isActiveAndEnabled()) cam = engine.mainCamera();
    if (!cam) return;

    if (!dc->isMoveIncomplete && dc->isReadyToRollDiceAgain) {
        // The middle of the board: no piece stands there until it is home.
        const Vec3 c = cam->worldToScreenPoint({scenes::kBoardX, scenes::kBoardY, scenes::kBoardZ});
        // One draw moves both coordinates, so the tap lands up to 6 pixels off along a diagonal.
        const float jitter = 6 * random_.value01();
        tapScreen(engine, {c.x + jitter, c.y - jitter});
        return;
    }
    // A throw is waiting for its move. The pieces that may be chosen are those whose hand cursor
    // is active, so the finger needs no rules of its own.
    if (dc->isMoveIncomplete && dc->ValidMovesChecked && !dc->isPeiceSelected) {
        std::vector<SceneObject*> marked;
        for (SceneObject* p : dc->clones[static_cast<size_t>(turn - 1)]) {
            if (!p) continue;
            SceneObject* cursor = p->findChild("hand cursor");
            if (cursor && cursor->activeSelf()) marked.push_back(p);
        }
        // Without a marked piece there is no index to draw; a later frame looks again.
        if (marked.empty()) return;
        SceneObject* pick =
            marked[static_cast<size_t>(random_.range(0, static_cast<int>(marked.size())))];
        // Aim at the middle of the piece's body, which takes the tap.
        const Vec3 s = cam->worldToScreenPoint(pick->transform().position() + Vec3(0, 0.8f, 0));
        tapScreen(engine, {s.x, s.y});
    }
}

}  // namespace ludo::app
