/*
 * Keeps a camera's tunable parameters as named sets, blends from one set to another over time, and
 * loads, saves and edits them. FinishDefaults takes the built-in sets, lays the parameter file
 * over them and copies "Default" into the two running tables. SetCameraMode then freezes the
 * running values as the start of a blend, and AdvanceTransition, called from Update, moves them
 * towards the set that currentMode names. GetFloat, GetVector2 and GetVector3 with a key alone
 * read the blended values, while the forms that also take a mode read the stored sets.
 */
#include "camera/Config.h"

#include <cmath>
#include <filesystem>
#include <utility>

#include "camera/utils/GUIUtils.h"
#include "camera/utils/IO.h"
#include "platform/render/DevGui.h"
#include "foundation/VerdanSerializier.h"
#include "platform/core/Application.h"
#include "platform/core/Collections.h"
#include "platform/core/JsonParser.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Resources.h"

using platform::Box;
using platform::Vector2;
using platform::Vector3;

namespace {

// The transition curve s(t) = t + t^2 - t^3.
float Curve(float t) { return t + t * t - t * t * t; }
// Weighted so that s = 0 gives exactly a and s = 1 gives exactly b for finite inputs; a finished
// blend therefore lands on the set's own value with no rounding left over.
float Along(float a, float b, float s) { return a * (1.0f - s) + b * s; }

// For readers that have no fallback value to return: asking for a key as the wrong kind throws
// instead of reinterpreting the record.
[[noreturn]] void BadCast() { throw platform::InvalidOperationException("Specified cast is not valid."); }

// Index 0 of a parameter array is the kind name, so callers read their values from index 1. A
// short array and an element that does not convert both give false. Callers chain these reads, so
// a failure may leave earlier fields already overwritten and the record should be dropped.
template <class T>
bool Element(const std::vector<Box>& array, size_t i, T& out) {
    return i < array.size() && platform::json::BoxTo(array[i], out);
}

using Strings = std::vector<std::string>;

}  // namespace

// These names are the first element of each saved array. They must stay equal to the literals in
// the Serialize methods, or saved records could not be read back.
const char* Config::ConfigValueName(ConfigValue kind) {
    switch (kind) {
        case ConfigValue::Bool: return "Bool";
        case ConfigValue::Range: return "Range";
        case ConfigValue::Vector3: return "Vector3";
        case ConfigValue::Vector2: return "Vector2";
        case ConfigValue::String: return "String";
        case ConfigValue::Selection: return "Selection";
    }
    return "";
}

std::optional<Config::ConfigValue> Config::ParseConfigValue(std::string_view name) {
    // Tries the kinds by number, so a new kind needs this bound raised as well as a case in
    // ConfigValueName. The match is exact: "range" is not "Range".
    for (int k = 0; k <= 5; ++k)
        if (name == ConfigValueName(static_cast<ConfigValue>(k))) return static_cast<ConfigValue>(k);
    return std::nullopt;
}

// --- records ---

std::vector<Box> Config::BoolParam::Serialize() const { return {Box::From(std::string("Bool")), Box::From(value)}; }
bool Config::BoolParam::Deserialize(const std::vector<Box>& a) { return Element(a, 1, value); }
// A bool has no halfway value, so the new set's value applies from the first step of the blend,
// whatever t is.
void Config::BoolParam::Interpolate(const Param&, const Param& p1, float) { Set(p1); }
void Config::BoolParam::Set(const Param& p) {
    if (p.Type() == Type()) value = static_cast<const BoolParam&>(p).value;
}

// Saved as kind, value, minimum, maximum, for example ["Range", 2, 0, 10]; Deserialize depends on
// this order.
std::vector<Box> Config::RangeParam::Serialize() const {
    return {Box::From(std::string("Range")), Box::From(value), Box::From(min), Box::From(max)};
}
bool Config::RangeParam::Deserialize(const std::vector<Box>& a) {
    return Element(a, 1, value) && Element(a, 2, min) && Element(a, 3, max);
}
// Called on the running record, with p0 the frozen start and p1 the target set's record. Going
// from 2 to 6 at t = 0.5, the curve gives s = 0.5 + 0.25 - 0.125 = 0.625 and the value becomes
// 0.75 + 3.75 = 4.5. The limits blend the same way. If either side is of another kind the record
// keeps its value.
void Config::RangeParam::Interpolate(const Param& p0, const Param& p1, float t) {
    if (p0.Type() != Type() || p1.Type() != Type()) return;
    const auto& a = static_cast<const RangeParam&>(p0);
    const auto& b = static_cast<const RangeParam&>(p1);
    // The curve's slope falls to zero at t = 1, so a blend starts at full pace and eases into the
    // target without overshooting it.
    float s = Curve(t);
    value = Along(a.value, b.value, s);
    min = Along(a.min, b.min, s);
    max = Along(a.max, b.max, s);
}
void Config::RangeParam::Set(const Param& p) {
    if (p.Type() != Type()) return;
    const auto& o = static_cast<const RangeParam&>(p);
    value = o.value;
    min = o.min;
    max = o.max;
}

