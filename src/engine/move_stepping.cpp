// The walk of the chosen piece, the end-of-move sequence and the camera mode.
#include <algorithm>

#include "board/board_geometry.hpp"
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "engine/turn_support.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"

namespace ludo {

namespace {

void playOnce(AudioSource* src, const ClipRef& clip) {
    if (src && clip) src->playOneShot(clip);
}

Camera* pieceCamera(const SceneObject* piece) {
    return piece ? piece->getComponentInChildren<Camera>() : nullptr;
}

// The walk's camera first, then what works with it on its object (its framing), which has
// nothing to do while the camera is off.
void switchPieceCamera(Camera& cam, bool on) {
    cam.setEnabled(on);
    for (const auto& c : cam.object().components())
        if (c.get() != &cam) c->setEnabled(on);
}

}  // namespace

void DiceController::Perform_move() {
    if (!(diceStopped && isMoveIncomplete && isPeiceSelected && ValidMovesChecked)) return;
    PlayerPiece* walker = PlayerScoreComponent;
    if (!walker || !playerGameObject) return;
    // Taken on every walking frame before the timer test, so that after the walk it holds the
    // cell the walker left with its final step (the own-pieces capture rule reads it).
    walker->StartingPositionOnBoard = walker->positionOnBoard;
    walker->StartingPlayerScore = walker->playerScore;
    const float now = engine().now();
    if (!(now > nextMoveTime)) return;

    const MatchConfig& cfg = config();
    const rules::PieceState stepped =
        rules::stepForward(whosturn, {walker->playerScore, walker->positionOnBoard});
    walker->playerScore = stepped.score;
    playOnce(audioSource(), moveSound);
    stepsCompleted += 1;
    nextMoveTime = now + cfg.gamespeed;  // read at every step: the slider acts during a walk
    walker->positionOnBoard = stepped.cell;
    if (cfg.isMultiCameraModeOn) {
        if (PanelPlayersName) PanelPlayersName->setActive(false);
        if (MCamera) MCamera->setEnabled(false);
        if (Camera* cam = pieceCamera(playerGameObject)) switchPieceCamera(*cam, true);
    }
    const size_t waypoint =
        static_cast<size_t>(std::clamp(walker->playerScore, 0, board::kGoalScore));
    engine().tweens().moveLocal(playerGameObject->transform(), walker->Position[waypoint], 0.3f);
    engine().log().write("Perform_move: Moved Piece = " + playerGameObject->name());
    turn::trace(*this, "step",
                {{"piece", playerGameObject->name()},
                 {"score", walker->playerScore},
                 {"cell", walker->positionOnBoard}});

    if (stepsCompleted == currentValue) {
        stepsCompleted = 0;
        if (SceneObject* die = engine().find(diceClone)) engine().destroy(*die);
        startSequence(waitAndTurnOffPlayrerCam());
        isMoveIncomplete = false;
    }
}

Sequence DiceController::waitAndTurnOffPlayrerCam() {
    // Runs up to the wait inside the last step's call, while the walk flags still stand: the
    // goal is celebrated while the piece is still gliding in.
    engine().log().write("Entered waitAndTurnOffPlayrerCam");
    ReachedGoal57();
    co_await waitSeconds(0.8f);

    // The overview comes back also when the mode was switched off during the walk: the walk
    // turned the piece's camera on, and nothing else would turn it off again.
    Camera* cam = pieceCamera(playerGameObject);
    if (config().isMultiCameraModeOn || (cam && cam->enabled())) {
        if (PanelPlayersName) PanelPlayersName->setActive(true);
        if (MCamera) MCamera->setEnabled(true);
        if (cam) switchPieceCamera(*cam, false);
    }
    // Both checks always run; each appends what it beats.
    const bool opponentsBeaten = CheckifOpponentPiecesBeaten_V2();
    const bool ownBeaten = CheckIfOwnPiecesBeaten_V2();
    if (!opponentsBeaten && !ownBeaten) {
        turn::closeMove(*this);
        co_return;
    }
    playOnce(audioSource(), playerbeatenSound);
    isSomePiecesBeaten = true;
    nlohmann::json names = nlohmann::json::array();
    for (SceneObject* piece : BeatenPieces) {
        engine().tweens().scale(piece->transform(), Vec3(6, 6, 6), 0.01f);
        if (auto* pp = piece->getComponent<PlayerPiece>()) pp->positionOnBoard = 0;
        names.push_back(piece->name());
    }
    turn::trace(*this, "beaten", {{"pieces", names}});
}

void DiceController::SelectCameraView(bool multicameraMode) {
    playOnce(audioSource(), pop1);
    MatchConfig& cfg = config();
    if (multicameraMode) {
        cfg.isMultiCameraModeOn = true;
        if (img_check1_single) img_check1_single->setActive(false);
        if (img_check2_multi) img_check2_multi->setActive(true);
    } else {
        cfg.isMultiCameraModeOn = false;
        if (img_check1_single) img_check1_single->setActive(true);
        if (img_check2_multi) img_check2_multi->setActive(false);
        if (MCamera) MCamera->setEnabled(true);
    }
}

}  // namespace ludo
