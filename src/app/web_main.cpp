// The program in a browser page: the same options as the command line (the page turns its
// address's parameters into them), the same Program, with the browser owning the loop. A few
// functions let the page (and the tests that drive it) look at the scene.
#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <string>

#include "app/program.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "platform/web/browser_loop.hpp"

namespace {

ludo::app::Options options;
ludo::app::Program* program = nullptr;
bool started = false;

ludo::SceneObject* findPath(ludo::Engine& engine, const std::string& path) {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (ludo::SceneObject* root : engine.roots()) {
        if (root->name() != first) continue;
        if (slash == std::string::npos) return root;
        if (ludo::SceneObject* o = root->findChild(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

}  // namespace

// The object at a path from a root ("Canvas/TopBar/SettingsButtonGame"), as JSON: whether it
// is active, a label's text, a widget's rectangle and the screen point of its position seen
// by the main camera, both in drawable pixels with the origin at the bottom left; "null" when
// there is no such object. The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ludo_inspect(const char* path) {
    static std::string answer;
    answer = "null";
    if (!started || !path) return answer.c_str();
    ludo::Engine& engine = program->engine();
    ludo::SceneObject* o = findPath(engine, path);
    if (!o) return answer.c_str();
    nlohmann::json j{{"active", o->activeInHierarchy()}};
    if (auto* label = o->getComponent<ludo::Label>()) j["text"] = label->text;
    if (auto* rt = o->getComponent<ludo::RectTransform>()) {
        engine.ui().layout();
        const ludo::Rect r = rt->screenRect();
        j["rect"] = {r.x, r.y, r.w, r.h};
    } else if (ludo::Camera* camera = engine.mainCamera()) {
        const ludo::Vec3 p = camera->worldToScreenPoint(o->transform().position());
        j["point"] = {p.x, p.y};
    }
    j["screen"] = {engine.screen().width, engine.screen().height};
    answer = j.dump();
    return answer.c_str();
}

int main(int argc, char** argv) {
    if (int status = ludo::app::parseOptions(argc, argv, options); status >= 0) {
        ludo::web::reportEnd(status);
        return status;
    }
    program = new ludo::app::Program(options);  // lives as long as the page
    if (int status = program->start(); status >= 0) {
        ludo::web::reportEnd(status);
        return status;
    }
    started = true;
    // main returns now; the browser calls the frames.
    ludo::web::runLoop(options.headless ? ludo::web::Pace::AsFastAsPossible : ludo::web::Pace::AnimationFrames,
                       [] { return program->frame(); },
                       [] { ludo::web::reportEnd(program->finish()); });
    return 0;
}
