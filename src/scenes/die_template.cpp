#include "scenes/die_template.hpp"

#include <string>

#include "content/models.hpp"
#include "content/sounds.hpp"
#include "engine/die_components.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"

namespace ludo::scenes {

namespace {

// Sensor box in the die's own units (edge 1): a small square on the middle of the face and thin
// across it, centred on the face so that half its thickness stands out. Only a face that lies
// flat on the board makes it enter; a die rocking over an edge or a corner does not, so the last
// sensor to enter is the face that ends down.
constexpr float kSensorSide = 0.2f;
constexpr float kSensorThickness = 0.03f;

}  // namespace

SceneObject& makeDieTemplate(Engine& e) {
    SceneObject& die = e.createTemplate("Dice");
    die.transform().setLocalScale(Vec3(kDieEdge));

    auto& body = die.addComponent<Rigidbody>();
    body.mass = 1;
    die.addComponent<BoxCollider>();  // the unit box, scaled with the object

    auto& look = die.addComponent<MeshRenderer>();
    look.mesh = content::dieMesh();
    look.texture = content::dieTexture();

    die.addComponent<AudioSource>();
    die.addComponent<CubeRotate>();
    die.addComponent<CubeHitSound>().hitSound = content::dieHit();
    die.addComponent<DieValue>();

    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        const int value = content::dieSensorValueForLocalNormal(n);
        SceneObject& side = e.createObject("Side" + std::to_string(value), &die);
        side.transform().setLocalPosition(n * 0.5f);
        auto& sensor = side.addComponent<BoxCollider>();
        sensor.setTrigger(true);
        const Vec3 across = glm::abs(n);
        sensor.setSize(kSensorSide * (Vec3(1) - across) + kSensorThickness * across);
        side.addComponent<SideTrigger>().faceValue = value;
    }
    return die;
}

void addBoardCollider(SceneObject& board) {
    const content::BoardArea area = content::boardArea();
    auto& col = board.addComponent<BoxCollider>();
    col.setSize(Vec3{area.x1 - area.x0, content::kBoardSurfaceY - content::kBoardBottomY,
                     area.z1 - area.z0});
    col.setCenter(
        Vec3{(area.x0 + area.x1) / 2 - content::kBoardOrigin.x,
             (content::kBoardSurfaceY + content::kBoardBottomY) / 2 - content::kBoardOrigin.y,
             (area.z0 + area.z1) / 2 - content::kBoardOrigin.z});
}

void addTableCollider(SceneObject& table) {
    auto& col = table.addComponent<BoxCollider>();
    col.setSize(Vec3{2 * content::kTableHalfSize, content::kBoardBottomY - content::kTableBottomY,
                     2 * content::kTableHalfSize});
    col.setCenter(Vec3{
        0, (content::kBoardBottomY + content::kTableBottomY) / 2 - content::kBoardOrigin.y, 0});
}

void addTableWalls(Engine& e) {
    const content::BoardArea a = content::boardArea();
    const float bottom = content::kBoardBottomY;
    const float top = content::kBoardSurfaceY + kWallHeight;
    constexpr float thickness = 1.0f;
    const float midX = (a.x0 + a.x1) / 2, midZ = (a.z0 + a.z1) / 2;
    const float spanX = a.x1 - a.x0 + 2 * thickness, spanZ = a.z1 - a.z0 + 2 * thickness;
    struct Wall {
        const char* name;
        Vec3 centre;
        Vec3 size;
    };
    // Each wall's inner face lies on the board's edge; named by the colour whose arm it borders.
    const Wall walls[4] = {
        {"WallGreenSide", {a.x0 - thickness / 2, 0, midZ}, {thickness, 0, spanZ}},
        {"WallRedSide", {a.x1 + thickness / 2, 0, midZ}, {thickness, 0, spanZ}},
        {"WallYellowSide", {midX, 0, a.z0 - thickness / 2}, {spanX, 0, thickness}},
        {"WallBlueSide", {midX, 0, a.z1 + thickness / 2}, {spanX, 0, thickness}},
    };
    for (const Wall& w : walls) {
        SceneObject& o = e.createObject(w.name);
        o.setTag("wall");
        o.transform().setPosition({w.centre.x, (bottom + top) / 2, w.centre.z});
        o.addComponent<BoxCollider>().setSize(Vec3{w.size.x, top - bottom, w.size.z});
    }
}

}  // namespace ludo::scenes
