#include "platform/store/SettingsDatabase.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <tuple>

namespace platform::store {
namespace {

namespace fs = std::filesystem;

// Row type codes in the file; never renumber, files on players' disks use them.
constexpr int kTypeInt = 1;
constexpr int kTypeFloat = 2;
constexpr int kTypeString = 3;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key BLOB PRIMARY KEY NOT NULL, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval BLOB) WITHOUT ROWID";
constexpr const char* kUpsertSql = "INSERT OR REPLACE INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char* kEraseSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kClearSql = "DELETE FROM prefs";

// Damage means the bytes are wrong; anything else (locks, permissions, I/O) may pass.
bool IsDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Runs one statement to completion; the statement is finalized before returning, so a
// connection about to be closed holds nothing open.
int Query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow, std::string& error) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            if (onRow) onRow(st);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) error = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc;
}

std::string Bytes(sqlite3_stmt* st, int col) {
    const void* p = sqlite3_column_blob(st, col);
    int n = sqlite3_column_bytes(st, col);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Decodes one row into `values`; false when the row is not one this store writes.
bool DecodeRow(sqlite3_stmt* st, PrefMap& values) {
    if (sqlite3_column_type(st, 0) == SQLITE_NULL || sqlite3_column_type(st, 1) != SQLITE_INTEGER) return false;
    std::string key = Bytes(st, 0);
    switch (sqlite3_column_int(st, 1)) {
        case kTypeInt: {
            if (sqlite3_column_type(st, 2) != SQLITE_INTEGER) return false;
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
            values[std::move(key)] = static_cast<int>(v);
            return true;
        }
        case kTypeFloat: {
            float f;
            if (sqlite3_column_type(st, 2) == SQLITE_INTEGER) {
                sqlite3_int64 bits = sqlite3_column_int64(st, 2);
                if (bits < 0 || bits > 0xFFFFFFFFll) return false;
                auto u = static_cast<uint32_t>(bits);
                std::memcpy(&f, &u, sizeof f);
            } else if (sqlite3_column_type(st, 3) != SQLITE_NULL) {
                f = static_cast<float>(sqlite3_column_double(st, 3));
            } else {
                return false;
            }
            values[std::move(key)] = f;
            return true;
        }
        case kTypeString:
            if (sqlite3_column_type(st, 4) == SQLITE_NULL) return false;
            values[std::move(key)] = Bytes(st, 4);
            return true;
        default:
            return false;
    }
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

bool Exists(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool IsEmptyFile(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && fs::file_size(p, ec) == 0 && !ec;
}

bool HasBytes(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && fs::file_size(p, ec) > 0 && !ec;
}

// A "file:" name with `query`; characters with a meaning in names of that form are escaped.
std::string FileUri(const std::string& path, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

// Makes a new store beside `path` and renames it into place, so the store's name never stands for
// a file that has not had its first write: an empty file there is always one that lost its bytes.
// On failure the open goes on and SQLite creates the file in place.
void CreateStore(const std::string& path) {
    const std::string fresh = path + ".new";
    std::error_code ec;
    for (const char* side : {"", "-wal", "-shm", "-journal"}) fs::remove(fresh + side, ec);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(fresh.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    std::string error;
    ok = ok && Query(db, "PRAGMA journal_mode=WAL", nullptr, error) == SQLITE_OK &&
         Query(db, kCreateTable, nullptr, error) == SQLITE_OK;
    // Closing the last connection writes the WAL back into the file and removes the side files.
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    if (ok && !Exists(fresh + "-wal")) fs::rename(fresh, path, ec);
    // A failed first write (a full disk) leaves none of the new file's parts behind.
    if (!ok || ec || Exists(fresh))
        for (const char* side : {"", "-wal", "-shm", "-journal"}) fs::remove(fresh + side, ec);
}

// Renames the store and its side files out of the way. Side files keep their suffix after the
// new name so SQLite can still open the moved copy for recovery. Never replaces an earlier copy.
bool MoveAside(const std::string& path, std::string& moved, std::string& why) {
    const std::string base = path + ".corrupt-" + UtcStamp();
    moved = base;
    auto taken = [](const std::string& p) {
        if (Exists(p)) return true;
        for (const char* side : kSideFiles)
            if (Exists(p + side)) return true;
        return false;
    };
    for (int n = 2; taken(moved); ++n) moved = base + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(path, moved, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    for (const char* side : kSideFiles) {
        if (!Exists(path + side)) continue;
        fs::rename(path + side, moved + side, ec);
        if (ec) {
            why = "moving " + path + side + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// The check's report is many lines under a heading; one line keeps the log readable.
std::string FirstProblem(const std::string& report) {
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        if (report.compare(start, 3, "***") != 0) return report.substr(start, end - start);
        start = end + 1;
    }
    return report;
}

LogEntry Line(LogType type, std::string message) { return LogEntry{type, std::move(message), {}}; }

}  // namespace

SettingsDatabase::~SettingsDatabase() { Close(); }

void SettingsDatabase::Close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_finalize(clear_);
    upsert_ = erase_ = clear_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

bool SettingsDatabase::Prepare(sqlite3* db, std::string& error) {
    auto prep = [&](const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
    };
    if (prep(kUpsertSql, &upsert_) && prep(kEraseSql, &erase_) && prep(kClearSql, &clear_)) {
        db_ = db;
        commits_ = 0;
        sqlite3_commit_hook(
            db,
            [](void* counter) {
                ++*static_cast<long*>(counter);
                return 0;
            },
            &commits_);
        return true;
    }
    error = sqlite3_errmsg(db);
    Close();  // finalizes what was prepared; db_ is still null, so `db` stays with the caller
    return false;
}

SettingsDatabase::Check SettingsDatabase::TryOpen(const std::string& path, Mode mode, PrefMap& values,
                                                  std::vector<LogEntry>& log) {
    // SQLite takes an empty file for an empty store. Beside a journal or WAL with bytes it is a
    // store whose first writes SQLite can still finish or undo; alone, one that lost its bytes.
    if (mode == Mode::ReadWrite && IsEmptyFile(path) && !HasBytes(path + "-wal") && !HasBytes(path + "-journal"))
        return {Verdict::Damaged, "the file is empty"};
    sqlite3* db = nullptr;
    int rc = mode == Mode::ReadWrite
                 ? sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                 : sqlite3_open_v2(FileUri(path, mode == Mode::ReadOnly ? "mode=ro" : "immutable=1").c_str(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return {Verdict::Unusable, why};
    }
    sqlite3_busy_timeout(db, 2000);

    auto giveUp = [&](Verdict verdict, std::string why) -> Check {
        // A checkpoint on close would write into the damaged file we are about to move.
        if (verdict == Verdict::Damaged) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close(db);
        if (verdict == Verdict::Damaged) values.clear();
        return {verdict, std::move(why)};
    };
    auto failed = [&](int code, const std::string& why) {
        return giveUp(IsDamage(code) ? Verdict::Damaged : Verdict::Unusable, why);
    };
    std::string error;

    // Checks come before any write so a damaged file is moved aside untouched.
    std::string check;
    rc = Query(
        db, "PRAGMA quick_check",
        [&](sqlite3_stmt* st) {
            if (check.empty()) check = Bytes(st, 0);
        },
        error);
    if (rc != SQLITE_OK) return failed(rc, error);
    if (check != "ok") return giveUp(Verdict::Damaged, "integrity check failed: " + FirstProblem(check));

    bool hasPrefs = false, hasOthers = false;
    rc = Query(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' AND substr(name, 1, 7) <> 'sqlite_'",
        [&](sqlite3_stmt* st) { (Bytes(st, 0) == "prefs" ? hasPrefs : hasOthers) = true; }, error);
    if (rc != SQLITE_OK) return failed(rc, error);
    if (hasPrefs) {
        using Column = std::tuple<std::string, std::string, int>;  // name, declared type, key position
        const std::vector<Column> expected = {
            {"key", "BLOB", 1}, {"type", "INTEGER", 0}, {"ival", "INTEGER", 0}, {"fval", "REAL", 0}, {"sval", "BLOB", 0}};
        std::vector<Column> columns;
        rc = Query(
            db, "PRAGMA table_info(prefs)",
            [&](sqlite3_stmt* st) { columns.emplace_back(Bytes(st, 1), Upper(Bytes(st, 2)), sqlite3_column_int(st, 5)); },
            error);
        if (rc != SQLITE_OK) return failed(rc, error);
        if (columns != expected) return giveUp(Verdict::Damaged, "wrong schema: table prefs has other columns");
    } else if (hasOthers) {
        return giveUp(Verdict::Damaged, "wrong schema: no prefs table");
    }

    const bool readOnly = sqlite3_db_readonly(db, "main") == 1;
    if (!readOnly) {
        std::string mode;
        rc = Query(
            db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* st) { mode = Bytes(st, 0); }, error);
        if (rc != SQLITE_OK) return failed(rc, error);
        if (mode != "wal")
            log.push_back(Line(LogType::Warning, "SettingsStore: '" + path + "' cannot use WAL journaling, using " + mode));
        // Settings are written rarely; a synced commit is cheap insurance against power loss.
        rc = Query(db, "PRAGMA synchronous=FULL", nullptr, error);
        if (rc == SQLITE_OK) rc = Query(db, kCreateTable, nullptr, error);
        if (rc != SQLITE_OK) return failed(rc, error);
        hasPrefs = true;
    }

    if (hasPrefs) {
        int skipped = 0;
        rc = Query(
            db, "SELECT key, type, ival, fval, sval FROM prefs",
            [&](sqlite3_stmt* st) {
                if (!DecodeRow(st, values)) ++skipped;
            },
            error);
        if (rc != SQLITE_OK) return failed(rc, error);
        if (skipped > 0)
            log.push_back(Line(LogType::Warning,
                               "SettingsStore: skipped " + std::to_string(skipped) + " unreadable rows in '" + path + "'"));
    }

    // What was read stays in memory; nothing can be saved back.
    if (readOnly) return giveUp(Verdict::ReadOnly, "the file is read-only");

    if (!Prepare(db, error)) return failed(SQLITE_ERROR, error);
    return {Verdict::Ok, {}};
}

bool SettingsDatabase::OpenFile(const std::string& path, PrefMap& values, std::vector<LogEntry>& log) {
    Close();
    const std::string inMemory = "; settings stay in memory and will not be saved";
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        log.push_back(Line(LogType::Error, "SettingsStore: cannot create folder '" + parent.string() + "' for the store (" +
                                               ec.message() + ")" + inMemory));
        return false;
    }

    // A first start that cannot write (a full disk) must leave no file behind: an empty or
    // half-written store would read as damaged at the next start and be kept aside for good.
    bool created[4] = {};
    const char* names[4] = {"", "-wal", "-shm", "-journal"};
    for (int i = 0; i < 4; ++i) created[i] = !Exists(path + names[i]);
    auto fail = [&] {
        Close();
        if (!created[0]) return false;
        std::error_code removeError;
        for (int i = 0; i < 4; ++i)
            if (created[i]) fs::remove(path + names[i], removeError);
        return false;
    };

    for (int attempt = 0;; ++attempt) {
        if (!Exists(path)) CreateStore(path);
        Check c = TryOpen(path, Mode::ReadWrite, values, log);
        if (c.verdict == Verdict::Ok) return true;
        if (c.verdict == Verdict::Unusable && Exists(path)) {
            // In a folder the game cannot write, WAL has nowhere to put its side files; reading
            // without them still gives the player's values.
            for (Mode m : {Mode::ReadOnly, Mode::Immutable}) {
                PrefMap read;
                std::vector<LogEntry> readLog;
                Check r = TryOpen(path, m, read, readLog);
                if (r.verdict == Verdict::Unusable) continue;
                if (r.verdict == Verdict::ReadOnly) {
                    values = std::move(read);
                    log.insert(log.end(), readLog.begin(), readLog.end());
                    r.reason = c.reason;
                }
                c = r;
                break;
            }
        }
        if (c.verdict == Verdict::ReadOnly) {
            log.push_back(Line(LogType::Error, "SettingsStore: store '" + path + "' can only be read (" + c.reason +
                                                   "); its values are loaded but saving is off"));
            return fail();
        }
        if (c.verdict == Verdict::Damaged && attempt == 0) {
            std::string moved, why;
            if (MoveAside(path, moved, why)) {
                log.push_back(Line(LogType::Error, "SettingsStore: store '" + path + "' is damaged (" + c.reason +
                                                       "); moved it to '" + moved + "' and started a fresh store at '" +
                                                       path + "'"));
                for (int i = 0; i < 4; ++i) created[i] = !Exists(path + names[i]);  // what is there now is ours
                continue;
            }
            log.push_back(Line(LogType::Error, "SettingsStore: store '" + path + "' is damaged (" + c.reason +
                                                   ") and could not be moved aside (" + why + ")" + inMemory));
            return fail();
        }
        log.push_back(Line(LogType::Error, "SettingsStore: cannot use store '" + path + "' (" + c.reason + ")" + inMemory));
        return fail();
    }
}

void SettingsDatabase::OpenMemory(std::vector<LogEntry>& log) {
    Close();
    sqlite3* db = nullptr;
    std::string error;
    int rc = sqlite3_open(":memory:", &db);
    if (rc == SQLITE_OK) rc = Query(db, kCreateTable, nullptr, error);
    else error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (rc == SQLITE_OK && Prepare(db, error)) return;
    sqlite3_close(db);
    // Without even a memory database the values still live in SettingsStore; Save has nothing to do.
    log.push_back(Line(LogType::Error, "SettingsStore: cannot open an in-memory store (" + error + ")"));
}

bool SettingsDatabase::Commit(bool deleteAll, const std::set<std::string>& dirty, const PrefMap& values, int waitMs,
                              std::string& error, bool& busy) {
    busy = false;
    if (!db_) return true;
    sqlite3_busy_timeout(db_, waitMs);
    if (int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        return false;
    }
    auto run = [&](sqlite3_stmt* st) {
        bool ok = sqlite3_step(st) == SQLITE_DONE;
        if (!ok) error = sqlite3_errmsg(db_);
        sqlite3_reset(st);
        return ok;
    };
    // Blobs carry their length, so NULs and any bytes survive; SQLITE_STATIC is safe because
    // every value outlives its step.
    auto bindBytes = [](sqlite3_stmt* st, int i, const std::string& s) {
        return sqlite3_bind_blob64(st, i, s.data(), s.size(), SQLITE_STATIC);
    };

    bool ok = !deleteAll || run(clear_);
    for (auto key = dirty.begin(); ok && key != dirty.end(); ++key) {
        auto it = values.find(*key);
        if (it == values.end()) {
            bindBytes(erase_, 1, *key);
            ok = run(erase_);
            continue;
        }
        sqlite3_stmt* st = upsert_;
        bindBytes(st, 1, *key);
        for (int i = 3; i <= 5; ++i) sqlite3_bind_null(st, i);
        if (const int* v = std::get_if<int>(&it->second)) {
            sqlite3_bind_int(st, 2, kTypeInt);
            sqlite3_bind_int64(st, 3, *v);
        } else if (const float* f = std::get_if<float>(&it->second)) {
            // REAL loses NaN and the sign of zero; the bit pattern keeps the exact value.
            uint32_t bits;
            std::memcpy(&bits, f, sizeof bits);
            sqlite3_bind_int(st, 2, kTypeFloat);
            sqlite3_bind_int64(st, 3, bits);
            sqlite3_bind_double(st, 4, *f);
        } else {
            sqlite3_bind_int(st, 2, kTypeString);
            bindBytes(st, 5, std::get<std::string>(it->second));
        }
        ok = run(st);
    }
    if (ok) {
        if (int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            busy = (rc & 0xff) == SQLITE_BUSY;
            ok = false;
        }
    }
    if (!ok && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_clear_bindings(upsert_);
    sqlite3_clear_bindings(erase_);
    return ok;
}

}  // namespace platform::store
