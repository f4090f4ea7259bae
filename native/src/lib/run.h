// The program's start-up: the vault, the shell, the context and the event loop.
#pragma once

namespace kelvane {

// Runs the application until its last window closes; returns the exit status
// (101 on the fatal start-up paths).
int run(int argc, char** argv);

}  // namespace kelvane
