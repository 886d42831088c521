#pragma once
// Player settings kept between sessions: typed key-value pairs in one SQLite file.
//
// Values live in memory; reads never touch the disk. Changes reach the file only on Save(),
// which writes all of them in one transaction. The engine calls Save() at application quit.
#include <cstddef>
#include <string>

namespace platform {

class SettingsStore {
public:
    // A key holds one value of one type; setting another type replaces it, and reading it as
    // another type gives the default.
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    // Keys and strings are bytes: quotes, NULs and UTF-8 round-trip exactly.
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    // Keys held, of every type.
    static size_t KeyCount();
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Commits every change since the last Save; on failure nothing is written and the
    // changes stay pending for the next Save (one error line until a Save succeeds again).
    // While another process holds the file's write lock, the first Save waits up to 2 s for it
    // and the later ones try once without waiting, until one gets through.
    static void Save();

    // The store opens on first use at Application::persistentDataPath() + "/prefs.db"; the game
    // opens it there at start-up. Open() switches to another file, saving the current store
    // first. A damaged or empty file is renamed to <path>.corrupt-<UTC yyyyMMddTHHmmssZ> and a
    // fresh store started; a file that can only be read (its folder is not writable) gives its
    // values but saves nothing; a file that cannot be used at all leaves the store working in
    // memory. Each logs one error.
    static void Open(const std::string& path);
    // A store with no file behind it (tests).
    static void OpenInMemory();
    // Saves (waiting for a held write lock once more), then closes; changes that still cannot be
    // written are named as lost in an error line. The next use opens the default file again.
    static void Close();
    // File behind the store; empty when it works in memory or is not open yet.
    static std::string CurrentPath();

    // Transactions committed since the store was opened (diagnostics and tests).
    static long CommitCount();
    // Saves that waited for another process's write lock and still could not write.
    static long LockWaitCount();
};

}  // namespace platform
