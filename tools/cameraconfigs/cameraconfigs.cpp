// Writes the packaged camera parameter files from the built-in default tables, so the two always
// agree: <out>/Resources/Config/<class>.json for every parameter-set class.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/RegisterTypes.h"
#include "camera/Configs.h"
#include "platform/core/Application.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace fs = std::filesystem;

template <class C>
static bool Write(const fs::path& folder) {
    auto* go = platform::GameObject::Create("Config");
    C* config = go->template AddComponent<C>();
    return config->Serialize((folder / (config->ClassName() + ".json")).string());
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cameraconfigs OUTPUT_DATA_FOLDER\n");
        return 2;
    }
    fs::path folder = fs::path(argv[1]) / "Resources" / "Config";
    fs::create_directories(folder);
    // Read no parameter files while building the tables: only the defaults go out.
    fs::path empty = fs::temp_directory_path() / ("hero-cameraconfigs-" + std::to_string(::getpid()));
    platform::Application::SetDataPath(empty.string());
    platform::Application::SetGeneratedDataPath(empty.string());
    RegisterGameTypes();
    bool ok = Write<ThirdPersonConfig>(folder) && Write<ThirdPersonConfigBIG>(folder) && Write<FlyConfig>(folder) &&
              Write<CarConfig>(folder) && Write<CollisionConfig>(folder) && Write<DeadConfig>(folder) &&
              Write<DebugConfig>(folder) && Write<EmptyConfig>(folder) && Write<FPSConfig>(folder) &&
              Write<LookAtConfig>(folder) && Write<OrbitConfig>(folder) && Write<RPGConfig>(folder) &&
              Write<RTSConfig>(folder);
    platform::Engine::Instance().Reset();
    if (!ok) std::fprintf(stderr, "cameraconfigs: could not write %s\n", folder.string().c_str());
    return ok ? 0 : 1;
}
