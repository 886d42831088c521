/*
 * Each message is prepared the moment it is registered: a pooled line gets its text and colour, is
 * switched off and joins the back of the waiting list. Update then moves at most one waiting line
 * a frame to the shown list, once the spacing has passed, and starts a routine that will take it
 * down. A line leaves through Remove, either when that routine's wait ends or earlier when the
 * shown list is full. Both lists hold references that can turn empty, so Update purges each before
 * reading its front.
 */
#include "frontend/InGameLogManager.h"

#include <algorithm>

#include "foundation/PoolManager.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

using platform::Color;
using platform::Text;

platform::Ref<InGameLogManager> InGameLogManager::instance;

namespace {
// One composite format and one colour per line type, in the enumeration's order.
const std::array<const char*, InGameLogManager::MessageTypeCount> kFormats = {
    "{0}$",        "+{0}HP",       "{0}",         "{0} ammo",  "{0}",         "'{0}' starting.", "'{0}' complete!", "'{0}' failed!",
    "{0}",         "+{0} seconds", "{0}",         "+{0} enegry", "+{0} EXP",  "+{0} Gems",       "+{0}",            "{0}$"};
const std::array<Color, InGameLogManager::MessageTypeCount> kColors = {
    Color(0.8f, 1, 0.8f, 1), Color(1, 0.8f, 0.8f, 1), Color(0.7f, 0.4f, 0.7f, 1), Color(0.8f, 0.8f, 0.8f, 1),
    Color(0.8f, 0.8f, 1, 1),  Color(1, 1, 0.8f, 1),    Color(1, 1, 0.8f, 1),       Color(1, 0, 0, 1),
    Color(1, 0.8f, 0.1f, 1),  Color(1, 0.5f, 0.5f, 1), Color(0, 0.5f, 1, 1),       Color(1, 0.5f, 1, 1),
    Color(0, 0.8f, 0, 1),     Color(1, 1, 1, 1),       Color(1, 1, 1, 1),          Color(1, 0, 0, 1)};

// A type outside the table falls back to entry 0, so a value of 16 or -1 with "50" reads "50$" in
// the money colour.
size_t Index(MessageType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < InGameLogManager::MessageTypeCount ? static_cast<size_t>(i) : 0;
}
}  // namespace

InGameLogManager::InGameLogManager() {
    for (size_t i = 0; i < kFormats.size(); ++i) {
        messagePresets[i] = kFormats[i];
        colorPresets[i] = kColors[i];
    }
}

InGameLogManager* InGameLogManager::Instance() {
    if (!instance) throw platform::Exception("InGameLogManager is not initialized");
    return instance.get();
}

void InGameLogManager::Awake() { instance = this; }

void InGameLogManager::OnDestroy() {
    // Only the registered object clears the pointer, so destroying an earlier one after a newer
    // has awoken leaves the newer registered.
    if (instance.get() == this) instance = nullptr;
}


std::string InGameLogManager::Format(MessageType type, const std::string& specificString) {
    std::string text = kFormats[Index(type)];
    const size_t at = text.find("{0}");
    // Replaces the first placeholder only, and the inserted text is not searched again.
    // AddQuestTime with "30" turns "+{0} seconds" into "+30 seconds".
    if (at != std::string::npos) text.replace(at, 3, specificString);
    return text;
}

Color InGameLogManager::ColorOf(MessageType type) {
    return kColors[Index(type)];
}

void InGameLogManager::RegisterNewMessage(MessageType messageType, const std::string& specificString) {
    if (!TextSample) {
        platform::Debug::LogError("InGameLogManager: no line template");
        return;
    }
    platform::GameObject* line = PoolManager::Instance()->GetFromPool(TextSample->gameObject());
    if (InGameLogPanel) line->transform()->SetParent(InGameLogPanel->transform(), false);
    line->transform()->set_localScale(platform::Vector3::one());
    Text* text = line->GetComponent<Text>();
    if (!text) return;
    text->set_text(Format(messageType, specificString));
    text->set_color(colorPresets[Index(messageType)]);
    // The line stays hidden until its turn comes in Update, which switches it on.
    line->SetActive(false);
    messageStack.emplace_back(text);
}

// The starting value of -1000 lets the first message through at once. With a spacing of 0.5, a
// line shown at 10.0 holds the next back until the time is past 10.5.
bool InGameLogManager::LogFree() const { return platform::Time::time() > lastMessageShowedTime + StartedShowTime; }

void InGameLogManager::Update() {
    if (!StartTextPosition || !StartTextPosition->gameObject()->activeInHierarchy()) return;
    // Lines whose objects went away while waiting are dropped.
    std::erase_if(messageStack, [](const platform::Ref<Text>& t) { return !t; });
    if (!messageStack.empty() && LogFree()) {
        // The bare pointer is taken first, because the erase below destroys the reference at the
        // front.
        Text* line = messageStack.front().get();
        messageStack.erase(messageStack.begin());
        if (auto* rect = line->gameObject()->GetComponent<platform::RectTransform>())
            rect->set_anchoredPosition(StartTextPosition->anchoredPosition());
        line->gameObject()->SetActive(true);
        // RemoveLater gives up at once on a line that is not in showedMessage, so the line is
        // added before its routine is started.
        showedMessage.emplace_back(line);
        const int id = line->gameObject()->GetInstanceID();
        auto it = removals.find(id);
        if (it != removals.end() && it->second.running()) {
            platform::Debug::LogWarning("InGameLogManager: Unexpected logic, skipping message: " + line->text());
        } else {
            removals[id] = StartRoutine(RemoveLater(platform::Ref<Text>(line)));
            lastMessageShowedTime = platform::Time::time();
        }
    }
    std::erase_if(showedMessage, [](const platform::Ref<Text>& t) { return !t; });
    // With a maximum of 4, the showing of a fourth line takes the oldest down in the same frame,
    // leaving three. The test for an empty list protects front() when the maximum is zero or less.
    if (static_cast<int>(showedMessage.size()) >= MaxMessageCount && !showedMessage.empty()) {
        Text* oldest = showedMessage.front().get();
        auto it = removals.find(oldest->gameObject()->GetInstanceID());
        // The routine is stopped before Remove erases its handle; left running, it would remove
        // the line a second time, perhaps after the pool had handed the object out again.
        if (it != removals.end()) StopRoutine(it->second);
        Remove(oldest);
    }
}

// The line is passed as a reference, not a bare pointer, so that after the wait the routine can
// tell whether it still exists.
platform::Routine InGameLogManager::RemoveLater(platform::Ref<Text> line) {
    if (!line || std::find(showedMessage.begin(), showedMessage.end(), line) == showedMessage.end()) co_return;
    co_await platform::WaitForSeconds(MessageLifeTime);
    if (line) Remove(line.get());
}

void InGameLogManager::Remove(Text* line) {
    std::erase_if(showedMessage, [line](const platform::Ref<Text>& t) { return t.get() == line; });
    // Pooled objects keep their instance id, so the entry must go before the same object is shown
    // again.
    removals.erase(line->gameObject()->GetInstanceID());
    if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(line->gameObject());
}
