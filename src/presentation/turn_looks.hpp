#pragma once
// What the turn engine's state looks like, beyond its own labels: whose turn it is, whose die
// lies in the tray and a throw that had no move. These components only read the turn engine;
// nothing the rules decide or time waits for them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace ludo {

class Camera;
class DiceController;
class PlayerPiece;
class Image;
class Label;
class MeshRenderer;
class SceneObject;

// The participant whose turn it is stands out: their name tag lit at full colour with a bright
// rim, a little larger, the others dimmed; their yard framed by a glowing border on the board.
// The die's picture is framed in the colour of whoever threw it, and a throw with no piece to
// move says "No move" beside it, in that colour, for a moment. The looks change only when the
// state does, so a game waiting for a tap draws nothing.
class TurnSpotlight : public ComponentOf<TurnSpotlight> {
  public:
    DiceController* turnEngine = nullptr;
    // The name tags by turn number - 1: each an image, its rim, holding the coloured plate and
    // the name; a colour that takes no part has its plate switched off.
    std::array<SceneObject*, 4> tags{};
    std::array<Image*, 4> plates{};
    std::array<SceneObject*, 4> yardFrames{};  // a border round each yard: its sides' images
    std::array<Color, 4> colours{};            // the participants' colours
    Image* dieFrame = nullptr;                 // behind the die's picture
    SceneObject* noMove = nullptr;             // the sign, with its text below it
    Label* noMoveText = nullptr;
    float noMoveSeconds = 1.6f;

    void onFrame() override;

    // Who is lit now (0 for nobody, after the game), and whether "No move" shows, for tests.
    int litTurn() const { return lit_; }
    bool signShown() const;

  private:
    void update();
    void light(int turn);
    void showSign(bool on);
    int lit_ = -1;
    int framedTurn_ = -1;
    float throwAt_ = -1;  // the throw being followed (its start time)
    bool chose_ = false;  // a piece was chosen for it
    bool told_ = false;   // its "No move" was shown
    float noMoveUntil_ = -1;
    float stoppedThrowAt_ = -1;  // the throw whose die was last found at rest
    int faceThrower_ = 0;        // and who threw it: the face the picture shows
    float noMoveThrowAt_ = -1;
};

// As std::lround of a float, with no call into the library (StackBadges rounds four numbers
// a frame): the sum is exact in double for any float of a screen's size, and the cut towards
// zero of x + 0.5 (x - 0.5 below zero) rounds halves away from zero as lround does.
int64_t roundHalfAway(float v);

// Pieces of one colour that share a cell are drawn small and close together; a badge by the
// stack says how many there are, readable from the overview. Shown while the overview shows
// the board from where it plays; placed again only when a piece changes cell or the camera's
// part of the screen changes.
class StackBadges : public ComponentOf<StackBadges> {
  public:
    DiceController* turnEngine = nullptr;
    Camera* camera = nullptr;  // the overview
    SceneObject* cameraObject = nullptr;
    Vec3 playPosition{103, 172.65f, 209};  // where the overview stands during play
    std::vector<SceneObject*> badges;      // each an image holding a rim and a label
    std::array<Color, 4> colours{};
    Vec2 offset{34, 34};  // canvas units from the stack's middle

    void onFrame() override;
    // The badges shown, as (number shown, colour), for tests.
    std::vector<std::pair<std::string, int>> shown() const;

  private:
    uint64_t key_ = 0;
    std::vector<const PlayerPiece*> pieces_;  // every piece, found on the first frame
};

// Whether the marker of a piece standing at `at` (scene x and z) points at it from below on the
// screen, rather than from above: where from above its `reach` would leave the board past
// `top` (the board's edge at the top of the screen); or where it would lie over another piece
// of `others` standing above within its reach, less than `halfWidth` across from its axis,
// unless one stands so below as well or from below it would leave the board past `bottom`.
bool markerFromBelow(Vec2 at, std::span<const Vec2> others, float reach, float halfWidth, float top,
                     float bottom);

// The marker over a movable piece points at it from above on the screen (from the board's far
// side), or from below where markerFromBelow says: on the rows along the board's top edge, and
// where from above it would cover another piece, such as the upper row of a full yard. Each
// marker's look (its child "Look") is turned to the piece's other side; the marker itself,
// which the turn engine shows and bobs, stays as it is.
class MarkerSides : public ComponentOf<MarkerSides> {
  public:
    DiceController* turnEngine = nullptr;
    float reach = 3.0f;      // scene units from the piece's middle to the far end of its marker
    float halfWidth = 0.5f;  // half a standing piece's width, scene units
    void onFrame() override;

  private:
    struct Marker {
        SceneObject* piece = nullptr;
        SceneObject* cursor = nullptr;
        SceneObject* look = nullptr;
        int side = 0;  // 0 unknown, 1 above, 2 below
    };
    std::vector<Marker> markers_;  // found on the first frame
    std::vector<Vec2> others_;     // the other pieces' places, kept for its storage
    bool found_ = false;
};

// Fireworks a player notices: while the goal's fountain plays (the turn engine starts and stops
// it), bursts of sparks open above the board one after another, each in one bright colour.
// Their places come from a generator of their own: the game's draws stay the game's.
class FireworkShow : public ComponentOf<FireworkShow> {
  public:
    SceneObject* fountain = nullptr;  // the turn engine's fireworks
    Vec3 centre{0, 0, 0};             // above the board's middle
    float spread = 6;                 // how far from the middle a burst may open
    float every = 0.3f;               // seconds between bursts
    std::vector<Color> colours;

    void onFrame() override;

  private:
    float next_ = 0;
    uint32_t seed_ = 0x9e3779b9u;
    float draw();  // 0 to 1
};

// A capture that nobody can miss, on the rules' own timing: the moment pieces are beaten, a ring
// bursts from the cell and the beaten pieces flash; on their way home each homeward step is a
// hop along an arc, leaving a trail of fading dots in their colour, and the final glide onto the
// home slot a higher one; a falling whistle goes with them. The rules move the pieces; this only
// draws them somewhere along the step that the rules just made, ending where the rules put them.
class CaptureLook : public ComponentOf<CaptureLook> {
  public:
    DiceController* turnEngine = nullptr;
    float hop = 0.9f;           // height of a step's arc, scene units (the glide home: twice)
    float trailSeconds = 0.5f;  // how long a dot of the trail takes to fade
    float flashHz = 7;          // how fast a beaten piece flashes on its way home

    void onFrame() override;
    // Beaten pieces on their way home now, for tests.
    int walking() const { return static_cast<int>(walkers_.size()); }

  private:
    struct Walker {
        SceneObject* piece = nullptr;
        int score = 0;        // the progress last seen
        Vec3 from{0}, to{0};  // the step under way
        float stepAt = 0;
        float seconds = 0.05f;
        Color colour{1, 1, 1, 1};
    };
    void burst(Vec3 at);
    void dot(Vec3 at, Color c);
    std::vector<Walker> walkers_;
    bool wasBeaten_ = false;
};

}  // namespace ludo
