#pragma once
// Navigation: the baked mesh and its queries, agents steered by the world's crowd, and obstacles
// that carve the mesh. Start here; the Detour state behind it is in detail/.
#include "platform/nav/NavigationAgent.h"
#include "platform/nav/NavigationArea.h"
#include "platform/nav/NavigationBake.h"
#include "platform/nav/NavigationMesh.h"
#include "platform/nav/NavigationObstacle.h"
