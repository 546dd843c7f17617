/*
 * Prepares the board when the component is created: copies the home slots out of the match
 * configuration, marks colours without a player as out of the game, and instantiates four named
 * pieces for each remaining colour.
 */
#include "board/piece.hpp"
#include "board/player_piece.hpp"
#include "engine/dice_controller.hpp"
#include "platform/engine.hpp"

namespace ludo {

void DiceController::onCreate() {
    MatchConfig& cfg = config();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            SpawnerPL[static_cast<size_t>(r)][static_cast<size_t>(c)] = cfg.homeSlot(r + 1, c);
    SpawnerPosAblue = SpawnerPL[0];
    SpawnerPosCred = SpawnerPL[1];
    SpawnerPosDyellow = SpawnerPL[2];
    SpawnerPosBgreen = SpawnerPL[3];

    cfg.PlayersCount = 0;
    for (size_t i = 0; i < 4; ++i) {
        engine().log().write(playerTypeName(cfg.p_types[i]));
        if (cfg.p_types[i] == MenuPlayerType::None) {
            isPlayerOutofGame[i] = true;
            continue;
        }
        ++cfg.PlayersCount;
        for (size_t j = 0; j < 4; ++j) {
            if (!PrefabPlayer[i]) continue;
            SceneObject& piece =
                engine().instantiate(*PrefabPlayer[i], SpawnerPL[i][j], identityQuat());
            // Names count turns and pieces from 1, the arrays from 0: clones[2][0] is turn 3,
            // piece 1. Later lookups go by this name.
            piece.setName(board::pieceName(static_cast<int>(i + 1), static_cast<int>(j + 1)));
            clones[i][j] = &piece;
        }
    }
}

}  // namespace ludo
