#pragma once
// Named templates and text resources the game loads by name.
#include <optional>
#include <string>

namespace platform {

class GameObject;

class Resources {
public:
    // Templates are registered by the content code under a path ("Prefabs/Car").
    static void RegisterTemplate(const std::string& path, GameObject* templ);
    static GameObject* LoadTemplate(const std::string& path);
    // The path a template is registered under, or empty.
    static std::string PathOf(const GameObject* templ);
    // A packaged text file under data/Resources/ (".txt", ".json" or ".bytes" tried in turn).
    static std::optional<std::string> LoadText(const std::string& path);
    static void Clear();
};

}  // namespace platform
