// Writes the generated data: `citygen --data <hand-written data> --out <generated data> [--seed N]`.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/RegisterTypes.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneFile.h"
#include "tools/citygen/CityGenerator.h"

// Works in two passes, art and then city, each built in memory and then written. Returns 2 for a
// bad command line, 1 for problems in the data or a failed read or write, 0 on success.
int main(int argc, char** argv) {
    std::string data, out;
    long seed = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Every option takes a value, so this runs before the name is looked at: a last argument
        // that is unknown is also reported as needing a value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", a.c_str());
            return 2;
        }
        if (a == "--data") data = argv[++i];
        else if (a == "--out") out = argv[++i];
        else if (a == "--seed") seed = std::strtol(argv[++i], nullptr, 10);
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (data.empty() || out.empty()) {
        std::fprintf(stderr, "usage: citygen --data DIR --out DIR [--seed N]\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    platform::Application::SetDataPath(data);
    platform::Application::SetGeneratedDataPath(out);
    RegisterGameTypes();
    std::vector<platform::SceneProblem> problems;
    // Comes before any template is built, because the builders turn layer names such as
    // "BigDynamic" into layers.
    platform::SceneFile::LoadTagsAndLayers(&problems);
    // The art first: templates read while the city is built name its materials.
    citygen::CityOutput art;
    citygen::GenerateArt(art);
    std::string error;
    if (!citygen::WriteFiles(art, out, &error)) {
        std::fprintf(stderr, "citygen: %s\n", error.c_str());
        return 1;
    }
    citygen::CityOptions options;
    // A negative seed wraps round, -1 becoming 4294967295, while the summary prints the number as
    // parsed.
    options.seed = static_cast<uint32_t>(seed);
    // Binary mode hands the scene text over byte for byte, without newline translation.
    std::ifstream base(data + "/" + options.baseSceneName, std::ios::binary);
    if (!base) {
        std::fprintf(stderr, "citygen: no %s in %s\n", options.baseSceneName.c_str(), data.c_str());
        return 1;
    }
    std::ostringstream text;
    text << base.rdbuf();
    options.baseSceneText = text.str();
    citygen::CityOutput city = citygen::GenerateCity(options);
    problems.insert(problems.end(), city.problems.begin(), city.problems.end());
    for (const auto& p : problems) std::fprintf(stderr, "citygen: %s\n", p.Text().c_str());
    // Problems from the layers and the city are printed together first. Any one of them stops the
    // city's files from being written, though the art is already on disk.
    if (!problems.empty()) return 1;
    if (!citygen::WriteFiles(city, out, &error)) {
        std::fprintf(stderr, "citygen: %s\n", error.c_str());
        return 1;
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("citygen: seed %ld, %d objects (%d streamed by sector), %d road and %d sidewalk points, %zu files, %.0f ms\n", seed,
                city.objectCount, city.stashedCount, city.roadPoints, city.sidewalkPoints, city.files.size(), ms);
    return 0;
}
