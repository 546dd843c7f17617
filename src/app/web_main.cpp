// The program in a browser page: the same options as the command line (the page turns its
// address's parameters into them), the same Program, with the browser owning the loop. A few
// functions let the page (and the tests that drive it) look at the scene.
#include <emscripten.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "app/program.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "platform/web/browser_loop.hpp"
#include "platform/web/web_services.hpp"

namespace {

ludo::app::Options options;
ludo::app::Program* program = nullptr;
bool started = false;
ludo::web::ScreenKeyboard keyboard;

nlohmann::json rectJson(const ludo::Rect& r) {
    return {r.x, r.y, r.w, r.h};
}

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

// The program's first frame and the rest of its run, once its pictures can be read.
void startScene() {
    if (int status = program->startScene(); status >= 0) {
        ludo::web::reportEnd(status);
        return;
    }
    started = true;
    // The browser calls the frames.
    ludo::web::runLoop(
        options.headless ? ludo::web::Pace::AsFastAsPossible : ludo::web::Pace::AnimationFrames,
        [] {
            const bool more = program->frame();
            keyboard.afterFrame(program->engine());
            return more;
        },
        [] { program->betweenFrames(); }, [] { ludo::web::reportEnd(program->finish()); });
}

}  // namespace

// Whether the page's pictures (web_pack.js) are in the file system; if not, the page calls
// ludo_pictures_in() once they are.
EM_JS(int, ludoPicturesIn, (), { return Module["ludoPicturesIn"](); });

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
    if (auto* label = o->getComponent<ludo::Label>()) j["text"] = label->text.get();
    if (auto* field = o->getComponent<ludo::InputField>()) {
        j["text"] = field->text;
        j["focused"] = field->isFocused();
    }
    if (auto* camera = o->getComponent<ludo::Camera>())
        j["fieldOfView"] = camera->fieldOfView.get();
    if (auto* bar = o->getComponent<ludo::Scrollbar>()) j["value"] = bar->value();
    if (auto* slider = o->getComponent<ludo::Slider>()) j["value"] = slider->value();
    if (auto* rt = o->getComponent<ludo::RectTransform>()) {
        engine.ui().layout();
        const ludo::Rect r = rt->screenRect();
        j["rect"] = rectJson(r);
    } else if (ludo::Camera* camera = engine.mainCamera()) {
        const ludo::Vec3 p = camera->worldToScreenPoint(o->transform().position());
        j["point"] = {p.x, p.y};
    }
    j["screen"] = {engine.screen().width, engine.screen().height};
    answer = j.dump();
    return answer.c_str();
}

// Every control a finger can use now (active, interactable buttons, fields, scrollbars and
// sliders), as JSON: its path, its drawn rectangle and the area it takes presses in, in
// drawable pixels with the origin at the bottom left, and the screen's size and safe area.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ludo_controls() {
    static std::string answer;
    answer = "null";
    if (!started) return answer.c_str();
    ludo::Engine& engine = program->engine();
    engine.ui().layout();
    nlohmann::json list = nlohmann::json::array();
    for (ludo::Selectable* c : engine.findComponents<ludo::Selectable>()) {
        ludo::SceneObject& o = c->object();
        auto* rt = o.getComponent<ludo::RectTransform>();
        if (!c->interactable || !o.activeInHierarchy() || !rt) continue;
        list.push_back({{"path", o.path()},
                        {"rect", rectJson(rt->screenRect())},
                        {"touch", rectJson(engine.ui().touchArea(o))}});
    }
    answer = nlohmann::json{{"controls", list},
                            {"screen", {engine.screen().width, engine.screen().height}},
                            {"safe", rectJson(engine.safeArea())},
                            {"pixelsPerDp", engine.pixelsPerDp()}}
                 .dump();
    return answer.c_str();
}

// The short message on screen (what the browser did with a link, a share; what it cannot do),
// empty while there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ludo_message() {
    const ludo::web::WebServices* w = ludo::web::WebServices::current();
    return w && w->toast().showing() ? w->toast().text().c_str() : "";
}

// The page's text box for the screen keyboard (ScreenKeyboard): a tap's position in fractions
// of the canvas, whether it lands on a text field; the box's whole text after a change; Return
// or the box closed.
extern "C" EMSCRIPTEN_KEEPALIVE int ludo_keyboard_tap(float x, float y) {
    return started && keyboard.tapAt(program->engine(), x, y) ? 1 : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE void ludo_keyboard_changed(const char* text) {
    if (started && text) keyboard.changed(program->engine(), text);
}
extern "C" EMSCRIPTEN_KEEPALIVE void ludo_keyboard_submit() {
    if (started) keyboard.submit(program->engine());
}

int main(int argc, char** argv) {
    // Written out after each frame (the loop flushes), at the end, and when the buffer is full.
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    if (int status = ludo::app::parseOptions(argc, argv, options); status >= 0) {
        ludo::web::reportEnd(status);
        return status;
    }
    program = new ludo::app::Program(options);  // lives as long as the page
    if (int status = program->startWindow(); status >= 0) {
        ludo::web::reportEnd(status);
        return status;
    }
    // Headless, no picture is read.
    if (options.headless || ludoPicturesIn()) {
        startScene();
        return 0;
    }
    // main returns now, the page calls ludo_pictures_in() once the pictures are in.
    return 0;
}

// The page: the pictures' files are in place, and main() asked for them (ludoPicturesIn()).
extern "C" EMSCRIPTEN_KEEPALIVE void ludo_pictures_in() {
    if (program && !started) startScene();
}
