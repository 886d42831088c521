#pragma once
// The per-frame table of typed input slots. The camera manager calls GameUpdate once a frame; the current
// preset (a GameInput on the manager's object) fills the table from the on-screen controls and the
// desktop fallbacks, and the player step reads it in the next physics step.
#include <array>
#include <variant>
#include <vector>

#include "camera/InputFilter.h"
#include "camera/InputType.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

// A 2D vector for Pan, Rotate and Move, a float for Zoom, a 3D vector for WaypointPos, a bool for buttons.
using InputValue = std::variant<std::monostate, bool, float, platform::Vector2, platform::Vector3>;

// One slot of the table. Code that says `using namespace platform` names the desktop input
// `platform::Input` to tell the two apart.
struct Input {
    bool Valid = false;  // holds a value for this frame
    InputType Type = InputType::Pan;
    InputValue Value;
    bool Enabled = false;  // writes are accepted
};

using InputArray = std::array<Input, kInputTypeCount>;

// Base of the presets that fill the table.
class GameInput : public platform::GameBehaviour {
public:
    InputFilter mouseFilter{10, 0.5f};
    InputFilter padFilter{10, 0.6f};
    float doubleClickTimeout = 0.0f;

    bool ResetInputArray() const { return resetInputArray_; }
    void set_ResetInputArray(bool on) { resetInputArray_ = on; }

    virtual InputPreset PresetType() const = 0;
    void Awake() override;
    virtual void UpdateInput(InputArray& inputs) = 0;

    // Stores the value and marks the slot valid when the slot is enabled; a disabled slot is left as it was.
    static void SetInput(InputArray& inputs, InputType type, const InputValue& value);

private:
    bool resetInputArray_ = true;
};

class InputManager : public platform::GameBehaviour {
public:
    // The double-click window of the framework presets.
    static float DoubleClickTimeout;
    // Designer switch; the manager itself does not read it.
    bool FilterInput = true;
    // The wanted preset.
    ::InputPreset InputPreset = ::InputPreset::ThirdPerson;
    // Running on a touch device.
    bool MobileInput = false;
    // The table has been filled at least once.
    bool IsValid = false;

    // The registered manager; else the one under the camera root, else a new "CameraInput" there.
    static InputManager* Instance();
    // The registered manager, without making one.
    static InputManager* Existing() { return instance.get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The slot record itself. Out-of-range types throw std::out_of_range.
    Input& GetInput(InputType type) { return inputs_.at(Index(type)); }
    // The slot's value as T while it is valid, else the default. A slot of another type throws
    // std::bad_variant_access: the table does not convert.
    template <class T>
    T GetInput(InputType type, T defaultValue) const {
        const Input& s = inputs_.at(Index(type));
        return s.Valid ? std::get<T>(s.Value) : defaultValue;
    }

    // Makes the first preset of that type current; without one nothing changes.
    void SetInputPreset(::InputPreset preset);
    InputArray& GetInputArray() { return inputs_; }
    GameInput* GetInputPresetCurrent() const { return currInput_.get(); }
    const std::vector<platform::Ref<GameInput>>& GameInputs() const { return gameInputs_; }

    // CameraMove = Pan..Aim, Character = Fire..Ballonthrow, All = every slot; other groups change nothing.
    void EnableInputGroup(InputGroup group, bool status);
    void ResetInputArray();
    // The per-frame refresh; the camera manager calls it before the current mode updates.
    void GameUpdate();

private:
    static size_t Index(InputType t) { return static_cast<size_t>(static_cast<int>(t)); }
    void FindPresets();

    static platform::Ref<InputManager> instance;
    InputArray inputs_;
    std::vector<platform::Ref<GameInput>> gameInputs_;
    platform::Ref<GameInput> currInput_;
};
