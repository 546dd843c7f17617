// The layout of pieces that share a cell, redone for the whole board at each closing of a move.
#include <algorithm>
#include <vector>

#include "board/board_geometry.hpp"
#include "board/piece.hpp"
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"

namespace ludo {

void DiceController::AdjustPieces() {
    const MatchConfig& cfg = config();
    Tweens& tweens = engine().tweens();
    // Every piece of the game in list order (colours in turn order, then piece numbers), so
    // that a cell's pieces come out in the order the spread patterns are given in.
    struct Entry {
        SceneObject* object;
        PlayerPiece* piece;
    };
    std::vector<Entry> all;
    for (int p = 1; p <= cfg.NumPlayers && p <= 4; ++p) {
        if (cfg.p_types[static_cast<size_t>(p - 1)] == MenuPlayerType::None) continue;
        for (int k = 1; k <= 4; ++k) {
            SceneObject* o = engine().find(board::pieceName(p, k));
            if (PlayerPiece* pp = o ? o->getComponent<PlayerPiece>() : nullptr)
                all.push_back({o, pp});
        }
    }
    std::vector<Entry> cell;
    // Cell 0 is the yard, where beaten pieces may still be gliding home: never touched.
    for (int c = 1; c <= board::kCellBetweenEndAndStart; ++c) {
        cell.clear();
        for (const Entry& e : all)
            if (e.piece->positionOnBoard == c) cell.push_back(e);
        if (cell.empty()) continue;
        const PlayerPiece& first = *cell.front().piece;
        const Vec3 ref =
            first
                .Position[static_cast<size_t>(std::clamp(first.playerScore, 0, board::kGoalScore))];
        if (cell.size() == 1) {
            cell.front().object->transform().setPosition(ref);
            tweens.scale(cell.front().object->transform(), Vec3(board::kPieceScale), 0.01f);
            continue;
        }
        for (const Entry& e : cell)
            tweens.scale(e.object->transform(), Vec3(board::kStackedPieceScale), 0.01f);
        // More than six keep their places, only shrunk.
        const auto offsets = board::spreadOffsets(static_cast<int>(cell.size()));
        for (size_t i = 0; i < offsets.size() && i < cell.size(); ++i)
            cell[i].object->transform().setPosition(
                {ref.x + offsets[i].x, board::kStackedY, ref.z + offsets[i].y});
    }
}

}  // namespace ludo
