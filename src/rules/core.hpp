#pragma once
// The rules of the game as plain data and functions over it: no scene objects, no labels, no
// names, no engine. The turn engine takes a GameState of the game in play, asks these functions
// what the rules say, and shows the answer. A rule variant is changed (and tested) here.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "board/piece.hpp"
#include "rules/move_rules.hpp"

namespace ludo {
class Random;
}

namespace ludo::rules {

using board::Piece;

// A piece's progress along its own path (0 in the yard .. 57 in the goal) and the number of the
// cell it stands on (0 in the yard).
struct PieceState {
    int score = 0;
    int cell = 0;
    friend constexpr bool operator==(const PieceState&, const PieceState&) = default;
};

// A participant who brought its fourth piece home, with its place and the round it was in.
struct Finisher {
    int colour = 0;
    int rank = 0;
    int round = 0;
    friend constexpr bool operator==(const Finisher&, const Finisher&) = default;
};

// Colours are turn numbers 1..4 (blue, red, yellow, green); arrays are indexed by colour - 1
// and piece index - 1.
struct GameState {
    std::array<bool, 4> takesPart{};
    // A piece that is not on the table (its colour takes no part) is empty.
    std::array<std::array<std::optional<PieceState>, 4>, 4> pieces{};
    int whosturn = 1;
    int round = 1;
    // Out of the game: absent from the start, or finished.
    std::array<bool, 4> out{};
    std::vector<Finisher> finishers;
    // The colours the turn order runs over (always the four of the board in play).
    int numPlayers = 4;

    const std::optional<PieceState>& at(Piece p) const {
        return pieces[static_cast<size_t>(p.colour - 1)][static_cast<size_t>(p.index - 1)];
    }
    std::optional<PieceState>& at(Piece p) {
        return pieces[static_cast<size_t>(p.colour - 1)][static_cast<size_t>(p.index - 1)];
    }
    int participants() const;
};

// The marking: indices (0..3) of the pieces of `colour` that may move with `value`, in order.
std::vector<int> movablePieces(const GameState& s, int colour, int value);

// The check for a throw without a move: how many of the colour's pieces can move (see
// isMovableForNoMoveCheck); a piece not on the table counts as one that cannot.
int piecesAbleToMove(const GameState& s, int colour, int value, bool isEnteringPlay);

// Whether `p`, standing as `state`, may be chosen for the throw: a piece of the colour whose
// turn it is that may move with the value.
bool maySelect(int whosturn, Piece p, PieceState state, int value);

// The walk a chosen piece makes: a six brings a yard piece onto its start cell in one step, and
// that entry earns another throw.
struct Walk {
    int steps = 0;
    bool entering = false;
    friend constexpr bool operator==(const Walk&, const Walk&) = default;
};
Walk walkFor(int score, int value);

// One step forward along the colour's path: the score grows by one and the cell follows it (a
// score the board has no cell for leaves the cell as it was).
PieceState stepForward(int colour, PieceState p);
// One step back towards the yard of a beaten piece; the cell is left to the caller (a beaten
// piece is off the board at once).
PieceState stepHome(PieceState p);

// Pieces of `colour` on `cell`.
int countAt(const GameState& s, int colour, int cell);

// What a capture check found: the count of the walker's colour on the cell it looked at, then,
// for each other colour taking part, in turn order, its count there and the pieces beaten by it.
struct CaptureCheck {
    struct Colour {
        int colour = 0;
        int count = 0;
        std::vector<Piece> beaten;
    };
    int mine = 0;
    std::vector<Colour> others;
    bool anyBeaten() const;
    std::vector<Piece> beaten() const;  // all of them, in the order found
};

// Captures on the landing cell of a walker of `colour`: its colour's pieces there (the walker
// included) beat another colour's beatable pieces there that are as many or fewer.
CaptureCheck opponentsBeaten(const GameState& s, int colour, int landingCell);
// The own-pieces rule: the walker's companions left on the cell of its final step are beaten
// by each other colour that matches them in number there (once per such colour).
CaptureCheck ownPiecesBeaten(const GameState& s, int colour, int leftCell);

// Pieces of `colour` in the goal; four bring the colour's finish.
int piecesInGoal(const GameState& s, int colour);
bool finishes(const GameState& s, int colour);
// The game is over when one participant is left.
bool isGameOver(int participants, int finishedCount);
bool isGameOver(const GameState& s);

// A throw earns another one with a six, or when it brought a piece out, unless its thrower has
// just finished.
bool earnsBonusThrow(int value, bool isEnteringPlay, bool throwerOut);

// The next colour after `from` (1..4) that is still in the game, trying at most
// numPlayers - 1 candidates in turn order. `rounds` grows by one each time the scan wraps from
// the last colour to the first, whether or not a participant is found. nullopt when none of
// the candidates is in the game: the turn then stays where it is.
std::optional<int32_t> nextParticipant(int32_t from, const std::array<bool, 4>& isPlayerOutofGame,
                                       int32_t numPlayers, int32_t& rounds);

// The computer's choice among the marked pieces (indices 0..3 of `colour`, in marking order)
// with `value`: one draw from the engine's generator picks one of them, made even when the six
// rule below overrides it, so that the draws do not depend on the board; with a six a yard
// piece comes out, of several the last in order. No option: no draw, piece 0.
struct CpuChoice {
    int randomIndex = -1;            // the draw; -1 when none was made
    int piece = 0;                   // 1..4, 0 with no option
    std::vector<int> yardOverrides;  // the marked yard pieces that overrode the draw, in order
};
CpuChoice chooseCpuPiece(const GameState& s, int colour, const std::vector<int>& marked, int value,
                         Random& random);

}  // namespace ludo::rules
