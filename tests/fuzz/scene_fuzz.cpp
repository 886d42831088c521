// Fuzzing the scene and template reader: no text may crash, hang, leak or overflow the stack, the
// objects made never nest deeper than the reader allows, and whatever loads is destroyed cleanly.
// Run with tests/fuzz/run.sh scene_fuzz.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/RegisterTypes.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneFile.h"

namespace {

int Depth(platform::Transform* t) {
    int deepest = 1;
    for (platform::Transform* child : t->children()) {
        int d = 1 + Depth(child);
        if (d > deepest) deepest = d;
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::RegisterPlatformTypes();
    platform::Debug::SetConsoleOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine::Instance().Reset();
    // The first byte picks a scene read or a template read.
    bool asTemplates = size > 0 && (data[0] & 1);
    SceneLoad load = SceneFile::Read(text, "fuzz.json", asTemplates);
    for (GameObject* root : load.roots) {
        if (!root) __builtin_trap();
        if (Depth(root->transform()) > SceneFile::kMaxObjectDepth) __builtin_trap();
    }
    for (const SceneProblem& p : load.problems)
        if (p.file != "fuzz.json" || p.message.empty()) __builtin_trap();
    if (load.roots.empty() && load.damage.empty()) __builtin_trap();
    // A frame over what loaded, then everything goes.
    if (!asTemplates) Engine::Instance().StepFrame(0.02f);
    for (GameObject* root : load.roots)
        if (asTemplates) Object::DestroyImmediate(root);
    Resources::Clear();
    Engine::Instance().Reset();
    return 0;
}
