// The die among the pieces and on the board: what it falls through and what stops it, and the
// pieces' bodies while it rolls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "board/board_geometry.hpp"
#include "board/player_piece.hpp"
#include "content/models.hpp"
#include "content/sounds.hpp"
#include "engine/dice_controller.hpp"
#include "engine/die_components.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "scenes/die_template.hpp"
#include "support/die_game.hpp"

namespace ludo::testing {
namespace {

using json = nlohmann::json;
constexpr PlayerTypeValue H = MenuPlayerType::Human;
constexpr PlayerTypeValue C = MenuPlayerType::CPU;
constexpr PlayerTypeValue N = MenuPlayerType::None;

// Pieces and board ------------------------------------------------------------------------------

// Drops the die, still and upright, from above `where` and reports whether its centre ever
// passed through the box of `column` and how low it got.
struct Drop {
    bool passedThrough = false;
    float lowest = 1e9f;
};
Drop dropOnto(Engine& e, SceneObject& d, Collider& column, int frames) {
    const Vec3 at = column.transform().transformPoint(column.center());
    d.transform().setPosition(at + Vec3(0, 3, 0));
    d.transform().setRotation(identityQuat());
    Rigidbody& body = *d.getComponent<Rigidbody>();
    body.setVelocity(Vec3(0));
    body.setAngularVelocity(Vec3(0));
    const Vec3 half = column.size() * column.transform().lossyScale() / 2.0f;
    Drop out;
    for (int i = 0; i < frames; ++i) {
        e.step();
        const Vec3 p = d.transform().position() - at;
        out.lowest = std::min(out.lowest, d.transform().position().y);
        if (std::abs(p.x) < half.x && std::abs(p.y) < half.y && std::abs(p.z) < half.z)
            out.passedThrough = true;
    }
    return out;
}

TEST_F(DieGame, TheDieFallsThroughAPieceButNotThroughTheBoard) {
    start({H, C, N, N});
    tap(kBoardMiddle);
    engine->step();
    SceneObject* d = die();
    ASSERT_NE(d, nullptr);
    frames(40);  // past the spin

    Collider& pieceCube = *engine->find("Player11")->findChild("Cube")->getComponent<Collider>();
    const Drop onPiece = dropOnto(*engine, *d, pieceCube, 60);
    EXPECT_TRUE(onPiece.passedThrough);
    EXPECT_GT(onPiece.lowest, content::kBoardSurfaceY + scenes::kDieEdge * 0.45f);

    // The same column without the ignored pair stops it: the test above can tell.
    SceneObject& post = engine->createObject("Cube");
    post.transform().setPosition(engine->find("Player12")->transform().position());
    auto& postCollider = post.addComponent<BoxCollider>();
    postCollider.setSize(pieceCube.size() * pieceCube.transform().lossyScale());
    postCollider.setCenter(pieceCube.center() * pieceCube.transform().lossyScale());
    const Drop onPost = dropOnto(*engine, *d, postCollider, 60);
    EXPECT_FALSE(onPost.passedThrough);
}

TEST_F(DieGame, PiecesGetKinematicBodiesAndLoseThemAgain) {
    start({H, C, N, N});
    dc->AddRigidBodies();
    frames(30);
    int bodies = 0;
    for (const auto& row : dc->clones)
        for (SceneObject* piece : row) {
            if (!piece) continue;
            Rigidbody* body = piece->getComponent<Rigidbody>();
            ASSERT_NE(body, nullptr);
            EXPECT_TRUE(body->isKinematic);
            EXPECT_TRUE(body->isActiveAndEnabled());
            EXPECT_FLOAT_EQ(piece->transform().position().y, board::kBoardY);
            ++bodies;
        }
    EXPECT_EQ(bodies, 8);
    dc->DestroyPiecesRigidBodies();
    engine->step();
    for (const auto& row : dc->clones)
        for (SceneObject* piece : row)
            if (piece) {
                EXPECT_FALSE(piece->getComponent<Rigidbody>()->isActiveAndEnabled());
            }
}

}  // namespace
}  // namespace ludo::testing
