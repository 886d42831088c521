#pragma once
// The game's scenes, read from the scene files under the data folders.
namespace game_app {

// Reads the project's tags and layers, then registers "Menu", "GamePlay", "PerformanceDetecting" and
// "ShopRoom" with the scene manager, each built from Scenes/<name>.json when it loads.
void RegisterScenes();

}  // namespace game_app
