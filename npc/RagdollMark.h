#pragma once
// Marks a ragdoll part: a blast pushes the part's own rigid body.
#include "platform/scene/GameBehaviour.h"

class RagdollMark : public platform::GameBehaviour {};
