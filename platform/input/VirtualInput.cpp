/*
 * Keeps named axes and buttons in two maps, where on-screen controls write and game code reads
 * back by name. Axis and Button create a missing entry on lookup, so reader and writer may come in
 * either order and still meet. Button edges are stored as the number of the frame that sees them,
 * so nothing needs clearing per frame. Registrations are counted, and the last one to go erases
 * the entry.
 */
#include "platform/input/VirtualInput.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

namespace platform {
namespace {

struct AxisEntry {
    std::shared_ptr<VirtualAxis> axis;
    int holders = 0;  // widgets that registered the name; 0 for one created by a read
};

struct ButtonEntry {
    bool held = false;
    // -1 means no edge so far.
    int downFrame = -1, upFrame = -1;
    int holders = 0;
};

class VirtualInputSystem final : public EngineSystem {
public:
    // Transparent comparison: lookups by string_view allocate nothing.
    std::map<std::string, AxisEntry, std::less<>> axes;
    std::map<std::string, ButtonEntry, std::less<>> buttons;

    static VirtualInputSystem& Get() {
        static VirtualInputSystem* s = [] {
            auto* sys = new VirtualInputSystem();
            Engine::Instance().AddSystem(sys);
            return sys;
        }();
        return *s;
    }

    // Handles that widgets still hold outlive this but are cut off: the next lookup by name makes
    // a new axis.
    void OnReset() override {
        axes.clear();
        buttons.clear();
    }

    AxisEntry& Axis(std::string_view name) {
        auto it = axes.find(name);
        if (it == axes.end()) {
            it = axes.emplace(std::string(name), AxisEntry{std::make_shared<VirtualAxis>(std::string(name)), 0}).first;
        }
        return it->second;
    }
    ButtonEntry& Button(std::string_view name) {
        auto it = buttons.find(name);
        if (it == buttons.end()) it = buttons.emplace(std::string(name), ButtonEntry{}).first;
        return it->second;
    }
};

VirtualInputSystem& Sys() { return VirtualInputSystem::Get(); }

// The frame in which an edge made now is seen.
int EdgeFrame() {
    // With a frame count of 7, an edge made inside the frame is stamped 7, and one made after it
    // 8.
    int f = Time::frameCount();
    return Engine::Instance().InFrame() ? f : f + 1;
}

}  // namespace

std::shared_ptr<VirtualAxis> VirtualInput::RegisterAxis(std::string_view name) {
    AxisEntry& e = Sys().Axis(name);
    if (e.holders > 0) Debug::LogError("There is already a virtual axis named " + std::string(name) + " registered.");
    // Counted even after the error, so two widgets sharing a name must both unregister before the
    // axis goes.
    ++e.holders;
    return e.axis;
}

void VirtualInput::UnregisterAxis(std::string_view name) {
    auto& axes = Sys().axes;
    auto it = axes.find(name);
    if (it == axes.end()) return;
    // An entry made by a read has 0 holders, so a single unregister removes it too.
    if (--it->second.holders <= 0) {
        it->second.axis->Update(0.0f);  // a widget still holding the handle writes into nothing
        axes.erase(it);
    }
}

bool VirtualInput::AxisExists(std::string_view name) { return Sys().axes.find(name) != Sys().axes.end(); }
void VirtualInput::SetAxis(std::string_view name, float value) { Sys().Axis(name).axis->Update(value); }
float VirtualInput::GetAxis(std::string_view name) { return Sys().Axis(name).axis->GetValue(); }

float VirtualInput::GetAxisWithDesktop(std::string_view name) {
    float v = GetAxis(name);
    // Asking first avoids the exception for unknown names. The sum is not clamped: 0.8 and 0.5
    // give 1.3.
    if (Input::HasAxis(name)) v += Input::GetAxis(name);
    return v;
}

void VirtualInput::RegisterButton(std::string_view name) { ++Sys().Button(name).holders; }

void VirtualInput::UnregisterButton(std::string_view name) {
    auto& buttons = Sys().buttons;
    auto it = buttons.find(name);
    if (it == buttons.end()) return;
    // Held state and edges go with the entry: a button dropped while held gives no up.
    if (--it->second.holders <= 0) buttons.erase(it);
}

bool VirtualInput::ButtonExists(std::string_view name) { return Sys().buttons.find(name) != Sys().buttons.end(); }

void VirtualInput::Press(std::string_view name) {
    ButtonEntry& b = Sys().Button(name);
    if (b.held) return;
    b.held = true;
    b.downFrame = EdgeFrame();
}

void VirtualInput::Release(std::string_view name) {
    ButtonEntry& b = Sys().Button(name);
    if (!b.held) return;
    b.held = false;
    b.upFrame = EdgeFrame();
}

// This read and the two below create a missing entry, after which ButtonExists answers true.
bool VirtualInput::GetButton(std::string_view name) { return Sys().Button(name).held; }
bool VirtualInput::GetButtonDown(std::string_view name) { return Sys().Button(name).downFrame == Time::frameCount(); }
bool VirtualInput::GetButtonUp(std::string_view name) { return Sys().Button(name).upFrame == Time::frameCount(); }

void VirtualInput::Clear() { Sys().OnReset(); }

}  // namespace platform
