#pragma once
// Speed conversions and the pose copy between two hierarchies.

namespace platform {
class Transform;
}

namespace Game {
namespace GlobalComponent {

class Utils {
public:
    static constexpr float MsecToKmh = 3.6f;
    static constexpr float KmhToMsec = 0.2777778f;

    // Local placement of ethalon onto subject, then children matched by index and name, else by name.
    static void CopyTransforms(const platform::Transform* ethalon, platform::Transform* subject);
};

}  // namespace GlobalComponent
}  // namespace Game
