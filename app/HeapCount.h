#pragma once
// The C++ heap allocations (operator new, every thread) the game has made so far, for the run's
// summary. Counted by the game executable's own allocation functions (app/HeapCount.cpp, linked into
// it alone: test and benchmark programs count with theirs).
namespace game_app {

long HeapAllocations();

}  // namespace game_app
