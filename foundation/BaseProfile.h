#pragma once
// The save layer: every value kept across runs goes into the settings store as typed JSON text
// under "v1_3_" + name, one key per value and one per array element, flushed at once.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "foundation/VerdanSerializier.h"
#include "platform/core/Exception.h"
#include "platform/core/Log.h"
#include "platform/core/Serializer.h"
#include "platform/store/SettingsStore.h"

class BaseProfile {
public:
    static constexpr const char* KeyPrefix = "v1_3_";

    // Raised by GetValue when a key holds nothing readable.
    class NullValueStoredExeption : public platform::Exception {
    public:
        explicit NullValueStoredExeption(const std::string& key)
            : platform::Exception("No readable value stored with key = " + key) {}
    };

    template <class T>
    static void StoreValue(const T& value, const std::string& name) {
        Put(value, name);
        platform::SettingsStore::Save();
    }
    static void StoreValue(const char* value, const std::string& name) { StoreValue(std::string(value), name); }

    // The stored value; when it is missing, unreadable or not convertible to T, the default is
    // stored under the name and returned.
    template <class T>
    static T ResolveValue(const std::string& name, const T& defaultValue) {
        T value{};
        bool parseError = false;
        if (TryRead(name, value, parseError)) return value;
        StoreValue(defaultValue, name);
        return defaultValue;
    }

    // Like ResolveValue, but writes nothing: a missing or unreadable value gives T's default.
    template <class T>
    static T ResolveValueWitoutDefault(const std::string& name) {
        T value{};
        bool parseError = false;
        if (TryRead(name, value, parseError)) return value;
        if (parseError) platform::Debug::Log(std::string("BaseProfile: Error loading value with key = ") + KeyPrefix + name);
        return T{};
    }

    template <class T>
    static T GetValue(const std::string& name) {
        T value{};
        bool parseError = false;
        if (!TryRead(name, value, parseError)) throw NullValueStoredExeption(KeyPrefix + name);
        return value;
    }

    // Arrays: the count under name + "Length", element i under name + i. Elements past a new,
    // shorter count stay in the store; readers never look past the count. One array is written
    // in one commit, so a crash never leaves a count beside elements of another save.
    template <class T>
    static void StoreArray(const std::vector<T>& values, const std::string& name) {
        Put<int>(static_cast<int>(values.size()), name + "Length");
        for (size_t i = 0; i < values.size(); ++i) Put<T>(values[i], name + std::to_string(i));
        platform::SettingsStore::Save();
    }

    // Nothing (not an empty array) when the count is 0; a missing count is stored as 0.
    template <class T>
    static std::optional<std::vector<T>> ResolveArray(const std::string& name) {
        int count = ArrayCount(name);
        if (count <= 0) return std::nullopt;
        std::vector<T> values;
        values.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) values.push_back(ResolveValueWitoutDefault<T>(name + std::to_string(i)));
        return values;
    }

    template <class T>
    static void StoreLastElementOfArray(const T& value, const std::string& name) {
        int count = std::max(ArrayCount(name), 0);  // below INT_MAX: bounded by the store's size
        Put<int>(count + 1, name + "Length");
        Put<T>(value, name + std::to_string(count));
        platform::SettingsStore::Save();
    }

    template <class T>
    static void ClearArray(const std::string& name) {
        bool damaged = false;
        int count = ArrayCount(name, &damaged);
        if (count == 0 && !damaged) return;
        for (int i = 0; i < count; ++i) platform::SettingsStore::DeleteKey(KeyPrefix + name + std::to_string(i));
        StoreValue<int>(0, name + "Length");
    }

    static bool HasKey(const std::string& name);
    static void ClearValue(const std::string& name);

    // A read value as T (a nullable T takes its inner type); nothing gives T's default, a value
    // that does not convert raises platform::InvalidOperationException.
    template <class T>
    static T To(const platform::Box& value) {
        T result{};
        if (value.IsNull()) return result;
        if (!platform::json::BoxTo(value, result))
            throw platform::InvalidOperationException("Invalid cast from '" + value.Type()->FullName() + "' to '" +
                                                      platform::json::Codec<T>::Declared().FullName() + "'.");
        return result;
    }

    // New game (also run by the save migration): clears progress, keeps the system settings,
    // the lifetime totals and everything not named here.
    static void ClearBaseProfileWithoutSystemSettings();
    // The partial reset the mission chain runs: the same without the counters.
    static void ClearBaseDataAtlastLevel();
    // Deletes every key of the settings store, plain keys included.
    static void ClearProfile();

    // Stored as a double, used as a float.
    static float SoundVolume();
    static void SetSoundVolume(float value);
    static float MusicVolume();
    static void SetMusicVolume(float value);
    static bool SkipTraining();
    static void SetSkipTraining(bool value);

private:
    // Sets the value's text without saving. The key and the text are made in strings kept per
    // thread (and type), so writing a value again (a counter's save) takes no memory for them.
    template <class T>
    static void Put(const T& value, const std::string& name) {
        static thread_local std::string key, text;
        key.assign(KeyPrefix).append(name);
        platform::json::SerializeTo(text, value);
        platform::SettingsStore::SetString(key, text);
    }

    // The stored count of an array. A count no save could have written (negative, or more than
    // the store holds values) is damaged: it becomes the number of leading elements that exist,
    // with one error line, so no caller walks billions of missing elements.
    static int ArrayCount(const std::string& name, bool* damaged = nullptr);

    template <class T>
    static bool TryRead(const std::string& name, T& value, bool& parseError) {
        platform::json::Codec<T>::Declared();  // registers T's name before the text is read
        platform::Box box;
        try {
            box = VerdanSerializier::JSONDeserialize(platform::SettingsStore::GetString(KeyPrefix + name));
        } catch (const platform::Exception&) {
            parseError = true;
            return false;
        }
        if (box.IsNull()) return false;
        return platform::json::BoxTo(box, value);
    }

    static void ClearProgress();
};
