/*
 * Names the player types for the log and looks up home slots by turn and piece number.
 */
#include "match/match_config.hpp"

namespace ludo {

const char* playerTypeName(PlayerTypeValue t) {
    switch (t) {
        case MenuPlayerType::Human:
            return "Human";
        case MenuPlayerType::CPU:
            return "CPU";
        case MenuPlayerType::None:
            return "None";
    }
    return "";
}

Vec3 MatchConfig::homeSlot(int turn, int k) const {
    const Vec3* rows[4][4] = {
        {&SpawnerPosAblue0, &SpawnerPosAblue1, &SpawnerPosAblue2, &SpawnerPosAblue3},
        {&SpawnerPosCred0, &SpawnerPosCred1, &SpawnerPosCred2, &SpawnerPosCred3},
        {&SpawnerPosDyellow0, &SpawnerPosDyellow1, &SpawnerPosDyellow2, &SpawnerPosDyellow3},
        {&SpawnerPosBgreen0, &SpawnerPosBgreen1, &SpawnerPosBgreen2, &SpawnerPosBgreen3},
    };
    // Turns count from 1 but pieces from 0: homeSlot(2, 0) is SpawnerPosCred0. Out-of-range
    // numbers give the origin instead of reading past the table.
    if (turn < 1 || turn > 4 || k < 0 || k > 3) return {0, 0, 0};
    return *rows[turn - 1][k];
}

}  // namespace ludo
