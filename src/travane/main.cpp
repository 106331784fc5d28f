// The game's entry point. It reads "./gui.cfg" and "debug.cfg" from the working directory and
// takes no options; it runs until Escape or the window frame's close button, then exits with
// status 0. An error that ends it is written as one line on standard output (its type, the
// source position and the message), and the status is then 1.
#include <exception>
#include <iostream>

#include "qk/core/Clock.hpp"
#include "qk/core/Startup.hpp"
#include "travane/game.hpp"
#include "travane/utilities.hpp"

int main() {
    int status = 0;
    try {
        // Before anything is read or printed: without a display this is the only line.
        travane::requireDisplay();
        travane::addGameModules(qk::startup());
        qk::startup().initAll();
        travane::Game game;
        status = travane::play(game, qk::systemClock());
    } catch (const std::exception& e) {
        status = travane::reportError(e, std::cout);
    }
    qk::startup().finiAll();
    return status;
}