std::vector<Box> Config::Vector3Param::Serialize() const {
    return {Box::From(std::string("Vector3")), Box::From(value.x), Box::From(value.y), Box::From(value.z)};
}
bool Config::Vector3Param::Deserialize(const std::vector<Box>& a) {
    return Element(a, 1, value.x) && Element(a, 2, value.y) && Element(a, 3, value.z);
}
// One s serves the three components, so the value moves along the straight line between the two
// vectors.
void Config::Vector3Param::Interpolate(const Param& p0, const Param& p1, float t) {
    if (p0.Type() != Type() || p1.Type() != Type()) return;
    const Vector3& a = static_cast<const Vector3Param&>(p0).value;
    const Vector3& b = static_cast<const Vector3Param&>(p1).value;
    float s = Curve(t);
    value = Vector3(Along(a.x, b.x, s), Along(a.y, b.y, s), Along(a.z, b.z, s));
}
void Config::Vector3Param::Set(const Param& p) {
    if (p.Type() == Type()) value = static_cast<const Vector3Param&>(p).value;
}

std::vector<Box> Config::Vector2Param::Serialize() const {
    return {Box::From(std::string("Vector2")), Box::From(value.x), Box::From(value.y)};
}
// The kind name and two numbers are needed; elements after index 2 are ignored.
bool Config::Vector2Param::Deserialize(const std::vector<Box>& a) { return Element(a, 1, value.x) && Element(a, 2, value.y); }
void Config::Vector2Param::Interpolate(const Param& p0, const Param& p1, float t) {
    if (p0.Type() != Type() || p1.Type() != Type()) return;
    const Vector2& a = static_cast<const Vector2Param&>(p0).value;
    const Vector2& b = static_cast<const Vector2Param&>(p1).value;
    float s = Curve(t);
    value = Vector2(Along(a.x, b.x, s), Along(a.y, b.y, s));
}
void Config::Vector2Param::Set(const Param& p) {
    if (p.Type() == Type()) value = static_cast<const Vector2Param&>(p).value;
}

std::vector<Box> Config::StringParam::Serialize() const {
    // A string without a value is written as a null element, which keeps it distinct from an empty
    // string when it is read back.
    return {Box::From(std::string("String")), value ? Box::From(*value) : Box()};
}
bool Config::StringParam::Deserialize(const std::vector<Box>& a) {
    // Element would report a null as a failed conversion or not according to BoxTo, so length and
    // null are tested here first: a null element is valid and means no value.
    if (a.size() < 2) return false;
    if (a[1].IsNull()) {
        value.reset();
        return true;
    }
    std::string s;
    if (!platform::json::BoxTo(a[1], s)) return false;
    value = std::move(s);
    return true;
}
void Config::StringParam::Interpolate(const Param&, const Param& p1, float) { Set(p1); }
void Config::StringParam::Set(const Param& p) {
    if (p.Type() == Type()) value = static_cast<const StringParam&>(p).value;
}

// The options follow the index, so option k sits at element k + 2. With ["Selection", 1, "Near",
// "Far"] the chosen option is "Far".
std::vector<Box> Config::SelectionParam::Serialize() const {
    std::vector<Box> out{Box::From(std::string("Selection")), Box::From(index)};
    for (const std::string& option : value) out.push_back(Box::From(option));
    return out;
}
// The index is not compared with the number of options here; GetSelection makes that test when the
// option is read.
bool Config::SelectionParam::Deserialize(const std::vector<Box>& a) {
    if (!Element(a, 1, index)) return false;
    // Options read from the array replace the old list instead of being appended to it.
    value.clear();
    for (size_t i = 2; i < a.size(); ++i) {
        std::string option;
        if (!platform::json::BoxTo(a[i], option)) return false;
        value.push_back(std::move(option));
    }
    return true;
}
void Config::SelectionParam::Interpolate(const Param&, const Param& p1, float) { Set(p1); }
void Config::SelectionParam::Set(const Param& p) {
    // Just the index is taken and the option list stays as it is. Code that needs a full copy of a
    // table must copy the options itself, as CopyTable does.
    if (p.Type() == Type()) index = static_cast<const SelectionParam&>(p).index;
}
// The clone has the index but an empty option list, which spares the running tables a copy of the
// strings. Find and GetSelection need the options, so they work on records from the stored sets.
std::unique_ptr<Config::Param> Config::SelectionParam::Clone() const {
    auto copy = std::make_unique<SelectionParam>();
    copy->index = index;
    return copy;
}
// Gives the first match when an option is listed twice, and -1 when there is none.
int Config::SelectionParam::Find(std::string_view option) const {
    for (size_t i = 0; i < value.size(); ++i)
        if (value[i] == option) return static_cast<int>(i);
    return -1;
}

// --- tables ---

namespace {
// Longer than any set's name: switching sets in play takes no heap.
constexpr size_t kModeNameRoom = 48;
}  // namespace

Config::Config() {
    currentMode.reserve(kModeNameRoom);
    nextMode_.reserve(kModeNameRoom);
}

