#pragma once
// The match configuration: the state that outlives scene loads. One per engine
// (engine.service<MatchConfig>()), made with its defaults on first use and never reset, so
// that a restarted game or a return to the menu sees every value last written.
#include <array>
#include <cstdint>
#include <string>

#include "board/board_geometry.hpp"
#include "platform/math.hpp"

namespace ludo {

struct MenuPlayerType {
    enum Value : int32_t { Human = 1, CPU = 2, None = 3 };
};
using PlayerTypeValue = MenuPlayerType::Value;

// The store platform: 0 until the menu scene copies its own value in.
enum class StorePlatform : int32_t { Unset = 0, Android = 1, Amazon = 2, IOS = 3 };

const char* playerTypeName(PlayerTypeValue t);

struct MatchConfig {
    std::string P1Name = "Player 1", P2Name = "Player 2", P3Name = "Player 3", P4Name = "Player 4";
    std::array<std::string, 4> pnames{"Player 1", "Player 2", "Player 3", "Player 4"};
    int32_t GamePlayOption = 2;
    int32_t NumPlayers = 2;
    int32_t PlayersCount = 2;
    float Sound_vol = 0.4f;
    bool isSoundMuted = false;
    bool isMultiCameraModeOn = true;
    bool PanelActive = false;
    float gamespeed = 0.25f;
    int32_t gameSpeed_int = 4;
    std::array<PlayerTypeValue, 4> p_types{MenuPlayerType::Human, MenuPlayerType::None,
                                           MenuPlayerType::CPU, MenuPlayerType::None};
    StorePlatform platform = StorePlatform::Unset;
    float AdTime = 0;
    int32_t AdCount = 0;
    float AdInterval = 0;
    bool isMainSceneVisited = false;
    bool Adloaded = false;

    // Home slots, from the board's; the letters do not follow the turn order (A blue, B green,
    // C red, D yellow).
    Vec3 SpawnerPosAblue0 = board::kHomeSlots[0][0];
    Vec3 SpawnerPosAblue1 = board::kHomeSlots[0][1];
    Vec3 SpawnerPosAblue2 = board::kHomeSlots[0][2];
    Vec3 SpawnerPosAblue3 = board::kHomeSlots[0][3];
    Vec3 SpawnerPosCred0 = board::kHomeSlots[1][0];
    Vec3 SpawnerPosCred1 = board::kHomeSlots[1][1];
    Vec3 SpawnerPosCred2 = board::kHomeSlots[1][2];
    Vec3 SpawnerPosCred3 = board::kHomeSlots[1][3];
    Vec3 SpawnerPosDyellow0 = board::kHomeSlots[2][0];
    Vec3 SpawnerPosDyellow1 = board::kHomeSlots[2][1];
    Vec3 SpawnerPosDyellow2 = board::kHomeSlots[2][2];
    Vec3 SpawnerPosDyellow3 = board::kHomeSlots[2][3];
    Vec3 SpawnerPosBgreen0 = board::kHomeSlots[3][0];
    Vec3 SpawnerPosBgreen1 = board::kHomeSlots[3][1];
    Vec3 SpawnerPosBgreen2 = board::kHomeSlots[3][2];
    Vec3 SpawnerPosBgreen3 = board::kHomeSlots[3][3];

    // The home slot of piece k (0 to 3) of turn number t (1 to 4).
    Vec3 homeSlot(int turn, int k) const;
};

}  // namespace ludo
