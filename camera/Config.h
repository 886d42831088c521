#pragma once
// Named camera parameter sets ("Default", "Aim", "SuperFly", ...) with timed transitions between
// them. Each camera mode and the camera collision read their tuning from the Config on their object.
// The tables come from built-in defaults overlaid by a parameter file named after the class.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camera/OrderedTable.h"
#include "platform/core/Delegate.h"
#include "platform/core/Serializer.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"

class Config : public platform::GameBehaviour {
public:
    enum class ConfigValue : int32_t { Bool = 0, Range = 1, Vector3 = 2, Vector2 = 3, String = 4, Selection = 5 };
    static const char* ConfigValueName(ConfigValue kind);
    static std::optional<ConfigValue> ParseConfigValue(std::string_view name);

    class Param {
    public:
        virtual ~Param() = default;
        virtual ConfigValue Type() const = 0;
        // The parameter-file array: the kind's name, then the payload.
        virtual std::vector<platform::Box> Serialize() const = 0;
        // Fills the record from a file array; false when an element is missing or does not convert.
        virtual bool Deserialize(const std::vector<platform::Box>& array) = 0;
        // Sets this record between p0 and p1 (numbers along t + t^2 - t^3; the rest take p1 at once).
        virtual void Interpolate(const Param& p0, const Param& p1, float t) = 0;
        // Copies the payload of a record of the same kind.
        virtual void Set(const Param& p) = 0;
        virtual std::unique_ptr<Param> Clone() const = 0;
    };
    struct BoolParam;
    struct RangeParam;
    struct Vector3Param;
    struct Vector2Param;
    struct StringParam;
    struct SelectionParam;

    using ParamTable = OrderedTable<std::unique_ptr<Param>>;
    using OnTransitMode = platform::Delegate<void(const std::string&, float)>;
    using OnTransitionStart = platform::Delegate<void(const std::string&, const std::string&)>;

    Config();
    Config(const Config& other);
    ~Config() override;

    // Builds the tables: subclasses add their defaults and read the file, then call the base part.
    virtual void LoadDefault();
    void Awake() override;
    void Update() override;

    // Switching and time.
    bool SetCameraMode(std::string_view name);
    const std::string& GetCurrentMode() const { return currentMode; }
    float GetTransitionTime(std::string_view name) const;
    void AdvanceTransition();
    void AddMode(const std::string& name);
    void DeleteMode(std::string_view name);
    void EnableLiveGUI(bool on) { enableLiveGUI = on; }

    // Running (interpolated) values of the current set; a missing key throws.
    float GetFloat(std::string_view key) const;
    platform::Vector3 GetVector3(std::string_view key) const;
    platform::Vector2 GetVector2(std::string_view key) const;
    bool IsFloat(std::string_view key) const { return currParams.Contains(key); }
    bool IsVector3(std::string_view key) const { return currParams.Contains(key); }
    // The current set's own values.
    bool GetBool(std::string_view key) const { return GetBool(currentMode, key); }
    std::optional<std::string> GetString(std::string_view key) const { return GetString(currentMode, key); }
    std::optional<std::string> GetSelection(std::string_view key) const { return GetSelection(currentMode, key); }
    // The current set's string without a copy; null when absent or not a string.
    const std::string* FindString(std::string_view key) const;
    bool IsBool(std::string_view key) const;
    float GetFloatMin(std::string_view key) const { return GetFloatMin(currentMode, key); }
    float GetFloatMax(std::string_view key) const { return GetFloatMax(currentMode, key); }
    platform::Vector3 GetVector3Direct(std::string_view key) const;