Config::Config(const Config& o)
    : GameBehaviour(o),
      ResourceAsset(o.ResourceAsset),
      ModeIndex(o.ModeIndex),
      view(o.view),
      id(o.id),
      currentMode(o.currentMode),
      transitionTime(o.transitionTime),
      enableLiveGUI(o.enableLiveGUI),
      scrolling(o.scrolling),
      WindowPos(o.WindowPos),
      WindowSize(o.WindowSize),
      modeIndex(o.modeIndex),
      showTransitions(o.showTransitions) {
    // The tables own their records through unique pointers, so each record is cloned; editing the
    // copy's sets leaves the source's sets alone. The callbacks and the editor panel handle are
    // left out, since the panel's function is bound to the source object.
    for (const auto& [name, table] : o.Params) Params.Set(name, CopyTable(table));
    for (const auto& [name, time] : o.Transitions) Transitions.Set(name, time);
    // Whole records, so a copied Selection keeps its options.
    for (const auto& [key, p] : o.currParams) currParams.Set(key, p->Clone());
    for (const auto& [key, p] : o.oldParams) oldParams.Set(key, p->Clone());
    // Copying a string need not carry over its spare capacity, so the room is reserved again.
    currentMode.reserve(kModeNameRoom);
    nextMode_.reserve(kModeNameRoom);
}

Config::~Config() = default;

// Builds a table with its own records in the same order as the source. The order matters because
// the first set's keys drive the blend and the checks on loaded files.
Config::ParamTable Config::CopyTable(const ParamTable& source) {
    ParamTable out;
    out.Reserve(source.size());
    for (const auto& [key, p] : source) {
        auto copy = p->Clone();
        copy->Set(*p);
        // A table copy keeps every option list (only the running copies go without).
        if (p->Type() == ConfigValue::Selection)
            static_cast<SelectionParam&>(*copy).value = static_cast<const SelectionParam&>(*p).value;
        out.Set(key, std::move(copy));
    }
    return out;
}

// Updates records in place where the target already has the key, so repeated mode changes reuse
// them. Keys that are just in the target stay, and a record of a different kind keeps its value
// because Set ignores it.
void Config::CopyParams(const ParamTable& source, ParamTable& target) {
    for (const auto& [key, p] : source) {
        if (auto* existing = target.Find(key)) (*existing)->Set(*p);
        else target.Set(key, p->Clone());
    }
}

void Config::Awake() {}

void Config::Update() { AdvanceTransition(); }

// Puts the same values in both running tables, so the first blend runs from "Default" to "Default"
// and nothing moves. Without a "Default" set the running tables and currentMode are left
// untouched.
void Config::LoadDefault() {
    const ParamTable* defaults = Params.Find("Default");
    if (!defaults) {
        platform::Debug::LogError(ClassName() + ": no \"Default\" parameter set");
        return;
    }
    currentMode = "Default";
    CopyParams(*defaults, currParams);
    CopyParams(Params.At(currentMode), oldParams);
}

// The order of steps matters. The sets are completed and given transition times before the file is
// read, because ReadParameters refuses a set that lacks either. The running tables are filled last
// so that they start with the file's values. The first set passed in decides which keys the others
// must have.
void Config::FinishDefaults(std::vector<std::pair<std::string, ParamTable>> sets) {
    Params.Clear();
    Transitions.Clear();
    for (auto& [name, table] : sets) Params.Set(name, std::move(table));
    CompleteSets(Params);
    // A quarter of a second for each built-in set; the file read next may replace it.
    for (const auto& [name, table] : Params) Transitions.Set(name, 0.25f);
    Deserialize(DefaultConfigPath());
    // The qualified call runs this class's version even if a derived class has its own.
    Config::LoadDefault();
}

// Returns false, with no callback and no restart of the blend, for an unknown set or the one
// already current; a caller may therefore ask for the same mode again and again.
bool Config::SetCameraMode(std::string_view name) {
    if (!Params.Contains(name) || name == currentMode) return false;
    nextMode_.assign(name);
    // Listeners run before the switch: during the call currentMode still names the old set and the
    // running values are still the old ones.
    TransitionStartCallback.Invoke(currentMode, nextMode_);
    // The two names trade places, each keeping its room.
    currentMode.swap(nextMode_);
    transitionTime = 0.0f;
    // The blend starts from the values now in use, not from the old set's stored ones. If a change
    // is interrupted when a value has reached 4.5, the next blend starts at 4.5 and the camera
    // does not jump.
    CopyParams(currParams, oldParams);
    return true;
}

// Returns the fraction of the blend that is done, from 0 to 1, not a time in seconds. With 0.1 s
// elapsed of a 0.25 s transition it gives 0.4; from 0.25 s on it stays at 1.
float Config::GetTransitionTime(std::string_view name) const {
    float time = Transitions.At(name);
    // A zero transition time means the new set at once (never 0 / 0).
    if (!(time > 0.0f)) return 1.0f;
    float t = transitionTime / time;
    return t < 1.0f ? t : 1.0f;
}

