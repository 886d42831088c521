#pragma once
// The city of the "GamePlay" scene, generated from a seed: streets with lanes and sidewalks, the road
// and sidewalk graphs, blocks of buildings, water, props, respawn points and the service points the
// game needs, on top of the scene's hand-written part (cameras, managers, lights). Also the
// placeholder art the scenes and templates name: materials, textures and icons.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/SceneFile.h"

namespace citygen {

struct CityOptions {
    uint32_t seed = 1;
    // The hand-written part of the scene (a scene file); its roots come first, in order.
    std::string baseSceneText;
    std::string baseSceneName = "SceneParts/GamePlay.json";
};

struct CityOutput {
    // Files below the generated data folder: relative path and contents.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<platform::SceneProblem> problems;
    int objectCount = 0;
    int stashedCount = 0;
    int roadPoints = 0;
    int sidewalkPoints = 0;
};

// The art files alone (materials, textures, icons), which templates and scenes name.
void GenerateArt(CityOutput& out);
// The art and the "GamePlay" scene with its graphs. Runs on the engine's objects as templates, which
// never wake, and removes them again before it returns. The same options give the same files.
CityOutput GenerateCity(const CityOptions& options);

// Writes each file below `folder` unless it already holds the same bytes; false when one cannot be written.
bool WriteFiles(const CityOutput& out, const std::string& folder, std::string* error);

}  // namespace citygen
