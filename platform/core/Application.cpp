/*
 * Keeps the process-wide settings that game code reads, and finds and reads data files by relative
 * name. Each folder path is worked out on first use and then kept in a function-local static,
 * which its getter and setter share. ReadDataFile gets its path from FindDataFile, so the same
 * name checks and folder order apply to both.
 */
#include "platform/core/Application.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"

namespace platform {
namespace {

std::string& PersistentPath() {
    // The lambda runs once, on the first call; later changes to the environment have no effect. An
    // empty variable counts as unset because of the second test on each line.
    static std::string path = [] {
        namespace fs = std::filesystem;
        // Used exactly as given, while the next choice gets a subfolder: XDG_DATA_HOME=/x gives
        // /x/hero.
        if (const char* dir = std::getenv("HERO_DATA_DIR"); dir && *dir) return std::string(dir);
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "hero").string();
        if (const char* home = std::getenv("HOME"); home && *home)
            return (fs::path(home) / ".local" / "share" / "hero").string();
        return (fs::current_path() / "userdata").string();
    }();
    return path;
}

std::string& DataPathRef() {
    static std::string path = [] {
        if (const char* dir = std::getenv("HERO_GAME_DATA"); dir && *dir) return std::string(dir);
        return std::string(HERO_SOURCE_DIR) + "/data";
    }();
    return path;
}

std::string& GeneratedPathRef() {
    static std::string path = [] {
        if (const char* dir = std::getenv("HERO_GENERATED_DATA"); dir && *dir) return std::string(dir);
        return std::string(HERO_GENERATED_DATA_DIR);
    }();
    return path;
}

bool g_debugBuild =
#ifdef NDEBUG
    false;
#else
    true;
#endif
bool g_focused = true;
bool g_quit = false;

}  // namespace

int Application::targetFrameRate = -1;
bool Application::runInBackground = false;

// These getters hand out a reference to the live string, so a caller that keeps it sees later Set
// calls. Copy the string to keep the old value.
const std::string& Application::persistentDataPath() { return PersistentPath(); }
const std::string& Application::dataPath() { return DataPathRef(); }
const std::string& Application::generatedDataPath() { return GeneratedPathRef(); }
void Application::SetGeneratedDataPath(const std::string& path) { GeneratedPathRef() = path; }

std::string Application::FindDataFile(const std::string& relative) {
    namespace fs = std::filesystem;
    // Normalising is purely textual and folds inner steps, so "a/../b" becomes "b" and passes,
    // while "a/../../b" becomes "../b" and is refused below.
    fs::path rel = fs::path(relative).lexically_normal();
    // Names come from data files too: nothing may reach outside the data folders.
    if (relative.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return {};
    for (const fs::path& part : rel)
        if (part == "..") return {};
    for (const std::string* root : {&DataPathRef(), &GeneratedPathRef()}) {
        fs::path full = fs::path(*root) / rel;
        // With an error code the check does not throw: a path that can't be examined counts as
        // absent and the next folder is tried.
        std::error_code ec;
        if (fs::is_regular_file(full, ec)) return full.string();
    }
    return {};
}

bool Application::ReadDataFile(const std::string& relative, std::string& text, std::string& problem) {
    std::string path = FindDataFile(relative);
    if (path.empty()) {
        problem = "no such data file";
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        problem = std::string("the data file cannot be read: ") + std::strerror(errno);
        return false;
    }
    // Cleared only once the file is open, so the earlier failures leave the caller's text alone.
    // After a failed read it holds the bytes read so far.
    text.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may change errno.
    int error = errno;
    std::fclose(f);
    if (failed) {
        problem = std::string("the data file cannot be read: ") + std::strerror(error);
        return false;
    }
    return true;
}

void Application::SetPersistentDataPath(const std::string& path) { PersistentPath() = path; }
void Application::SetDataPath(const std::string& path) { DataPathRef() = path; }
bool Application::isDebugBuild() { return g_debugBuild; }
void Application::SetDebugBuild(bool on) { g_debugBuild = on; }
bool Application::isFocused() { return g_focused; }
void Application::SetFocused(bool on) { g_focused = on; }
// Only raises a flag; it stays up until ResetQuitRequest lowers it.
void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }
void Application::ResetQuitRequest() { g_quit = false; }

}  // namespace platform
