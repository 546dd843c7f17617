/*
 * Passes a tap on a piece to the DiceController on "DiceHand", looked up afresh each time; without
 * one the tap is only logged.
 */
#include "rules/select_piece.hpp"

#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"

namespace ludo {

void SelectPiece::onClicked() {
    const std::string& name = object().name();
    engine().log().write(name + "love you sweetheart !!");
    SceneObject* hand = engine().find("DiceHand");
    if (DiceController* dc = hand ? hand->getComponent<DiceController>() : nullptr)
        dc->SelectPieceToMove(name);
}

}  // namespace ludo
