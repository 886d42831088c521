#pragma once
// Builds a humanoid ragdoll template on a rig's skeleton: rigid bodies with capsules on the main
// bones, joined to their parent part by character joints. Bones without a part follow their parent.
#include <string>

namespace platform {
class GameObject;
struct RigFile;
}  // namespace platform

class HumanoidRagdoll {
public:
    // The bones that get a body, and the mass share of each (sums to 1).
    struct Part {
        const char* bone;
        float massShare;
        float radius;
    };
    static constexpr float TotalMass = 70.0f;
    static constexpr int LayerRagdoll = 17;

    // A template named `name` (null with the reason when the rig cannot be read).
    static platform::GameObject* MakeTemplate(const std::string& rigRelative, const std::string& name, std::string* problem = nullptr);
    static platform::GameObject* MakeTemplate(const platform::RigFile& rig, const std::string& name);
    // The player's ragdoll template, made from the generated humanoid rig; data files link it by this name.
    static constexpr const char* PlayerRagdollName = "PlayerRagdoll";
    static constexpr const char* HumanoidRig = "Animation/Rigs/Humanoid.rig.json";
};
