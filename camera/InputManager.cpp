#include "camera/InputManager.h"

#include "camera/MobileControls.h"

#include "camera/CameraInstance.h"
#include "camera/DesktopControls.h"
#include "camera/InputWrapper.h"
#include "camera/ThirdPersonInput.h"
#include "platform/input/Input.h"

float InputManager::DoubleClickTimeout = 0.25f;
platform::Ref<InputManager> InputManager::instance;

void GameInput::Awake() {
    mouseFilter = InputFilter(10, 0.5f);
    padFilter = InputFilter(10, 0.6f);
    resetInputArray_ = true;
}

void GameInput::SetInput(InputArray& inputs, InputType type, const InputValue& value) {
    Input& slot = inputs.at(static_cast<size_t>(static_cast<int>(type)));
    if (!slot.Enabled) return;
    slot.Value = value;
    slot.Valid = true;
}

InputManager* InputManager::Instance() {
    if (!instance) instance = CameraInstance::CreateInstance<InputManager>("CameraInput");
    return instance.get();
}

void InputManager::FindPresets() {
    gameInputs_.clear();
    for (GameInput* g : gameObject()->GetComponents<GameInput>()) gameInputs_.emplace_back(g);
}

void InputManager::Awake() {
    instance = this;
    for (int i = 0; i < kInputTypeCount; ++i) {
        inputs_[static_cast<size_t>(i)] = Input{false, static_cast<InputType>(i), InputValue{}, false};
    }
    FindPresets();
    // A manager made on demand has no preset beside it; it gets the game's own so the table still fills.
    if (gameInputs_.empty()) {
        gameObject()->AddComponent<ThirdPersonInput>();
        FindPresets();
    }
    SetInputPreset(InputPreset);
    EnableInputGroup(InputGroup::All, true);
    DesktopControls::Install();
}

void InputManager::Start() {
    // On a touch device the on-screen controls are the input; elsewhere keys and mouse stand in.
    MobileInput = platform::Input::touchSupported();
    DesktopControls::SetActive(!MobileInput);
    // The framework's own touch controls, for its presets on the device.
    if (MobileInput) {
        MobileControls* mobile = MobileControls::Instance();
        mobile->gameObject()->SetActive(true);
        mobile->set_enabled(true);
    }
}

void InputManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void InputManager::SetInputPreset(::InputPreset preset) {
    for (const auto& g : gameInputs_) {
        if (g && g->PresetType() == preset) {
            currInput_ = g;
            InputPreset = preset;
            return;
        }
    }
}

void InputManager::EnableInputGroup(InputGroup group, bool status) {
    int first, last;
    switch (group) {
        case InputGroup::CameraMove: first = 0, last = 5; break;
        // Bubblethrow is left to the All group.
        case InputGroup::Character: first = 6, last = 22; break;
        case InputGroup::All: first = 0, last = kInputTypeCount - 1; break;
        default: return;
    }
    for (int i = first; i <= last; ++i) inputs_[static_cast<size_t>(i)].Enabled = status;
}

void InputManager::ResetInputArray() {
    for (Input& s : inputs_) s.Valid = false;
}

void InputManager::GameUpdate() {
    InputWrapper::Mobile = MobileInput;
    IsValid = true;
    GameInput* current = currInput_.get();
    if (!current) return;  // no preset matched: nothing fills the table
    if (current->ResetInputArray()) ResetInputArray();
    if (current->PresetType() != InputPreset) {
        SetInputPreset(InputPreset);
        current = currInput_.get();
    }
    current->UpdateInput(inputs_);
}
