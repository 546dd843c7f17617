/*
 * Queues paintings under names in a registry and counts how often each one really runs. Each
 * painting appends its name to one shared list when it is called, so the list shows both the order
 * and the number of paintings. The tests then mix look-ups, paintOne() and replacements and
 * compare the list with what should have run.
 */
#include "platform/sprites.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ludo {
namespace {

// Pictures left unpainted are made once: by the first look-up or by paintOne(), whichever
// comes first, and never again.
class UnpaintedSprites : public ::testing::Test {
  protected:
    // The returned painting keeps its own copy of the name but points back at the fixture, so it
    // may run only while the fixture lives.
    SpriteRegistry::Painting painter(const std::string& name) {
        return [this, name] {
            painted.push_back(name);
            auto t = std::make_shared<Texture>();
            t->name = name;
            return std::shared_ptr<const Texture>(t);
        };
    }
    std::vector<std::string> painted;
    SpriteRegistry reg;
};

TEST_F(UnpaintedSprites, LookUpPaintsOnceAndPaintOneDoesTheRest) {
    reg.addUnpainted("a", painter("a"));
    reg.addUnpainted("b", painter("b"));
    reg.addUnpainted("c", painter("c"));
    EXPECT_TRUE(reg.has("b"));
    EXPECT_TRUE(painted.empty());

    const std::shared_ptr<const Texture> b = reg.find("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "b");
    EXPECT_EQ(reg.find("b"), b);
    EXPECT_EQ(reg.get("b"), b.get());
    EXPECT_EQ(painted, std::vector<std::string>{"b"});

    // Only "a" and "c" are left after the look-up of "b", so two calls paint and the third reports
    // that nothing remains.
    EXPECT_TRUE(reg.paintOne());
    EXPECT_TRUE(reg.paintOne());
    EXPECT_FALSE(reg.paintOne());
    EXPECT_EQ(painted.size(), 3u);
    reg.find("a");
    reg.find("c");
    EXPECT_EQ(painted.size(), 3u);
    EXPECT_EQ(reg.find("missing"), nullptr);
}

TEST_F(UnpaintedSprites, AReplacedPictureIsNotPainted) {
    struct Case {
        const char* what;
        bool replaceWithPainted;
    };
    for (const Case c : {Case{"by a picture", true}, Case{"by another painting", false}}) {
        SCOPED_TRACE(c.what);
        SpriteRegistry r;
        painted.clear();
        r.addUnpainted("x", painter("first"));
        auto given = std::make_shared<Texture>();
        if (c.replaceWithPainted)
            r.add("x", given);
        else
            r.addUnpainted("x", painter("second"));
        // A finished picture leaves nothing to paint, while a second painting leaves exactly one,
        // and the first never runs.
        EXPECT_EQ(r.paintOne(), !c.replaceWithPainted);
        EXPECT_FALSE(r.paintOne());
        if (c.replaceWithPainted) {
            EXPECT_EQ(r.find("x"), given);
            EXPECT_TRUE(painted.empty());
        } else {
            EXPECT_EQ(painted, std::vector<std::string>{"second"});
        }
    }
}

}  // namespace
}  // namespace ludo
