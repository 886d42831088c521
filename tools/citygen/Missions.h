#pragma once
// The mission chain of the generated city: the authoring tree under the mission hub, laid on the
// city's streets and started at its six mission start points.
#include <functional>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/GameObject.h"

namespace citygen {

struct MissionLayout {
    // The six "MissionStart n" points, in order.
    std::vector<platform::Vector3> starts;
    // The hospital's and the police station's roofs.
    std::vector<platform::Vector3> roofs;
    // Centre line of street i (0 to 8) in both directions.
    std::function<float(int)> street;
    // From the centre line to the middle of the right-hand lane, and to the middle of the sidewalk.
    float lane = 3.5f;
    float sidewalk = 9.0f;
};

// Puts the container of missions as the first child of the hub's object.
void AuthorMissions(platform::GameObject* hub, const MissionLayout& layout);

}  // namespace citygen
