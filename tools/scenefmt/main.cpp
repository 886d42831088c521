// Rewrites scene and template files in the form the writer gives, so that hand-written files read
// back to the same text: `scenefmt [--check] [--templates] FILE...` (data folders as the game's).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/RegisterTypes.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneFile.h"

int main(int argc, char** argv) {
    bool check = false, templates = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--check") check = true;
        else if (a == "--templates") templates = true;
        else files.push_back(a);
    }
    RegisterGameTypes();
    platform::SceneFile::LoadTagsAndLayers();
    int status = 0;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        bool asTemplate = templates || file.find("/Templates/") != std::string::npos;
        // Read as templates whatever the file holds: nothing may wake and change what is written.
        platform::SceneLoad load = platform::SceneFile::Read(text, file, true);
        for (auto& p : load.problems) std::fprintf(stderr, "%s\n", p.Text().c_str());
        if (!load.problems.empty()) {
            status = 1;
            continue;
        }
        // Scenes loaded on top of others (the shop preview) keep the drawing settings they find.
        bool scene = !asTemplate && text.find("\"renderSettings\"") != std::string::npos;
        std::string canonical = platform::SceneFile::Write(load.roots, scene);
        for (auto* go : load.roots) platform::Object::DestroyImmediate(go);
        if (canonical == text) continue;
        if (check) {
            std::fprintf(stderr, "%s is not in the written form\n", file.c_str());
            status = 1;
        } else {
            std::ofstream(file, std::ios::binary | std::ios::trunc) << canonical;
        }
    }
    return status;
}