// Keeps running after a blend has ended: with t at 1 the running values are set to the target's
// again on each call, so an edit to the current set shows at once. It does nothing until sets are
// loaded and a mode is chosen.
void Config::AdvanceTransition() {
    if (Params.empty() || currentMode.empty()) return;
    transitionTime += platform::Time::deltaTime();
    const ParamTable& target = Params.At(currentMode);
    float t = GetTransitionTime(currentMode);
    // Listeners hear of the steps strictly between start and end. A 0.25 s transition with updates
    // of 0.1 s reports 0.4 and 0.8; the step that reaches 1 is not reported.
    if (t > 0.0f && t < 1.0f) TransitCallback.Invoke(currentMode, t);
    // The first set's key list stands for that of every set, which is why loaded sets are checked
    // against it.
    for (const auto& [key, first] : Params.front().second) {
        (void)first;
        // Every set holds every key (see CompleteSets); a running table missing one skips it.
        auto* current = currParams.Find(key);
        auto* old = oldParams.Find(key);
        auto* next = target.Find(key);
        if (current && old && next) (*current)->Interpolate(**old, **next, t);
    }
}

// The new set starts as a full copy of "Default", option lists included, so it has the keys that a
// blend needs. "Default" must exist.
void Config::AddMode(const std::string& name) {
    ParamTable copy;
    for (const auto& [key, p] : Params.At("Default")) {
        auto clone = p->Clone();
        if (p->Type() == ConfigValue::Selection)
            static_cast<SelectionParam&>(*clone).value = static_cast<const SelectionParam&>(*p).value;
        copy.Set(key, std::move(clone));
    }
    Params.Add(name, std::move(copy));
    Transitions.Set(name, 0.25f);
}

// The set must not be the current one, since AdvanceTransition looks currentMode up on each
// update, nor "Default", which LoadDefault and AddMode copy from.
void Config::DeleteMode(std::string_view name) {
    Params.Remove(name);
    Transitions.Remove(name);
    // The old index could point past the end of the shortened list.
    ModeIndex = 0;
}

// --- readers ---

template <class P>
const P& Config::RunningAs(std::string_view key) const {
    // Reads the blended table, so during a transition the result lies between two sets. P().Type()
    // makes a temporary record just to ask which kind P is.
    const auto& p = currParams.At(key);
    if (p->Type() != P().Type()) BadCast();
    return static_cast<const P&>(*p);
}

float Config::GetFloat(std::string_view key) const { return RunningAs<RangeParam>(key).value; }
Vector3 Config::GetVector3(std::string_view key) const { return RunningAs<Vector3Param>(key).value; }
Vector2 Config::GetVector2(std::string_view key) const { return RunningAs<Vector2Param>(key).value; }

bool Config::IsBool(std::string_view key) const {
    const ParamTable* set = Params.Find(currentMode);
    return set && set->Contains(key);
}

// Reads the current set's stored value and skips the blend: straight after SetCameraMode this is
// already the new set's vector, while GetVector3 with the same key still starts from the old one.
Vector3 Config::GetVector3Direct(std::string_view key) const {
    const auto& p = Params.At(currentMode).At(key);
    if (p->Type() != ConfigValue::Vector3) BadCast();
    return static_cast<const Vector3Param&>(*p).value;
}

// A missing set and a missing key both give null. The pointer belongs to the table and goes stale
// when the record is replaced or the sets are reloaded.
const Config::Param* Config::FindParam(std::string_view mode, std::string_view key) const {
    const ParamTable* set = Params.Find(mode);
    if (!set) return nullptr;
    const auto* p = set->Find(key);
    return p ? p->get() : nullptr;
}

Config::Param* Config::FindParam(std::string_view mode, std::string_view key) {
    ParamTable* set = Params.Find(mode);
    if (!set) return nullptr;
    auto* p = set->Find(key);
    return p ? p->get() : nullptr;
}

template <class P>
const P* Config::FindAs(std::string_view mode, std::string_view key) const {
    // Unlike RunningAs, a wrong kind is treated as a missing key, so the readers built on this
    // return their fallback and do not throw.
    const Param* p = FindParam(mode, key);
    return p && p->Type() == P().Type() ? static_cast<const P*>(p) : nullptr;
}

bool Config::GetBool(std::string_view mode, std::string_view key) const {
    const auto* p = FindAs<BoolParam>(mode, key);
    return p ? p->value : false;
}
// The fallback of -1 can also be a real value; use FindParam where the two must be told apart.
float Config::GetFloat(std::string_view mode, std::string_view key) const {
    const auto* p = FindAs<RangeParam>(mode, key);
    return p ? p->value : -1.0f;
}
float Config::GetFloatMin(std::string_view mode, std::string_view key) const {
    const auto* p = FindAs<RangeParam>(mode, key);
    return p ? p->min : -1.0f;
}
float Config::GetFloatMax(std::string_view mode, std::string_view key) const {
    const auto* p = FindAs<RangeParam>(mode, key);
    return p ? p->max : -1.0f;
}
Vector3 Config::GetVector3(std::string_view mode, std::string_view key) const {
    const auto* p = FindAs<Vector3Param>(mode, key);
    return p ? p->value : Vector3::zero();
}
Vector2 Config::GetVector2(std::string_view mode, std::string_view key) const {
    const auto* p = FindAs<Vector2Param>(mode, key);
    return p ? p->value : Vector2::zero();
}
// A missing key, a wrong kind and a string saved as null all come back as no value.
std::optional<std::string> Config::GetString(std::string_view mode, std::string_view key) const {
    const auto* p = FindAs<StringParam>(mode, key);
    return p ? p->value : std::nullopt;
}
// Returns a pointer into the stored record to avoid a copy. It is valid until the record is
// changed or replaced, for example by SetString or a reload, so it should not be kept.
const std::string* Config::FindString(std::string_view key) const {
    const auto* p = FindAs<StringParam>(currentMode, key);
    return p && p->value ? &*p->value : nullptr;
}