    // By set and key, with fallbacks instead of errors.
    bool GetBool(std::string_view mode, std::string_view key) const;
    float GetFloat(std::string_view mode, std::string_view key) const;
    float GetFloatMin(std::string_view mode, std::string_view key) const;
    float GetFloatMax(std::string_view mode, std::string_view key) const;
    platform::Vector3 GetVector3(std::string_view mode, std::string_view key) const;
    platform::Vector2 GetVector2(std::string_view mode, std::string_view key) const;
    std::optional<std::string> GetString(std::string_view mode, std::string_view key) const;
    std::optional<std::string> GetSelection(std::string_view mode, std::string_view key) const;
    void SetBool(std::string_view mode, std::string_view key, bool value);
    void SetFloat(std::string_view mode, std::string_view key, float value);
    void SetVector3(std::string_view mode, std::string_view key, const platform::Vector3& value);
    void SetVector2(std::string_view mode, std::string_view key, const platform::Vector2& value);
    void SetString(std::string_view mode, std::string_view key, const std::string& value);
    void SetSelection(std::string_view mode, std::string_view key, const std::string& option);
    void SetSelection(std::string_view mode, std::string_view key, int index);

    // Parameter files. The class name names the files.
    virtual std::string ClassName() const { return "Config"; }
    std::string ResourceDir() const;
    std::string DefaultConfigPath() const;
    static constexpr const char* ResourceDirRel = "Config/";
    // Where the developer save key writes: the file the reader reads first, so a saved tuning is
    // what the next run starts with.
    std::string SavePath() const;
    // Overlays the file (else the packaged resource); a file that does not read, or whose sets
    // would break the tables' rules, changes nothing and logs one error.
    void Deserialize(const std::string& path);
    // The same for the text of a parameter file; `file` names it in the error lines.
    void ReadParameters(const std::string& text, const std::string& file);
    bool Serialize(const std::string& path) const;
    // The typed text Serialize writes.
    std::string SerializeToText() const;
    void RefreshResourceAsset();
    void SaveTheFile();
    // The live editor's rows on the developer GUI (inside a window the caller opened).
    void GUIWindow(int windowId);

    // State, in declared order.
    OrderedTable<ParamTable> Params;
    OrderedTable<float> Transitions;
    std::optional<std::string> ResourceAsset;
    platform::Event<const std::string&, float> TransitCallback;
    platform::Event<const std::string&, const std::string&> TransitionStartCallback;
    int ModeIndex = 0;
    bool view = false;
    int id = 0;

    // Builds the sets of the subclasses' default tables.
    static void AddRange(ParamTable& t, const std::string& key, float value, float min, float max);
    static void AddBool(ParamTable& t, const std::string& key, bool value);
    static void AddVector3(ParamTable& t, const std::string& key, const platform::Vector3& value);
    static void AddVector2(ParamTable& t, const std::string& key, const platform::Vector2& value);
    static void AddString(ParamTable& t, const std::string& key, const std::string& value);
    static void AddSelection(ParamTable& t, const std::string& key, int index, std::vector<std::string> options);
    static ParamTable CopyTable(const ParamTable& source);
    // Gives every set the first set's records for the keys it lacks (or holds of another kind).
    static void CompleteSets(OrderedTable<ParamTable>& params);

protected:
    // Puts the sets in order, 0.25 s transitions, overlays the file and makes "Default" current.
    void FinishDefaults(std::vector<std::pair<std::string, ParamTable>> sets);
    // The developer save on the S key (development builds only).
    void CheckSaveKey();
    // While `view` is set, a developer-GUI window shows the live editor (development builds only).
    void ShowLiveEditor(bool on);

private:
    int editorPanel_ = -1;
    std::string nextMode_;  // the set being switched to, in kept room

protected:

public:
    std::string currentMode;
    float transitionTime = 0.0f;
    ParamTable currParams;
    ParamTable oldParams;
    bool enableLiveGUI = false;
    platform::Vector2 scrolling;
    platform::Vector2 WindowPos{10.0f, 10.0f};
    platform::Vector2 WindowSize{400.0f, 800.0f};
    int modeIndex = 0;
    bool showTransitions = false;

