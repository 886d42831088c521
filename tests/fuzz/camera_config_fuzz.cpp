// Fuzzing the camera parameter file reader: no text may crash, hang or leak; whatever it reads, every
// set keeps every key of the first set, numbers stay finite, and every mode switch runs its
// transition without an error. Run with tests/fuzz/run.sh camera_config_fuzz.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "camera/Configs.h"
#include "platform/RegisterTypes.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace {

Config* Make(uint8_t which) {
    auto* go = platform::GameObject::Create("Config");
    switch (which % 3) {
        case 0: return go->AddComponent<ThirdPersonConfig>();
        case 1: return go->AddComponent<CollisionConfig>();
        default: return go->AddComponent<CarConfig>();
    }
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::RegisterPlatformTypes();
    platform::Debug::SetConsoleOutput(false);
    // No parameter file of the game's own is read: only the fuzzed text.
    platform::Application::SetDataPath("/nonexistent-hero-fuzz");
    platform::Application::SetGeneratedDataPath("/nonexistent-hero-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform;
    if (size == 0) return 0;
    Engine::Instance().Reset();
    Config* c = Make(data[0]);
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    c->ReadParameters(text, "fuzz.json");
    c->LoadDefault();  // built-in tables again, then the fuzzed text over them
    c->ReadParameters(text, "fuzz.json");
    Check(!c->Params.empty());
    const Config::ParamTable& first = c->Params.front().second;
    for (const auto& [name, table] : c->Params) {
        Check(c->Transitions.Contains(name));
        for (const auto& [key, p] : first) {
            const auto* mine = table.Find(key);
            Check(mine && (*mine)->Type() == p->Type());
        }
        for (const auto& [key, p] : table)
            if (p->Type() == Config::ConfigValue::Range) {
                const auto& r = static_cast<const Config::RangeParam&>(*p);
                Check(std::isfinite(r.value) && std::isfinite(r.min) && std::isfinite(r.max));
            }
    }
    LogCapture log;
    for (const auto& [name, table] : c->Params) {
        c->SetCameraMode(name);
        for (int i = 0; i < 3; ++i) {
            Engine::Instance().StepFrame(0.1f);
            c->AdvanceTransition();
        }
    }
    Check(log.Count(LogType::Error) == 0 && log.Count(LogType::Exception) == 0);
    Engine::Instance().Reset();
    return 0;
}
