/*
 * Finds templates by path, building them on demand through registered makers, and reads text
 * resources from the data folder. LoadTemplate tries the stored templates before the makers and
 * stores what a maker returns. Templates are held through Ref, so a destroyed one reads as empty
 * and its maker runs again.
 */
#include "platform/scene/Resources.h"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/scene/GameObject.h"

namespace platform {
namespace {
std::map<std::string, Ref<GameObject>>& Templates() {
    static std::map<std::string, Ref<GameObject>> t;
    return t;
}
std::map<std::string, std::function<GameObject*()>>& Makers() {
    static std::map<std::string, std::function<GameObject*()>> m;
    return m;
}
}  // namespace

void Resources::RegisterTemplateMaker(const std::string& path, std::function<GameObject*()> maker) { Makers()[path] = std::move(maker); }

void Resources::RegisterTemplate(const std::string& path, GameObject* templ) { Templates()[path] = templ; }

GameObject* Resources::LoadTemplate(const std::string& path) {
    auto it = Templates().find(path);
    if (it != Templates().end() && it->second) return it->second.get();
    auto maker = Makers().find(path);
    if (maker == Makers().end() || !maker->second) return nullptr;
    GameObject* made = maker->second();
    if (made) Templates()[path] = made;
    return made;
}

std::string Resources::PathOf(const GameObject* templ) {
    // Without this test a null would match the first entry whose template was destroyed, since
    // that link reads as null too.
    if (!templ) return {};
    for (auto& [path, ref] : Templates())
        if (ref.get() == templ) return path;
    return {};
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    // Resource names never climb out of the resource folder.
    if (path.find("..") != std::string::npos) return std::nullopt;
    // For "a" the order is a.txt, a.json, a.bytes, then plain a; a file that can't be opened
    // passes the turn on.
    for (const char* ext : {".txt", ".json", ".bytes", ""}) {
        std::string file = Application::FindDataFile("Resources/" + path + ext);
        if (file.empty()) continue;
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    return std::nullopt;
}

void Resources::Clear() { Templates().clear(); }

}  // namespace platform