std::optional<std::string> Config::GetSelection(std::string_view mode, std::string_view key) const {
    const auto* p = FindAs<SelectionParam>(mode, key);
    // The sign is tested before the cast, because a negative index would turn into a huge unsigned
    // number.
    if (!p || p->index < 0 || static_cast<size_t>(p->index) >= p->value.size()) return std::nullopt;
    return p->value[static_cast<size_t>(p->index)];
}

// --- writers ---

namespace {
// Swaps in a new record, but just for a key the set already has, so a set cannot gain keys that
// the others lack. Pointers to the old record go stale. The caller must pass the kind declared for
// the key, since Interpolate skips records whose kinds differ.
template <class P, class V>
void Replace(Config::ParamTable* set, std::string_view key, V value) {
    if (!set) return;
    if (auto* slot = set->Find(key)) *slot = std::make_unique<P>(std::move(value));
}
}  // namespace

void Config::SetBool(std::string_view mode, std::string_view key, bool value) { Replace<BoolParam>(Params.Find(mode), key, value); }
void Config::SetVector3(std::string_view mode, std::string_view key, const Vector3& value) {
    Replace<Vector3Param>(Params.Find(mode), key, value);
}
void Config::SetVector2(std::string_view mode, std::string_view key, const Vector2& value) {
    Replace<Vector2Param>(Params.Find(mode), key, value);
}
void Config::SetString(std::string_view mode, std::string_view key, const std::string& value) {
    Replace<StringParam>(Params.Find(mode), key, value);
}
// Writes into the existing record so that its limits survive; the value is stored as given,
// without clamping to them.
void Config::SetFloat(std::string_view mode, std::string_view key, float value) {
    Param* p = FindParam(mode, key);
    if (p && p->Type() == ConfigValue::Range) static_cast<RangeParam*>(p)->value = value;
}
// An option that is not in the list leaves the selection as it was.
void Config::SetSelection(std::string_view mode, std::string_view key, const std::string& option) {
    Param* p = FindParam(mode, key);
    if (!p || p->Type() != ConfigValue::Selection) return;
    auto* s = static_cast<SelectionParam*>(p);
    int i = s->Find(option);
    if (i >= 0) s->index = i;
}
// The index is stored unchecked; if it is out of range, GetSelection returns no value.
void Config::SetSelection(std::string_view mode, std::string_view key, int index) {
    Param* p = FindParam(mode, key);
    if (p && p->Type() == ConfigValue::Selection) static_cast<SelectionParam*>(p)->index = index;
}

// --- table builders for the default tables ---

void Config::AddRange(ParamTable& t, const std::string& key, float value, float min, float max) {
    t.Set(key, std::make_unique<RangeParam>(value, min, max));
}
void Config::AddBool(ParamTable& t, const std::string& key, bool value) { t.Set(key, std::make_unique<BoolParam>(value)); }
void Config::AddVector3(ParamTable& t, const std::string& key, const Vector3& value) {
    t.Set(key, std::make_unique<Vector3Param>(value));
}
void Config::AddVector2(ParamTable& t, const std::string& key, const Vector2& value) {
    t.Set(key, std::make_unique<Vector2Param>(value));
}
void Config::AddString(ParamTable& t, const std::string& key, const std::string& value) {
    t.Set(key, std::make_unique<StringParam>(value));
}
void Config::AddSelection(ParamTable& t, const std::string& key, int index, std::vector<std::string> options) {
    t.Set(key, std::make_unique<SelectionParam>(index, std::move(options)));
}

// --- files ---

std::string Config::ResourceDir() const {
    return platform::Application::dataPath() + "/Prefabs/Managers/GameCamera/Resources/Config/";
}
// The class name is the file name, so each class reports and reads its own parameter file, and
// renaming a class changes the file it looks for.
std::string Config::DefaultConfigPath() const { return ResourceDir() + ClassName() + ".json"; }
std::string Config::SavePath() const { return DefaultConfigPath(); }

void Config::RefreshResourceAsset() { ResourceAsset = platform::Resources::LoadText(std::string(ResourceDirRel) + ClassName()); }

