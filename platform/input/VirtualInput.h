#pragma once
// Named axes and buttons that on-screen controls write and game code reads by name. A name nobody
// registered reads as 0 or not pressed; asking for it registers it, so a control that comes up later
// feeds the same entry. The registry keeps one axis and one button per name.
//
// Edges: a press or release made during a frame is seen as down or up for the rest of that frame; one
// made between frames (tests, start-up) is seen in the whole next frame.
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// One named axis. Widgets keep the handle they registered and write through it.
class VirtualAxis {
public:
    explicit VirtualAxis(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    float GetValue() const { return value_; }
    void Update(float value) { value_ = value; }

private:
    std::string name_;
    float value_ = 0.0f;
};

class VirtualInput {
public:
    // Registers `name` for a widget and returns its axis. A name already held by another widget logs
    // an error and both share the one axis; a name only read so far is taken over silently.
    static std::shared_ptr<VirtualAxis> RegisterAxis(std::string_view name);
    // Drops one widget's hold on the axis; the entry goes when nobody holds it (reads start again at 0).
    static void UnregisterAxis(std::string_view name);
    static bool AxisExists(std::string_view name);
    static void SetAxis(std::string_view name, float value);
    static float GetAxis(std::string_view name);
    // The virtual value plus the desktop axis of that name when the desktop input knows it.
    static float GetAxisWithDesktop(std::string_view name);

    static void RegisterButton(std::string_view name);
    static void UnregisterButton(std::string_view name);
    static bool ButtonExists(std::string_view name);
    // Held from Press to Release; pressing a held button or releasing a free one makes no edge.
    static void Press(std::string_view name);
    static void Release(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    // Forgets every axis and button (the engine's reset does it too).
    static void Clear();
};

}  // namespace platform
