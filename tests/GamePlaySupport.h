#pragma once
// What the tests that play in the generated city share: loading "GamePlay" as the game does, and
// the hidden window the window tests draw into.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GameScenes.h"
#include "platform/core/Application.h"
#include "platform/render/Window.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"

namespace testing_support {

// The tag and layer tables, the game's scenes, then "GamePlay" (it loads on the next frame).
inline void LoadGamePlay() {
    std::vector<platform::SceneProblem> problems;
    ASSERT_TRUE(platform::SceneFile::LoadTagsAndLayers(&problems));
    game_app::RegisterScenes();
    platform::SceneManager::LoadScene("GamePlay");
}

// A hidden window of the given size; the caller skips its test first when there is no display.
inline bool OpenTestWindow(int width, int height) {
    platform::WindowOptions o;
    o.width = width;
    o.height = height;
    o.hidden = true;
    return platform::Window::Open(o);
}

// Where a window test saves its frames: <build>/test-output/<name>.
inline std::filesystem::path TestOutputDir(const std::string& name) {
    auto dir = std::filesystem::path(platform::Application::generatedDataPath()).parent_path() / "test-output" / name;
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace testing_support
