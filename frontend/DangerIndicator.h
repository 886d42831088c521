#pragma once
// The pulsing warning on the game screen (flying too high, a drowning vehicle): one message at a
// time, shown until the caller takes it away; a second warning waits for the first to end.
#include <string>

#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class DangerIndicator : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> Panel;
    platform::Ref<platform::Text> Text;
    float Duration = 1.0f;
    float MaxAlpha = 1.0f;
    float MinAlpha = 0.0f;
    bool IsActive = false;

    // The registered indicator, else the scene's.
    static DangerIndicator* Instance();

    void Activate(const std::string& message);
    void Deactivate();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    static platform::Ref<DangerIndicator> instance;
    platform::Ref<platform::Image> panelImage;
    bool increase = true;
};