    static void CopyParams(const ParamTable& source, ParamTable& target);

private:
    const Param* FindParam(std::string_view mode, std::string_view key) const;
    Param* FindParam(std::string_view mode, std::string_view key);
    template <class P>
    const P* FindAs(std::string_view mode, std::string_view key) const;
    template <class P>
    const P& RunningAs(std::string_view key) const;
    // `error`: why the whole file is refused; `faults`: records refused one by one (not finite, out of
    // their declared range), whose built-in values stand.
    bool Overlay(const std::string& text, OrderedTable<ParamTable>& params, OrderedTable<float>& transitions,
                 std::string& error, std::vector<std::string>& faults) const;
};

struct Config::BoolParam final : Config::Param {
    bool value = false;
    BoolParam() = default;
    explicit BoolParam(bool v) : value(v) {}
    ConfigValue Type() const override { return ConfigValue::Bool; }
    std::vector<platform::Box> Serialize() const override;
    bool Deserialize(const std::vector<platform::Box>& array) override;
    void Interpolate(const Param& p0, const Param& p1, float t) override;
    void Set(const Param& p) override;
    std::unique_ptr<Param> Clone() const override { return std::make_unique<BoolParam>(*this); }
};

struct Config::RangeParam final : Config::Param {
    float value = 0.0f, min = 0.0f, max = 0.0f;
    RangeParam() = default;
    RangeParam(float v, float lo, float hi) : value(v), min(lo), max(hi) {}
    ConfigValue Type() const override { return ConfigValue::Range; }
    std::vector<platform::Box> Serialize() const override;
    bool Deserialize(const std::vector<platform::Box>& array) override;
    void Interpolate(const Param& p0, const Param& p1, float t) override;
    void Set(const Param& p) override;
    std::unique_ptr<Param> Clone() const override { return std::make_unique<RangeParam>(*this); }
};

struct Config::Vector3Param final : Config::Param {
    platform::Vector3 value;
    Vector3Param() = default;
    explicit Vector3Param(const platform::Vector3& v) : value(v) {}
    ConfigValue Type() const override { return ConfigValue::Vector3; }
    std::vector<platform::Box> Serialize() const override;
    bool Deserialize(const std::vector<platform::Box>& array) override;
    void Interpolate(const Param& p0, const Param& p1, float t) override;
    void Set(const Param& p) override;
    std::unique_ptr<Param> Clone() const override { return std::make_unique<Vector3Param>(*this); }
};

struct Config::Vector2Param final : Config::Param {
    platform::Vector2 value;
    Vector2Param() = default;
    explicit Vector2Param(const platform::Vector2& v) : value(v) {}
    ConfigValue Type() const override { return ConfigValue::Vector2; }
    std::vector<platform::Box> Serialize() const override;
    bool Deserialize(const std::vector<platform::Box>& array) override;
    void Interpolate(const Param& p0, const Param& p1, float t) override;
    void Set(const Param& p) override;
    std::unique_ptr<Param> Clone() const override { return std::make_unique<Vector2Param>(*this); }
};

struct Config::StringParam final : Config::Param {
    std::optional<std::string> value;
    StringParam() = default;
    explicit StringParam(std::string v) : value(std::move(v)) {}
    ConfigValue Type() const override { return ConfigValue::String; }
    std::vector<platform::Box> Serialize() const override;
    bool Deserialize(const std::vector<platform::Box>& array) override;
    void Interpolate(const Param& p0, const Param& p1, float t) override;
    void Set(const Param& p) override;
    std::unique_ptr<Param> Clone() const override { return std::make_unique<StringParam>(*this); }
};

struct Config::SelectionParam final : Config::Param {
    int32_t index = 0;
    std::vector<std::string> value;
    SelectionParam() = default;
    SelectionParam(int32_t i, std::vector<std::string> options) : index(i), value(std::move(options)) {}
    ConfigValue Type() const override { return ConfigValue::Selection; }
    std::vector<platform::Box> Serialize() const override;
    bool Deserialize(const std::vector<platform::Box>& array) override;
    void Interpolate(const Param& p0, const Param& p1, float t) override;
    // Copies only the index: the running copy never looks options up.
    void Set(const Param& p) override;
    std::unique_ptr<Param> Clone() const override;
    int Find(std::string_view option) const;
};
