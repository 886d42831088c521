#pragma once
// Named templates and text resources the game loads by name.
#include <functional>
#include <optional>
#include <string>

namespace platform {

class GameObject;

class Resources {
public:
    // Templates are registered by the content code under a path ("Prefabs/Car").
    static void RegisterTemplate(const std::string& path, GameObject* templ);
    // The registered template; else, when a maker is known for the path, the template it makes
    // (registered, so it is made once while it lives).
    static GameObject* LoadTemplate(const std::string& path);
    // Code that builds a template which no data file can hold (generated rigs, joints) names it here;
    // makers stay across Clear, like registered types.
    static void RegisterTemplateMaker(const std::string& path, std::function<GameObject*()> maker);
    // The path a template is registered under, or empty.
    static std::string PathOf(const GameObject* templ);
    // A packaged text file under data/Resources/ (".txt", ".json" or ".bytes" tried in turn).
    static std::optional<std::string> LoadText(const std::string& path);
    static void Clear();
};

}  // namespace platform
