#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/options.hpp"

namespace ludo {
class Engine;
}

namespace ludo::app {

// Whether a die is rolling in the game scene: thrown, and its value not yet taken by the turn
// engine (the thrown die stays on the board after that, while the chosen piece walks). The
// frame statistics' second column.
bool dieRolling(Engine& engine);

// One run of the game as the options say, in three steps so that a host which owns the loop
// (a browser's animation frames) can drive it a frame at a time.
class Program {
  public:
    explicit Program(const Options& options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Opens the window, makes the content and loads the first scene. Returns -1 to go on, else
    // the exit status.
    int start();
    // start() in two halves, for a page that has its pictures' files come in while the first
    // half runs: startWindow() opens the window and its renderer (it reads the fonts, and no
    // picture's file); startScene() makes the content and loads the first scene. Each returns
    // -1 to go on, else the exit status; startScene() only after startWindow() returned -1.
    int startWindow();
    int startScene();
    // Runs one frame; false once the run is over (quit, a frame or time bound, game over).
    bool frame();
    // Makes one piece of what later frames may need and the first did not (the renderer's
    // late programs, pictures and sounds left for later, a sound device that opens later);
    // for the time after a frame. pace() calls it.
    void betweenFrames();
    // On a desktop, waits after a frame: at most 60 drawn frames a second, and less often
    // while the picture stands still.
    void pace();
    // Ends the run: closes the files, prints the finishing order and the scene dump as asked,
    // and returns the exit status.
    int finish();
    Engine& engine();

  private:
    struct State;
    static void startAdvertsAndLinks(State& s, Engine& engine);
    std::unique_ptr<State> s_;
};

// Runs the game as the options say and returns the exit status.
int run(const Options& options);

}  // namespace ludo::app
