#pragma once
// The message log on the game screen: short coloured lines (money found, health gained, a mission
// started) queued by any code, shown one at a time a fixed spacing apart and removed after their
// life time. The line's type chooses its format and colour.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/Color.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

enum class MessageType : int32_t {
    Money = 0,
    HealthPack = 1,
    Item = 2,
    Bullets = 3,
    QuestItem = 4,
    QuestStart = 5,
    QuestFinished = 6,
    QuestFailed = 7,
    SitInCar = 8,
    AddQuestTime = 9,
    RadioName = 10,
    Enegry = 11,
    Experience = 12,
    Gems = 13,
    Collect = 14,
    NegativeMoney = 15,
};

class InGameLogManager : public platform::GameBehaviour {
public:
    static constexpr int MessageTypeCount = 16;

    // Raises "InGameLogManager is not initialized" when none has registered.
    static InGameLogManager* Instance();
    static InGameLogManager* InstanceOrNull() { return instance.get(); }

    // The line template: lines are pooled copies of its object.
    platform::Ref<platform::Text> TextSample;
    platform::Ref<platform::GameObject> InGameLogPanel;
    // Where a shown line goes; while it is not active in the hierarchy the log stands still.
    platform::Ref<platform::RectTransform> StartTextPosition;
    int MaxMessageCount = 4;
    float StartedShowTime = 0.5f;
    float MessageLifeTime = 3.0f;

    InGameLogManager();

    // The line's text: the type's format with the given text in it ("{0}$" and "-500" give "-500$").
    static std::string Format(MessageType type, const std::string& specificString);
    static platform::Color ColorOf(MessageType type);

    void RegisterNewMessage(MessageType messageType, const std::string& specificString);
    bool LogFree() const;

    const std::vector<platform::Ref<platform::Text>>& Waiting() const { return messageStack; }
    const std::vector<platform::Ref<platform::Text>>& Shown() const { return showedMessage; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    platform::Routine RemoveLater(platform::Ref<platform::Text> line);
    void Remove(platform::Text* line);

    static platform::Ref<InGameLogManager> instance;
    std::array<std::string, MessageTypeCount> messagePresets;
    std::array<platform::Color, MessageTypeCount> colorPresets;
    float lastMessageShowedTime = -1000.0f;
    std::vector<platform::Ref<platform::Text>> messageStack;
    std::vector<platform::Ref<platform::Text>> showedMessage;
    // Removal routines by the line object's instance id.
    std::unordered_map<int, platform::RoutineHandle> removals;
};
