#pragma once
// The game's scenes, built in code until scene data files exist.
namespace game_app {

// Registers "Menu", "GamePlay" and "PerformanceDetecting" with the scene manager.
void RegisterScenes();

}  // namespace game_app
