#pragma once
// The game-wide flags holder of each gameplay and menu scene.
#include <vector>

#include "camera/ControlsType.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game {
namespace Managers {

class GameManager : public platform::GameBehaviour {
public:
    // Global switch of diagnostic logging; survives scene changes.
    static bool ShowDebugs;
    bool IsTransformersGame = false;
    // The control schemes between which a transformation switches.
    std::vector<ControlsType> TransformationTypes;

    // The registered instance, else the one found in the scene (null when there is none).
    static GameManager* Instance();

    void Awake() override;
    void Start() override;

private:
    static platform::Ref<GameManager> instance;
};

}  // namespace Managers
}  // namespace Game