namespace {

bool Finite(float f) { return std::isfinite(f); }

// Why a record read from a file cannot stand in for `builtIn` (its declared range); empty when it can.
std::string RecordFault(const Config::Param& record, const Config::Param* builtIn) {
    using CV = Config::ConfigValue;
    switch (record.Type()) {
        case CV::Range: {
            const auto& r = static_cast<const Config::RangeParam&>(record);
            // This test comes first because comparisons with a NaN are false, so a NaN would pass
            // both range tests below.
            if (!Finite(r.value) || !Finite(r.min) || !Finite(r.max)) return "is not a finite number";
            if (r.min > r.max) return "has its minimum above its maximum";
            // The built-in limits judge the value, not the limits in the file. With a built-in
            // range of 0 to 10, a record with value 12 and limits 0 to 20 is still refused.
            if (builtIn && builtIn->Type() == CV::Range) {
                const auto& declared = static_cast<const Config::RangeParam&>(*builtIn);
                if (r.value < declared.min || r.value > declared.max)
                    return "is outside its range " + platform::json::FormatDouble(declared.min) + " to " +
                           platform::json::FormatDouble(declared.max);
            }
            return {};
        }
        case CV::Vector3: {
            const auto& v = static_cast<const Config::Vector3Param&>(record).value;
            return Finite(v.x) && Finite(v.y) && Finite(v.z) ? std::string() : "is not a finite vector";
        }
        case CV::Vector2: {
            const auto& v = static_cast<const Config::Vector2Param&>(record).value;
            return Finite(v.x) && Finite(v.y) ? std::string() : "is not a finite vector";
        }
        // Bools, strings and selections have no numeric range to check.
        default: return {};
    }
}

}  // namespace

// Lays the text's records over params and transitions, with two levels of failure. A false return
// with error set means the whole text is refused; entries in faults are single values that were
// skipped while the rest was applied. Changes are made along the way, so after a false return both
// tables may be half changed and the caller must pass copies.
bool Config::Overlay(const std::string& text, OrderedTable<ParamTable>& params, OrderedTable<float>& transitions,
                     std::string& error, std::vector<std::string>& faults) const {
    Box root;
    try {
        root = VerdanSerializier::JSONDeserialize(text);
    } catch (const platform::json::ParseError& e) {
        error = e.what();
        return false;
    }
    using Map = platform::Dictionary<std::string, Box>;
    using FloatMap = platform::Dictionary<std::string, float>;
    const ParamTable* defaults = Params.Find("Default");
    const Map* top = root.As<Map>();
    if (!top) {
        error = "the text is not a typed map of parameter sets";
        return false;
    }
    for (const auto& [setName, value] : *top) {
        // "Transitions" is a reserved name at the top level and cannot be used for a parameter
        // set.
        if (setName == "Transitions") {
            // The times may arrive as a map of floats, which is the form SerializeToText writes,
            // or as a map of boxed values that are converted one by one.
            if (const FloatMap* times = value.As<FloatMap>()) {
                for (const auto& [name, time] : *times) {
                    if (Finite(time) && time >= 0.0f) transitions.Set(name, time);
                    else faults.push_back("Transitions/" + name + " is not a finite time of 0 or more");
                }
            } else if (const Map* boxed = value.As<Map>()) {
                for (const auto& [name, time] : *boxed) {
                    float f = 0.0f;
                    if (!platform::json::BoxTo(time, f)) {
                        error = "transition time of \"" + name + "\" is not a number";
                        return false;
                    }
                    if (Finite(f) && f >= 0.0f) transitions.Set(name, f);
                    else faults.push_back("Transitions/" + name + " is not a finite time of 0 or more");
                }
            }
            continue;
        }
        const Map* inner = value.As<Map>();
        // A top-level entry that is not a map is passed over without failing the text.
        if (!inner) continue;
        for (const auto& [key, entry] : *inner) {
            const auto* array = entry.As<std::vector<Box>>();
            std::string kindName;
            if (!array || array->empty() || !platform::json::BoxTo((*array)[0], kindName)) {
                error = "\"" + setName + "/" + key + "\" is not a parameter array";
                return false;
            }
            auto kind = ParseConfigValue(kindName);
            if (!kind) {
                error = "\"" + setName + "/" + key + "\" has the unknown kind \"" + kindName + "\"";
                return false;
            }
            std::unique_ptr<Param> record;
            // Makes an empty record of the named kind for Deserialize to fill. The six cases cover
            // each kind that ParseConfigValue can return.
            switch (*kind) {
                case ConfigValue::Bool: record = std::make_unique<BoolParam>(); break;
                case ConfigValue::Range: record = std::make_unique<RangeParam>(); break;
                case ConfigValue::Vector3: record = std::make_unique<Vector3Param>(); break;
                case ConfigValue::Vector2: record = std::make_unique<Vector2Param>(); break;
                case ConfigValue::String: record = std::make_unique<StringParam>(); break;
                case ConfigValue::Selection: record = std::make_unique<SelectionParam>(); break;
            }
            if (!record->Deserialize(*array)) {
                error = "\"" + setName + "/" + key + "\" does not convert to a " + kindName + " parameter";
                return false;
            }
            // Every key of this class is in its built-in "Default": any other means another
            // class's file (or one damaged beyond use), refused whole.
            const std::unique_ptr<Param>* declared = defaults ? defaults->Find(key) : nullptr;
            if (defaults && (!declared || (*declared)->Type() != *kind)) {
                error = "\"" + setName + "/" + key + "\" is no " + kindName + " parameter of " + ClassName() +
                        " (a parameter file of another class?)";
                return false;
            }
            ParamTable* set = params.Find(setName);
            const std::unique_ptr<Param>* current = set ? set->Find(key) : nullptr;
            // The limits come from the same set's record where there is one. A set that is new in
            // the file has none yet, so the record in "Default" is used.
            std::string fault = RecordFault(*record, current ? current->get() : declared ? declared->get() : nullptr);
            if (!fault.empty()) {
                faults.push_back(setName + "/" + key + " " + fault);
                continue;
            }
            // The set is created with its first accepted record, so a new set whose records are
            // all faulty is not added. Keys the file does not mention keep the values they had.
            if (!set) set = &params.Set(setName, ParamTable());
            set->Set(key, std::move(record));
        }
    }
    return true;
}

