#pragma once
#include "platform/component.hpp"

namespace ludo {

// On the root of every piece: a tap on the piece offers it to the turn engine as the piece to
// move, by the piece object's name. Whether it may move is the turn engine's decision.
class SelectPiece : public ComponentOf<SelectPiece> {
  public:
    void onClicked() override;
};

}  // namespace ludo
