#include "platform/store/SettingsStore.h"

#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsDatabase.h"

namespace platform {
namespace {

using store::PrefValue;

struct State {
    std::mutex mutex;
    bool open = false;
    std::string path;  // empty while working in memory
    store::SettingsDatabase db;
    store::PrefMap values;
    std::set<std::string> dirty;  // set or deleted since the last Save; ordered for B-tree friendly writes
    // Entries of `dirty` kept from earlier saves, so that marking a key again takes no memory.
    std::vector<std::set<std::string>::node_type> spareDirty;
    bool deleteAll = false;
    // The last Save failed: later failures add no log line, and while another process holds
    // the write lock saves try once without waiting, so a write of many values waits once.
    bool failing = false;
    bool lockedOut = false;
    long lockWaits = 0;
    std::vector<LogEntry> log;  // emitted after unlocking, so a log sink may use SettingsStore
};

State& Store() {
    static State* state = new State();  // outlives static destruction; the engine saves before that
    return *state;
}

// Holds the lock for one call and emits the log lines it queued once the lock is released.
class Access {
public:
    Access() : s_(Store()), lock_(s_.mutex) {}
    ~Access() {
        std::vector<LogEntry> lines = std::move(s_.log);
        s_.log.clear();
        lock_.unlock();
        for (const LogEntry& e : lines) {
            if (e.type == LogType::Error) Debug::LogError(e.message);
            else if (e.type == LogType::Warning) Debug::LogWarning(e.message);
            else Debug::Log(e.message);
        }
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

    State& operator*() { return s_; }
    State* operator->() { return &s_; }

    // The state with a store open, opening the default file on first use.
    State& Opened();

private:
    State& s_;
    std::unique_lock<std::mutex> lock_;
};

// How long a save waits for another process's write lock.
constexpr int kLockWaitMs = 2000;

void Reset(State& s) {
    s.values.clear();
    s.dirty.clear();
    s.deleteAll = false;
    s.failing = false;
    s.lockedOut = false;
    s.path.clear();
    s.open = false;
}

void OpenAt(State& s, const std::string& path) {
    Reset(s);
    if (s.db.OpenFile(path, s.values, s.log)) s.path = path;
    else s.db.OpenMemory(s.log);
    s.open = true;
}

bool Pending(const State& s) { return s.open && (s.deleteAll || !s.dirty.empty()); }

// Spare entries kept at most (a save of a long array marks many keys once).
constexpr size_t kSpareDirty = 64;

void MarkDirty(State& s, const std::string& key) {
    if (s.dirty.find(key) != s.dirty.end()) return;
    if (s.spareDirty.empty()) {
        s.dirty.insert(key);
        return;
    }
    // The kept entry with the least room that holds the key (so the longer keys keep theirs), else any.
    size_t pick = s.spareDirty.size() - 1, room = std::string::npos;
    for (size_t i = 0; i < s.spareDirty.size(); ++i) {
        const size_t c = s.spareDirty[i].value().capacity();
        if (c >= key.size() && c < room) {
            pick = i;
            room = c;
        }
    }
    std::swap(s.spareDirty[pick], s.spareDirty.back());
    std::set<std::string>::node_type entry = std::move(s.spareDirty.back());
    s.spareDirty.pop_back();
    entry.value().assign(key);
    s.dirty.insert(std::move(entry));
}

// Empties `dirty`, keeping some of its entries for the next saves.
void ClearDirty(State& s) {
    while (!s.dirty.empty()) {
        std::set<std::string>::node_type entry = s.dirty.extract(s.dirty.begin());
        if (s.spareDirty.size() < kSpareDirty) s.spareDirty.push_back(std::move(entry));
    }
}

// True when nothing is left to write. `closing` always waits for the lock: it is the last chance.
bool SaveLocked(State& s, bool closing = false) {
    if (!Pending(s)) return true;
    const bool wait = closing || !s.lockedOut;
    std::string error;
    bool busy = false;
    if (s.db.Commit(s.deleteAll, s.dirty, s.values, wait ? kLockWaitMs : 0, error, busy)) {
        ClearDirty(s);
        s.deleteAll = false;
        s.failing = s.lockedOut = false;
        return true;
    }
    if (busy && wait) ++s.lockWaits;
    if (closing) {
        const size_t lost = s.dirty.size() + (s.deleteAll ? 1 : 0);
        s.log.push_back({LogType::Error,
                         "SettingsStore: closing '" + s.path + "' without writing " + std::to_string(lost) +
                             " unsaved changes (" + error + "); they are lost",
                         {}});
        return false;
    }
    if (!s.failing)
        s.log.push_back({LogType::Error,
                         "SettingsStore: saving to '" + s.path + "' failed (" + error +
                             "); the changes are kept for the next Save",
                         {}});
    s.failing = true;
    s.lockedOut = busy;
    return false;
}

void CloseLocked(State& s) {
    SaveLocked(s, true);
    s.db.Close();
    Reset(s);
}

State& Access::Opened() {
    if (!s_.open) OpenAt(s_, Application::persistentDataPath() + "/prefs.db");
    return s_;
}

void Set(const std::string& key, PrefValue value) {
    Access a;
    State& s = a.Opened();
    s.values.insert_or_assign(key, std::move(value));
    MarkDirty(s, key);
}

template <class T>
T Get(const std::string& key, const T& defaultValue) {
    Access a;
    State& s = a.Opened();
    auto it = s.values.find(key);
    if (it == s.values.end()) return defaultValue;
    const T* v = std::get_if<T>(&it->second);
    return v ? *v : defaultValue;
}

}  // namespace

void SettingsStore::SetInt(const std::string& key, int value) { Set(key, value); }
void SettingsStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void SettingsStore::SetString(const std::string& key, const std::string& value) {
    Access a;
    State& s = a.Opened();
    auto it = s.values.find(key);
    if (it == s.values.end()) {
        s.values.emplace(key, value);
    } else if (std::string* held = std::get_if<std::string>(&it->second)) {
        held->assign(value);  // a text written again reuses the memory of the one before
    } else {
        it->second = value;
    }
    MarkDirty(s, key);
}
int SettingsStore::GetInt(const std::string& key, int defaultValue) { return Get(key, defaultValue); }
float SettingsStore::GetFloat(const std::string& key, float defaultValue) { return Get(key, defaultValue); }
std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) {
    return Get(key, defaultValue);
}

bool SettingsStore::HasKey(const std::string& key) {
    Access a;
    return a.Opened().values.count(key) > 0;
}

void SettingsStore::DeleteKey(const std::string& key) {
    Access a;
    State& s = a.Opened();
    if (s.values.erase(key) > 0) MarkDirty(s, key);
}

void SettingsStore::DeleteAll() {
    Access a;
    State& s = a.Opened();
    s.values.clear();
    s.dirty.clear();
    s.deleteAll = true;
}

void SettingsStore::Save() {
    Access a;
    SaveLocked(*a);
}

void SettingsStore::Open(const std::string& path) {
    Access a;
    CloseLocked(*a);
    OpenAt(*a, path);
}

void SettingsStore::OpenInMemory() {
    Access a;
    CloseLocked(*a);
    a->db.OpenMemory(a->log);
    a->open = true;
}

void SettingsStore::Close() {
    Access a;
    CloseLocked(*a);
}

std::string SettingsStore::CurrentPath() {
    Access a;
    return a->path;
}

long SettingsStore::CommitCount() {
    Access a;
    return a->db.commits();
}

long SettingsStore::LockWaitCount() {
    Access a;
    return a->lockWaits;
}

size_t SettingsStore::KeyCount() {
    Access a;
    return a.Opened().values.size();
}

}  // namespace platform