void Config::Deserialize(const std::string& path) {
    // The file on disk comes first and the bundled resource is the fallback; an empty file counts
    // as a missing one.
    std::optional<std::string> text = CameraFramework::IO::ReadTextFile(path);
    std::string file = path;
    if (!text || text->empty()) {
        // Loaded once and kept, so later reads reuse the text until RefreshResourceAsset is
        // called. With neither source the present values stay, and nothing is logged.
        if (!ResourceAsset) RefreshResourceAsset();
        text = ResourceAsset;
        file = "Resources/" + std::string(ResourceDirRel) + ClassName();
    }
    if (!text || text->empty()) return;
    ReadParameters(*text, file);
}

// Works in three stages: overlay the text on copies, put back or drop sets that do not match the
// first one, then replace the live tables in one go. The running tables are not touched, so the
// new values reach them through LoadDefault or the next AdvanceTransition.
void Config::ReadParameters(const std::string& text, const std::string& file) {

    // Work on copies so that a file that fails halfway changes nothing.
    OrderedTable<ParamTable> params;
    for (const auto& [name, table] : Params) params.Set(name, CopyTable(table));
    OrderedTable<float> transitions;
    for (const auto& [name, time] : Transitions) transitions.Set(name, time);
    std::string error;
    std::vector<std::string> faults;
    if (!Overlay(text, params, transitions, error, faults)) {
        platform::Debug::LogError("Camera parameters " + ClassName() + " (" + file + "): " + error +
                                  "; the built-in values stand");
        return;
    }
    for (const std::string& fault : faults)
        platform::Debug::LogError("Camera parameters " + ClassName() + " (" + file + "): " + fault +
                                  "; the built-in value stands");
    // A set without every key of the first set (of the same kind) or without a transition time would
    // fail on every frame it is current: it is refused here once and the built-in set stands.
    if (!params.empty()) {
        const ParamTable& first = params.front().second;
        // The names are collected first because the loop below replaces and removes sets, which
        // must not happen while params is being walked.
        std::vector<std::string> refused;
        for (const auto& [name, table] : params) {
            bool ok = transitions.Contains(name);
            for (const auto& [key, p] : first) {
                const auto* mine = table.Find(key);
                if (!mine || (*mine)->Type() != p->Type()) ok = false;
            }
            if (!ok) refused.push_back(name);
        }
        for (const std::string& name : refused) {
            platform::Debug::LogError("Camera parameters " + ClassName() + ": set \"" + name +
                                      "\" lacks keys of \"" + params.front().first +
                                      "\" or a transition time; it is not used");
            // A built-in set returns with its built-in values, losing the file's changes to it; a
            // set known just from the file is removed.
            if (const ParamTable* builtIn = Params.Find(name)) params.Set(name, CopyTable(*builtIn));
            else params.Remove(name);
            // A set that was put back still needs a time, or it would lack one when it becomes
            // current.
            if (!transitions.Contains(name) && params.Contains(name)) transitions.Set(name, 0.25f);
        }
        CompleteSets(params);
    }
    // Moving the tables in frees the old records, so pointers obtained earlier from FindParam or
    // FindString go stale here.
    Params = std::move(params);
    Transitions = std::move(transitions);
}

void Config::CompleteSets(OrderedTable<ParamTable>& params) {
    // A set put back from the built-in tables may lack keys the first set has: it takes the first
    // set's records, so a transition finds every key.
    if (params.empty()) return;
    const ParamTable& first = params.front().second;
    bool skip = true;
    for (auto& [name, table] : params) {
        // exchange returns true once and false from then on, so the first set is skipped: it is
        // the reference the others are compared with.
        if (std::exchange(skip, false)) continue;
        for (const auto& [key, p] : first) {
            auto* mine = table.Find(key);
            // A key that is present with the right kind keeps its own value; this step fills gaps
            // and does not reset anything.
            if (mine && (*mine)->Type() == p->Type()) continue;
            auto copy = p->Clone();
            copy->Set(*p);
            if (p->Type() == ConfigValue::Selection)
                static_cast<SelectionParam&>(*copy).value = static_cast<const SelectionParam&>(*p).value;
            // A record of the wrong kind is overwritten in its slot, while a missing key is added.
            if (mine) *mine = std::move(copy);
            else table.Set(key, std::move(copy));
        }
    }
}

