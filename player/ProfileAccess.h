#pragma once
// The player's integers in the profile store.
#include <string>

#if __has_include("foundation/BaseProfile.h")
#include "foundation/BaseProfile.h"
namespace player_profile {
inline int Resolve(const std::string& name, int def) { return BaseProfile::ResolveValue<int>(name, def); }
inline void Store(int value, const std::string& name) { BaseProfile::StoreValue<int>(value, name); }
inline void Clear(const std::string& name) { BaseProfile::ClearValue(name); }
}  // namespace player_profile
#else
// Until the profile store lands: the same prefixed keys, committed at once.
#include "platform/store/PlayerPrefs.h"
namespace player_profile {
inline int Resolve(const std::string& name, int def) {
    const std::string key = "v1_3_" + name;
    if (!platform::PlayerPrefs::HasKey(key)) {
        platform::PlayerPrefs::SetInt(key, def);
        platform::PlayerPrefs::Save();
    }
    return platform::PlayerPrefs::GetInt(key, def);
}
inline void Store(int value, const std::string& name) {
    platform::PlayerPrefs::SetInt("v1_3_" + name, value);
    platform::PlayerPrefs::Save();
}
inline void Clear(const std::string& name) {
    platform::PlayerPrefs::DeleteKey("v1_3_" + name);
    platform::PlayerPrefs::Save();
}
}  // namespace player_profile
#endif
