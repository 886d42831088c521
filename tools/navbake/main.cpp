// Bakes the navigation mesh of a generated scene from its static colliders:
// `navbake --data <hand-written data> --out <generated data> [--scene GamePlay]`, writing
// <generated data>/Navigation/<scene>.navmesh. An unchanged world keeps the file as it is.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/RegisterTypes.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/nav/NavigationBake.h"
#include "platform/scene/SceneFile.h"

// Returns 0 when the mesh was written or is already current, 1 when the scene, bake or write
// fails, and 2 for a bad command line. The data paths are set first, then the game types are
// registered, then tags and layers are loaded, all before the scene is read.
int main(int argc, char** argv) {
    std::string data, out, scene = "GamePlay";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The value check comes before the name check, so a lone last argument gets "needs a
        // value" even if its name is unknown.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", a.c_str());
            return 2;
        }
        if (a == "--data") data = argv[++i];
        else if (a == "--out") out = argv[++i];
        else if (a == "--scene") scene = argv[++i];
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (data.empty() || out.empty()) {
        std::fprintf(stderr, "usage: navbake --data DIR --out DIR [--scene NAME]\n");
        return 2;
    }
    platform::Application::SetDataPath(data);
    platform::Application::SetGeneratedDataPath(out);
    RegisterGameTypes();
    std::vector<platform::SceneProblem> problems;
    platform::SceneFile::LoadTagsAndLayers(&problems);
    platform::SceneLoad load = platform::SceneFile::ReadFile(platform::SceneFile::ScenePath(scene), true);
    if (load.roots.empty()) {
        std::fprintf(stderr, "navbake: no scene %s in %s\n", scene.c_str(), out.c_str());
        return 1;
    }
    std::vector<platform::NavigationSource> sources = platform::NavigationBake::Collect(load.roots);
    platform::NavigationBakeSettings settings;
    const std::filesystem::path file = std::filesystem::path(out) / "Navigation" / (scene + ".navmesh");
    {
        // This block closes the old file before the same path is opened for writing below.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        // A missing file leaves the stream failed, so no hash is compared and the bake goes ahead.
        if (in && platform::NavigationBake::FileSourceHash(ss.str()) == platform::NavigationBake::SourceHash(sources, settings)) {
            std::printf("navbake: %s is up to date\n", file.string().c_str());
            return 0;
        }
    }
    platform::NavigationBakeResult r = platform::NavigationBake::Bake(sources, settings);
    // Empty bytes signal a failed bake. Returning here leaves an earlier file on disk untouched.
    if (r.bytes.empty()) {
        std::fprintf(stderr, "navbake: %s\n", r.error.c_str());
        return 1;
    }
    std::error_code ec;
    // The error code is not tested: a folder that could not be made shows up as a failed open
    // below.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream o(file, std::ios::binary | std::ios::trunc);
    o << r.bytes;
    if (!o) {
        std::fprintf(stderr, "navbake: cannot write %s\n", file.string().c_str());
        return 1;
    }
    // Sizes are in units of 1048576 bytes, so 1572864 bytes print as 1.5 MB.
    std::printf("navbake: %s from %zu shapes: %d tiles, %d layers, %d polygons, %.1f MB, %.0f ms\n", scene.c_str(), sources.size(), r.tiles,
                r.layers, r.polygons, r.bytes.size() / 1048576.0, r.milliseconds);
    return 0;
}
