#pragma once
// The scheduler's record of one started routine: its owner and the stack of nested routines.
#include <memory>
#include <vector>

#include "platform/core/RecycledBlocks.h"
#include "platform/scene/Routine.h"
#include "platform/scene/Object.h"

namespace platform {

class GameBehaviour;

struct RoutineState {
    GameBehaviour* owner = nullptr;
    std::shared_ptr<ObjectLife> ownerLife;
    // Recycled, as the records themselves are (see Engine::Start): starting a routine allocates nothing
    // once one of its size has run before.
    std::vector<Routine::Handle, RecycledAllocator<Routine::Handle>> stack;
    bool finished = false;
    bool running = false;  // inside resume; a stop then only marks it

    ~RoutineState() { DestroyFrames(); }
    // Records and their one-deep stacks for as many routines at once, made now (with the scheduler),
    // so a street filling with cars, each starting its own, takes no memory for them.
    static void MakeAhead(std::size_t routines);
    void DestroyFrames() {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
        stack.clear();
    }
};

}  // namespace platform
