// Writes the packaged camera parameter files from the built-in default tables and the game's own
// tuning over them: <out>/Resources/Config/<class>.json for every parameter-set class.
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

// The game's own tuning over the built-in tables: the on-foot bodies stand on their feet, so the
// camera orbits their head height (the collision's head point) instead of the ground they stand
// on. The pitch stays level: throws and beams leave along the camera's view.
static void TuneOnFoot(Config& config) {
    for (const char* set : {"Default", "Aim", "Sprint", "Ragdoll", "MeleeAim", "WallClimb", "BigFoot", "MechSpider", "SuperFly",
                            "SuperFlySprint", "SuperFlyNearWalls"})
        config.SetVector3(set, "TargetOffset", platform::Vector3(0.0f, 1.6f, 0.0f));
    config.SetVector3("Crouch", "TargetOffset", platform::Vector3(0.0f, 1.1f, 0.0f));
    // A knocked-down body is followed by its hips, which lie on the ground: the camera orbits a point
    // just above them and backs off a little, so the whole lying body is in view instead of below it.
    config.SetVector3("Ragdoll", "TargetOffset", platform::Vector3(0.0f, 0.6f, 0.0f));
    config.SetFloat("Ragdoll", "Distance", 3.0f);
}

// The big walkers (the mechs) stand about 5 m tall: the camera orbits their cockpit from farther back.
// The on-foot sets serve the robot, half as tall again as the hero and twice as broad: at the hero's
// 2 m its back would fill the view.
static void TuneBig(Config& config) {
    TuneOnFoot(config);
    for (const char* set : {"Default", "Aim", "Sprint", "Ragdoll", "MeleeAim", "WallClimb", "SuperFly", "SuperFlySprint", "SuperFlyNearWalls"}) {
        config.SetFloat(set, "Distance", 4.0f);
        config.SetVector3(set, "TargetOffset", platform::Vector3(0.0f, 2.2f, 0.0f));
    }
    config.SetFloat("Crouch", "Distance", 4.0f);
    for (const char* set : {"BigFoot", "MechSpider"}) {
        config.SetFloat(set, "Distance", 9.0f);
        config.SetVector3(set, "TargetOffset", platform::Vector3(0.0f, 4.2f, 0.0f));
    }
}

// Flights and glides follow the same body: the camera looks at its middle.
static void TuneFlight(Config& config) {
    for (const char* set : {"Default", "Glide"}) config.SetVector3(set, "TargetOffset", platform::Vector3(0.0f, 1.0f, 0.0f));
}

// At the wheel the camera sits behind and above the car, so the road ahead shows over its roof; the
// tank's turret and the helicopter's rotor want more room. The tank's view stays where the mouse
// turns it (its turret follows the view), instead of swinging back behind the hull.
static void TuneVehicle(Config& config) {
    // A car or bike turning out of a kerb or round a corner goes slower than the tables' 20 km/h:
    // from a walking pace on the camera swings in behind it, instead of showing its side.
    for (const char* set : {"Default", "Bike"}) config.SetFloat(set, "WhenRotateSpeed", 8.0f);
    config.SetFloat("Default", "Distance", 7.0f);
    config.SetVector3("Default", "TargetOffset", platform::Vector3(0.0f, 1.5f, 0.0f));
    config.SetFloat("Bike", "Distance", 4.5f);
    config.SetVector3("Bike", "TargetOffset", platform::Vector3(0.0f, 1.3f, 0.0f));
    config.SetFloat("Tank", "Distance", 10.0f);
    config.SetVector3("Tank", "TargetOffset", platform::Vector3(0.0f, 4.5f, 0.0f));
    config.SetBool("Tank", "AutoReset", false);
    config.SetFloat("Helicopter", "Distance", 10.0f);
    config.SetVector3("Helicopter", "TargetOffset", platform::Vector3(0.0f, 2.0f, 0.0f));
}

template <class C>
static bool Write(const fs::path& folder, void (*tune)(Config&) = nullptr) {
    auto* go = platform::GameObject::Create("Config");
    C* config = go->template AddComponent<C>();
    if (tune) tune(*config);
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
    bool ok = Write<ThirdPersonConfig>(folder, TuneOnFoot) && Write<ThirdPersonConfigBIG>(folder, TuneBig) && Write<FlyConfig>(folder, TuneFlight) &&
              Write<CarConfig>(folder, TuneVehicle) && Write<CollisionConfig>(folder) && Write<DeadConfig>(folder) &&
              Write<DebugConfig>(folder) && Write<EmptyConfig>(folder) && Write<FPSConfig>(folder) &&
              Write<LookAtConfig>(folder) && Write<OrbitConfig>(folder) && Write<RPGConfig>(folder) &&
              Write<RTSConfig>(folder);
    platform::Engine::Instance().Reset();
    if (!ok) std::fprintf(stderr, "cameraconfigs: could not write %s\n", folder.string().c_str());
    return ok ? 0 : 1;
}
