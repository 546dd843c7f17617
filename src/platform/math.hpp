#pragma once
// Vector math for the whole game. Scene space is left-handed with y up (x right, z forward);
// Euler angles are degrees applied about z, then x, then y. With that order the ordinary
// quaternion formulas give the game's numbers unchanged: a positive turn about y takes +z to +x.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ludo {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// Rotation from Euler angles in degrees (z first, then x, then y).
Quat eulerToQuat(Vec3 degrees);
// Euler angles in degrees, each in [0, 360), that eulerToQuat maps back to q.
Vec3 quatToEuler(Quat q);

inline Quat identityQuat() {
    return Quat(1, 0, 0, 0);
}

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

struct Rect {
    float x = 0, y = 0, w = 1, h = 1;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace ludo
