#pragma once
// The SQLite file behind SettingsStore: opening and checking it, moving damaged files aside,
// loading rows and committing batches of changes.
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/Log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::store {

using PrefValue = std::variant<int, float, std::string>;
using PrefMap = std::unordered_map<std::string, PrefValue>;

class SettingsDatabase {
public:
    SettingsDatabase() = default;
    ~SettingsDatabase();
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    // Opens or creates the store file and loads it into `values`. Lines to log are appended to
    // `log` (the caller emits them outside its lock). Returns false when no file can be written;
    // `values` may still hold what could be read (a file in a folder the game cannot write is
    // read without writing anything).
    bool OpenFile(const std::string& path, PrefMap& values, std::vector<LogEntry>& log);
    // A store with no file; used for tests and as the fallback when the file is unusable.
    void OpenMemory(std::vector<LogEntry>& log);
    void Close();

    // Writes `dirty` keys (present in `values`: stored, absent: deleted) in one transaction,
    // clearing the table first when `deleteAll`, waiting up to `waitMs` for another process's
    // write lock. On failure nothing is written; `busy` tells whether the lock was the reason.
    bool Commit(bool deleteAll, const std::set<std::string>& dirty, const PrefMap& values, int waitMs,
                std::string& error, bool& busy);

    long commits() const { return commits_; }

private:
    // ReadOnly: the values were read, but nothing can be written to the file.
    enum class Verdict { Ok, ReadOnly, Damaged, Unusable };
    // How a file is opened: normally; read-only (its side files must exist or be creatable);
    // as unchanging (no side files at all, for a folder the game cannot write).
    enum class Mode { ReadWrite, ReadOnly, Immutable };
    struct Check {
        Verdict verdict;
        std::string reason;
    };

    Check TryOpen(const std::string& path, Mode mode, PrefMap& values, std::vector<LogEntry>& log);
    bool Prepare(sqlite3* db, std::string& error);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    long commits_ = 0;
};

}  // namespace platform::store