// Writes a map from set name to a map from key to parameter array, the layout that Overlay reads,
// so a saved file can be loaded again.
std::string Config::SerializeToText() const {
    using Map = platform::Dictionary<std::string, Box>;
    Map top;
    for (const auto& [name, table] : Params) {
        Map set;
        for (const auto& [key, p] : table) set[key] = Box::From(p->Serialize());
        top[name] = Box::From(std::move(set));
    }
    // A lone set has no other set to change to, so its time is left out; on loading, the time
    // given in FinishDefaults remains.
    if (Params.size() > 1) {
        platform::Dictionary<std::string, float> times;
        for (const auto& [name, time] : Transitions) times[name] = time;
        top["Transitions"] = Box::From(std::move(times));
    }
    return VerdanSerializier::JSONSerialize(top);
}

bool Config::Serialize(const std::string& path) const {
    std::string text = SerializeToText();
    if (text.empty()) return false;
    // The error code overload keeps a failed directory creation from throwing; the outcome then
    // depends on whether the file itself can be written.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return CameraFramework::IO::WriteTextFile(path, text);
}

void Config::SaveTheFile() {
    platform::Debug::Log("path: " + SavePath());
    Serialize(SavePath());
}

// The build check comes first, so a release build does not even look at the key.
void Config::CheckSaveKey() {
    // Tuning is saved only by developers; a player's S key walks backwards.
    if (platform::Application::isDebugBuild() && platform::Input::GetKeyDown(platform::KeyCode::S)) SaveTheFile();
}

// --- live editor ---

void Config::ShowLiveEditor(bool on) {
    // A negative editorPanel_ means no panel is registered, so asking twice for the editor adds
    // one panel, not two.
    if (on && editorPanel_ < 0 && platform::Application::isDebugBuild()) {
        // The function holds this object's address, so ShowLiveEditor(false) must be called before
        // the object is destroyed.
        editorPanel_ = platform::DevGui::AddPanel([this] {
            // While view is false the panel stays registered but draws nothing; setting view again
            // brings the window back. Closing the window clears view in the same way.
            if (!view) return;
            bool open = true;
            if (platform::DevGui::Begin("Camera parameters: " + ClassName(), &open, platform::Rect(10, 10, 400, 800)))
                GUIWindow(id);
            // Called whether or not Begin returned true, to keep the pair balanced.
            platform::DevGui::End();
            if (!open) view = false;
        });
    } else if (!on && editorPanel_ >= 0) {
        platform::DevGui::RemovePanel(editorPanel_);
        editorPanel_ = -1;
    }
}

// Edits the stored sets directly. A change to the current set reaches the camera through
// AdvanceTransition, and it is lost on exit unless the file is saved.
void Config::GUIWindow(int) {
    using CameraFramework::GUIUtils;
    if (Params.empty()) return;
    platform::DevGui::BeginScrollView("Params", platform::Vector2(380, 700));
    std::vector<std::string> names{"All"};
    for (const auto& [name, table] : Params) names.push_back(name);
    // The filter never reports a change, so every set shows.
    GUIUtils::Selection("Show modes", names, modeIndex);
    for (auto& [name, table] : Params) {
        GUIUtils::Separator(name, 23.0f);
        for (auto& [key, record] : table) {
            bool changed = false;
            // The set name is part of the label because the sets share their keys; without it two
            // controls would have the same label.
            std::string label = name + "/" + key;
            switch (record->Type()) {
                case ConfigValue::Bool: changed = GUIUtils::Toggle(label, static_cast<BoolParam&>(*record).value); break;
                case ConfigValue::Range: {
                    auto& r = static_cast<RangeParam&>(*record);
                    changed = GUIUtils::SliderEdit(label, r.min, r.max, r.value);
                    break;
                }
                case ConfigValue::Vector3: changed = GUIUtils::Vector3(label, static_cast<Vector3Param&>(*record).value); break;
                case ConfigValue::Vector2: changed = GUIUtils::Vector2(label, static_cast<Vector2Param&>(*record).value); break;
                case ConfigValue::String: {
                    auto& sp = static_cast<StringParam&>(*record);
                    // A string without a value is shown as empty text, and it is given a value
                    // just when the user changes it.
                    std::string text = sp.value.value_or("");
                    if ((changed = GUIUtils::String(label, text))) sp.value = text;
                    break;
                }
                case ConfigValue::Selection: {
                    auto& sel = static_cast<SelectionParam&>(*record);
                    changed = GUIUtils::Selection(label, sel.value, sel.index);
                    break;
                }
            }
            // The record is edited in place; the rest of this set waits for the next pass.
            if (changed) break;
        }
    }
    if (Params.size() > 1) {
        GUIUtils::Toggle("Show transitions", showTransitions);
        if (showTransitions) {
            GUIUtils::Separator("Transitions", 23.0f);
            // The slider runs from 0 to 2 seconds. Zero is a valid choice: GetTransitionTime then
            // returns 1 and the new set applies at once.
            for (auto& [name, time] : Transitions)
                if (GUIUtils::SliderEdit(name, 0.0f, 2.0f, time)) break;
        }
    }
    platform::DevGui::EndScrollView();
}
