#include "camera/DesktopControls.h"

#include <bitset>

#include "camera/CursorLocking.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualInput.h"
#include "platform/scene/Engine.h"

using platform::Input;
using platform::KeyCode;
using platform::VirtualInput;

namespace {

// Every button a player needs on foot; the README lists the same table.
constexpr DesktopControls::Binding kBindings[] = {
    {"Fire", KeyCode::Mouse0, KeyCode::None},
    {"Aim", KeyCode::Mouse1, KeyCode::None},
    {"Reset", KeyCode::Mouse2, KeyCode::None},
    {"Jump", KeyCode::Space, KeyCode::None},
    {"Sprint", KeyCode::LeftShift, KeyCode::None},
    {"Crouch", KeyCode::C, KeyCode::None},
    {"Walk", KeyCode::LeftControl, KeyCode::None},
    {"Jab", KeyCode::Keypad1, KeyCode::E},
    {"Cross", KeyCode::Keypad2, KeyCode::R},
    {"SuperKick", KeyCode::G, KeyCode::None},
    {"ShootRope", KeyCode::Q, KeyCode::None},
    {"Fly", KeyCode::V, KeyCode::None},
    {"Action", KeyCode::F, KeyCode::None},
    {"Laser", KeyCode::L, KeyCode::None},
    {"Flame", KeyCode::X, KeyCode::None},
    {"Webthrow", KeyCode::B, KeyCode::None},
    {"Ballonthrow", KeyCode::N, KeyCode::None},
    {"Bubblethrow", KeyCode::M, KeyCode::None},
};
constexpr size_t kCount = std::size(kBindings);

bool IsMouse(KeyCode key) { return key == KeyCode::Mouse0 || key == KeyCode::Mouse1 || key == KeyCode::Mouse2; }

class DesktopSystem final : public platform::EngineSystem {
public:
    bool active = false;
    std::bitset<kCount> held;  // what the keys press, so a touch on the same button is left alone
    // Mouse buttons pressed while the game held the cursor; a press that began with the cursor
    // free was for the interface (or took the cursor back) and fires nothing.
    std::bitset<kCount> armed;

    // Right after the desktop input (-100) has read the frame's events.
    int Order() const override { return -90; }

    void OnFrameStart() override {
        if (!active) return;
        for (size_t i = 0; i < kCount; ++i) {
            const auto& b = kBindings[i];
            bool down = Input::GetKey(b.key) || (b.altKey != KeyCode::None && Input::GetKey(b.altKey));
            if (IsMouse(b.key)) {
                if (Input::GetKeyDown(b.key)) armed[i] = CursorLocking::IsLocked();
                down = down && armed[i];
            }
            // A key still held keeps its button held: the look area's touch widget lets go of "Aim"
            // and "Fire" when the window's focus changes or its panel closes, though no finger pressed them.
            if (down && (!held[i] || !VirtualInput::GetButton(b.button))) VirtualInput::Press(b.button);
            if (!down && held[i]) VirtualInput::Release(b.button);
            held[i] = down;
        }
        // The mouse looks around only while the game holds the cursor.
        bool look = CursorLocking::IsLocked();
        VirtualInput::SetAxis("Mouse X", look ? Input::GetAxisRaw("Mouse X") * DesktopControls::kMouseLookScale : 0.0f);
        VirtualInput::SetAxis("Mouse Y", look ? Input::GetAxisRaw("Mouse Y") * DesktopControls::kMouseLookScale : 0.0f);
    }

    void ReleaseAll() {
        for (size_t i = 0; i < kCount; ++i) {
            if (held[i]) VirtualInput::Release(kBindings[i].button);
        }
        held.reset();
    }

    void OnReset() override {
        held.reset();  // the registry forgets its buttons in the same reset
        armed.reset();
        active = false;
    }
};

DesktopSystem* g_system = nullptr;

}  // namespace

std::span<const DesktopControls::Binding> DesktopControls::Bindings() { return kBindings; }

void DesktopControls::Install() {
    if (g_system) return;
    g_system = new DesktopSystem();
    platform::Engine::Instance().AddSystem(g_system);
}

void DesktopControls::SetActive(bool active) {
    Install();
    if (!active && g_system->active) g_system->ReleaseAll();
    g_system->active = active;
}

bool DesktopControls::IsActive() { return g_system && g_system->active; }

bool DesktopControls::MouseButtonForGame(KeyCode key) {
    if (!IsActive() || !IsMouse(key)) return false;
    for (size_t i = 0; i < kCount; ++i)
        if (kBindings[i].key == key) return g_system->armed[i] && Input::GetKey(key);
    return false;
}
