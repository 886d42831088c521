#pragma once
// What the GamePlay benchmarks share: the game's types, a fresh in-memory profile, the tag and
// layer tables and the game's scenes, then "GamePlay" loaded headless and run `settleSeconds`.
#include <vector>

#include "app/GameScenes.h"
#include "app/RegisterTypes.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/store/SettingsStore.h"

namespace bench {

inline platform::Engine& LoadGamePlay(float settleSeconds) {
    platform::Debug::SetConsoleOutput(false);
    RegisterGameTypes();
    platform::SettingsStore::OpenInMemory();
    std::vector<platform::SceneProblem> problems;
    platform::SceneFile::LoadTagsAndLayers(&problems);
    game_app::RegisterScenes();
    platform::Engine& engine = platform::Engine::Instance();
    engine.Reset();
    platform::SceneManager::LoadScene("GamePlay");
    engine.Run(settleSeconds, 1.0f / 60.0f);
    return engine;
}

}  // namespace bench
