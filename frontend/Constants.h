#pragma once
// The scenes the game moves between, by name, and the menu state handed from one scene to the next.
#include <cstdint>

struct Constants {
    // The member's name is the name of the scene that is loaded.
    enum class Scenes : int32_t { Menu = 0, GamePlay = 1, PerformanceDetecting = 2 };
    enum class MenuState : int32_t { None = 0, Levels = 1 };

    static constexpr const char* SceneName(Scenes s) {
        switch (s) {
            case Scenes::Menu: return "Menu";
            case Scenes::GamePlay: return "GamePlay";
            case Scenes::PerformanceDetecting: return "PerformanceDetecting";
        }
        return "Menu";
    }
};

// What one scene leaves for the next: the level chosen and the menu panel to open. Lives for the run.
class MApplication {
public:
    static MApplication& instance() {
        static MApplication app;
        return app;
    }
    static inline int CurrentLevel = 1;
    static inline Constants::MenuState MenuState = Constants::MenuState::None;
};
