#pragma once
// Who throws next: the scan over the turn order that both ways of passing the turn share.
#include <array>
#include <cstdint>
#include <optional>

namespace ludo {

// The next colour after `from` (1..4) that is still in the game, trying at most
// numPlayers - 1 candidates in turn order. `rounds` grows by one each time the scan wraps from
// the last colour to the first, whether or not a participant is found. nullopt when none of
// the candidates is in the game: the turn then stays where it is.
std::optional<int32_t> nextParticipant(int32_t from, const std::array<bool, 4>& isPlayerOutofGame,
                                       int32_t numPlayers, int32_t& rounds);

}  // namespace ludo
