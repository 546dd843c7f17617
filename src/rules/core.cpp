/*
 * Answers rule questions about a GameState without changing it: which pieces may move, how far a
 * walk goes, what a capture takes and whose turn follows. A throw fits together as movablePieces,
 * a choice among them, walkFor, then stepForward once per step. The stepping functions return a
 * new PieceState, which the caller has to store before asking for captures, since those count
 * pieces by the cells in the state they are given. Nothing is remembered between calls; the only
 * outside effects are the rounds counter of nextParticipant and the draw chooseCpuPiece takes from
 * its generator.
 */
#include "rules/core.hpp"

#include "board/board_geometry.hpp"
#include "platform/services.hpp"

namespace ludo::rules {

namespace {

// Guards GameState::at, which subtracts one from the colour and indexes without a check of its
// own.
bool valid(int colour) {
    return colour >= 1 && colour <= 4;
}

}  // namespace

int GameState::participants() const {
    int n = 0;
    for (bool b : takesPart) n += b ? 1 : 0;
    return n;
}

// The results are 0-based while Piece counts from 1, hence the i + 1 in the lookup; chooseCpuPiece
// expects this same 0-based form.
std::vector<int> movablePieces(const GameState& s, int colour, int value) {
    std::vector<int> out;
    if (!valid(colour)) return out;
    for (int i = 0; i < 4; ++i)
        if (const auto& p = s.at({colour, i + 1}); p && isMovable(p->score, value))
            out.push_back(i);
    return out;
}

int piecesAbleToMove(const GameState& s, int colour, int value, bool isEnteringPlay) {
    int n = 0;
    if (!valid(colour)) return n;
    for (int k = 1; k <= 4; ++k)
        if (const auto& p = s.at({colour, k});
            p && isMovableForNoMoveCheck(p->score, value, isEnteringPlay))
            ++n;
    return n;
}

bool maySelect(int whosturn, Piece p, PieceState state, int value) {
    return isMovable(state.score, value) && p.colour == whosturn;
}

// From the yard a six gives one step, not six; from score 10 the same six gives six steps and is
// no entry.
Walk walkFor(int score, int value) {
    if (score == 0 && value == kEntryValue) return {1, true};
    return {value, false};
}

PieceState stepForward(int colour, PieceState p) {
    p.score += 1;
    if (auto cell = board::BoardPositionForScore(colour, p.score)) p.cell = *cell;
    return p;
}

// A score of 0 stays 0, so stepping a piece once per entry in a beaten list is harmless when it
// appears there twice.
PieceState stepHome(PieceState p) {
    if (p.score > 0) p.score -= 1;
    return p;
}

int countAt(const GameState& s, int colour, int cell) {
    int n = 0;
    if (!valid(colour)) return n;
    for (int k = 1; k <= 4; ++k)
        if (const auto& p = s.at({colour, k}); p && p->cell == cell) ++n;
    return n;
}

bool CaptureCheck::anyBeaten() const {
    for (const Colour& c : others)
        if (!c.beaten.empty()) return true;
    return false;
}

std::vector<Piece> CaptureCheck::beaten() const {
    std::vector<Piece> all;
    for (const Colour& c : others) all.insert(all.end(), c.beaten.begin(), c.beaten.end());
    return all;
}

namespace {

// Beatable pieces of `owner` on `cell`, in index order.
std::vector<Piece> beatableAt(const GameState& s, int owner, int cell) {
    std::vector<Piece> out;
    for (int k = 1; k <= 4; ++k)
        if (const auto& p = s.at({owner, k}); p && p->cell == cell && isBeatable(p->score, p->cell))
            out.push_back({owner, k});
    return out;
}

// Shared by both capture rules: beats compares the other colour's count with the walker's
// colour's, and ownPieces picks which side loses its pieces. Colours that beat or lose nothing are
// still recorded with their count. The colour must be 1..4, as beatableAt looks it up unchecked.
template <class Beats>
CaptureCheck check(const GameState& s, int colour, int cell, bool ownPieces, Beats beats) {
    CaptureCheck c;
    c.mine = countAt(s, colour, cell);
    for (int p = 1; p <= s.numPlayers && p <= 4; ++p) {
        if (p == colour || !s.takesPart[static_cast<size_t>(p - 1)]) continue;
        CaptureCheck::Colour other{p, countAt(s, p, cell), {}};
        if (beats(other.count, c.mine)) other.beaten = beatableAt(s, ownPieces ? colour : p, cell);
        c.others.push_back(std::move(other));
    }
    return c;
}

}  // namespace

CaptureCheck opponentsBeaten(const GameState& s, int colour, int landingCell) {
    return check(s, colour, landingCell, false,
                 [](int theirs, int mine) { return theirs <= mine; });
}

// With one piece left and two other colours holding one piece each there, both entries in others
// list that piece, so beaten() returns it twice.
CaptureCheck ownPiecesBeaten(const GameState& s, int colour, int leftCell) {
    return check(s, colour, leftCell, true, [](int theirs, int left) { return theirs >= left; });
}

int piecesInGoal(const GameState& s, int colour) {
    int n = 0;
    if (!valid(colour)) return n;
    for (int k = 1; k <= 4; ++k)
        if (const auto& p = s.at({colour, k}); p && p->score == board::kGoalScore) ++n;
    return n;
}

bool finishes(const GameState& s, int colour) {
    return piecesInGoal(s, colour) == 4;
}

// Four participants are done after three finishers, two after one. The test is an exact match, so
// it has to be asked as each finisher is added.
bool isGameOver(int participants, int finishedCount) {
    return participants == finishedCount + 1;
}

bool isGameOver(const GameState& s) {
    return isGameOver(s.participants(), static_cast<int>(s.finishers.size()));
}

bool earnsBonusThrow(int value, bool isEnteringPlay, bool throwerOut) {
    return (value == kEntryValue || isEnteringPlay) && !throwerOut;
}

// From 4 of 4 the scan wraps to 1 and rounds grows by one. From 3 with nobody else left it tries
// 4, 1 and 2, adds one to rounds and returns nullopt; it never offers from itself.
std::optional<int32_t> nextParticipant(int32_t from, const std::array<bool, 4>& isPlayerOutofGame,
                                       int32_t numPlayers, int32_t& rounds) {
    int32_t c = from;
    for (int32_t tries = 0; tries < numPlayers - 1; ++tries) {
        if (c >= numPlayers) {
            ++rounds;
            c = 1;
        } else {
            ++c;
        }
        if (c >= 1 && c <= 4 && !isPlayerOutofGame[static_cast<size_t>(c - 1)]) return c;
    }
    return std::nullopt;
}

CpuChoice chooseCpuPiece(const GameState& s, int colour, const std::vector<int>& marked, int value,
                         Random& random) {
    CpuChoice choice;
    const int count = static_cast<int>(marked.size());
    if (count == 0 || !valid(colour)) return choice;
    // Both ends are included, so count - 1 is the last valid index; the empty case has already
    // returned.
    choice.randomIndex = random.rangeInclusive(0, count - 1);
    choice.piece = marked[static_cast<size_t>(choice.randomIndex)] + 1;
    for (int e : marked) {
        const auto& p = s.at({colour, e + 1});
        // The loop runs on after a match, so the last yard piece wins: marked {0, 2}, both in the
        // yard, with a six gives piece 3 and yardOverrides {0, 2}, whatever was drawn.
        if (p && p->score == 0 && value == kEntryValue) {
            choice.piece = e + 1;
            choice.yardOverrides.push_back(e);
        }
    }
    return choice;
}

}  // namespace ludo::rules
