/*
 * Checks a key-value settings store kept in memory and written to an SQLite file, from plain round
 * trips to damaged files, full disks, locks and read-only folders. The store is static and shared
 * by the whole process, so the fixture opens it in memory before each test and closes it
 * afterwards; tests that need a file call Open themselves. Changes go in through the store's
 * setters and reach the file on Save, on Close or when another store is opened. A second
 * connection then reads the file independently, and captured log lines show how often a failure
 * was reported.
 */
#include "platform/store/SettingsStore.h"
#include "tests/HeapCount.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Owns a fresh folder for one test and deletes it with its contents at the end.
class TempDir {
public:
    TempDir() {
        // The counter separates folders within one process, the process id separates test
        // processes running side by side, and the time separates runs that happen to get the same
        // id.
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("hero-store-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                 std::to_string(std::time(nullptr)));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The overload with an error code reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Binary mode keeps the bytes exact. A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, so a shorter text leaves no tail of the earlier one.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Repeatable noise: the same size and seed give the same bytes. With seed 1, byte 0 is 7 and byte
// 8 is (1048 + 7 + 1) & 0xff = 32. Neighbouring seeds differ by 7 in each byte, so two samples
// cannot be mistaken for each other.
std::string Garbage(size_t size, unsigned seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 3)) & 0xff);
    return s;
}

// For comparing floats by representation: == would call NaN unequal to itself and -0.0 equal to
// 0.0.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A second connection that looks at the file the way another process would.
class RawDb {
public:
    // Creates the file when it is missing, which the damage cases use to build their own
    // databases. The busy timeout lets a statement wait up to two seconds for a lock before it
    // fails.
    explicit RawDb(const fs::path& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(db_, 2000);
    }
    // Closing also rolls back a transaction left open and so gives up its lock.
    ~RawDb() { sqlite3_close(db_); }

    // Runs one or more statements separated by semicolons. SQLite allocates the message, so it is
    // freed here; freeing null does nothing.
    void Exec(const std::string& sql) {
        char* msg = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "") << "\n" << sql;
        sqlite3_free(msg);
    }
    // Gives the first column of the last row, or an empty string when there is no row. Numbers
    // arrive as text, so an integer 120 compares as "120".
    std::string Text(const std::string& sql) {
        std::string out;
        Each(sql, [&](sqlite3_stmt* st) { out = Column(st, 0); });
        return out;
    }
    // A set hides duplicates and order; tests that care about the number of rows also ask for
    // count(*).
    std::set<std::string> Keys() {
        std::set<std::string> keys;
        Each("SELECT key FROM prefs", [&](sqlite3_stmt* st) { keys.insert(Column(st, 0)); });
        return keys;
    }

private:
    // Prepares one statement and hands each row to `onRow`. The row's data is valid only during
    // that call, so callers copy what they need.
    template <class F>
    void Each(const std::string& sql, F&& onRow) {
        sqlite3_stmt* st = nullptr;
        // A failure here returns from this helper only; the calling test goes on with an empty
        // result and is marked as failed.
        ASSERT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) onRow(st);
        // The loop also ends on an error, so the last code must be checked to tell a complete read
        // from one cut short.
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db_);
        sqlite3_finalize(st);
    }
    // The length comes from SQLite and not from a terminator, so NUL bytes inside a key or text
    // survive. SQLite gives a null pointer for NULL and for a zero-length blob, and both become an
    // empty string.
    static std::string Column(sqlite3_stmt* st, int i) {
        const void* p = sqlite3_column_blob(st, i);
        return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, i))) : "";
    }
    sqlite3* db_ = nullptr;
};

// Gives each test its own folder and an empty in-memory store, and puts the application's data
// path back afterwards.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDataPath_ = Application::persistentDataPath();
        // A stray lazy open must land in the temp folder, never in the player's real store.
        Application::SetPersistentDataPath((dir_.path() / "data").string());
        SettingsStore::OpenInMemory();
    }
    // The store is closed while the data path still points into the temp folder, and the folder
    // itself is a member, so it is removed only after this has run.
    void TearDown() override {
        SettingsStore::Close();
        Application::SetPersistentDataPath(previousDataPath_);
    }
    fs::path File(const std::string& name = "prefs.db") const { return dir_.path() / name; }

    // Copies moved aside from `file`: "<name>.corrupt-yyyyMMddTHHmmssZ", maybe with "-<n>"; side files excluded.
    static std::vector<fs::path> MovedAside(const fs::path& file) {
        const std::string prefix = file.filename().string() + ".corrupt-";
        // The bounds check comes first, so a name that is too short gives false instead of being
        // read past its end.
        auto digits = [](const std::string& s, size_t from, size_t count) {
            if (from + count > s.size()) return false;
            for (size_t i = from; i < from + count; ++i)
                if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
            return true;
        };
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(file.parent_path())) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const size_t t = prefix.size();
            // For "prefs.db" the prefix has 17 characters: eight digits from 17, "T" at 25, six
            // digits from 26, "Z" at 32. The order of the tests matters, since each one proves the
            // name long enough for the substr that follows, which would otherwise throw.
            if (!digits(name, t, 8) || name.substr(t + 8, 1) != "T" || !digits(name, t + 9, 6) ||
                name.substr(t + 15, 1) != "Z")
                continue;
            const std::string rest = name.substr(t + 16);
            // Accepts nothing more, or a dash and digits such as "-1". A side file ending in
            // "-wal" fails on its first letter.
            if (rest.empty() || (rest[0] == '-' && rest.size() > 1 && digits(rest, 1, rest.size() - 1)))
                out.push_back(e.path());
        }
        return out;
    }

    TempDir dir_;
    std::string previousDataPath_;
};

// Suites by area; all share the temp-folder fixture.
class StoreValues : public StoreTest {};
class StoreFile : public StoreTest {};
class StoreSave : public StoreTest {};
class StoreUnusable : public StoreTest {};

// ---- values in memory

TEST_F(StoreValues, RoundTripEachType) {
    const std::vector<int> ints = {0, -1, 42, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    const std::vector<float> floats = {0.5f, -3.25e30f, std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::denorm_min()};
    const std::vector<std::string> strings = {"", "plain", "with\0nul"s};
    // All keys coexist, so a store that mixes keys up fails.
    for (size_t i = 0; i < ints.size(); ++i) SettingsStore::SetInt("int" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) SettingsStore::SetFloat("float" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < strings.size(); ++i) SettingsStore::SetString("string" + std::to_string(i), strings[i]);

    // The defaults 7, 7.0f and "x" are not among the stored values, so a lost key cannot pass for
    // a kept one.
    for (size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(SettingsStore::GetInt("int" + std::to_string(i), 7), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(SettingsStore::GetFloat("float" + std::to_string(i), 7.0f), floats[i]);
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(SettingsStore::GetString("string" + std::to_string(i), "x"), strings[i]);
}

TEST_F(StoreValues, MissingKeyGivesDefault) {
    EXPECT_EQ(SettingsStore::GetInt("missing"), 0);
    EXPECT_EQ(SettingsStore::GetInt("missing", -5), -5);
    EXPECT_EQ(SettingsStore::GetFloat("missing"), 0.0f);
    EXPECT_EQ(SettingsStore::GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(SettingsStore::GetString("missing"), "");
    EXPECT_EQ(SettingsStore::GetString("missing", "fallback"), "fallback");
    EXPECT_FALSE(SettingsStore::HasKey("missing"));  // reads create nothing
}

// A key holds one value of one type. Asking for another type gives the caller's default with no
// conversion, while HasKey is still true.
TEST_F(StoreValues, TypesAreKeptApart) {
    enum Kind { Int, Float, String };
    for (Kind stored : {Int, Float, String}) {
        SCOPED_TRACE(stored);
        SettingsStore::SetInt("k", 1);  // a previous value of another type must be replaced
        if (stored == Float) SettingsStore::SetFloat("k", 5.0f);
        if (stored == String) SettingsStore::SetString("k", "5");
        if (stored == Int) SettingsStore::SetInt("k", 5);
        // The same "5" in every type, so a converting getter would show.
        EXPECT_EQ(SettingsStore::GetInt("k", -1), stored == Int ? 5 : -1);
        EXPECT_EQ(SettingsStore::GetFloat("k", -1.0f), stored == Float ? 5.0f : -1.0f);
        EXPECT_EQ(SettingsStore::GetString("k", "none"), stored == String ? "5" : "none");
        EXPECT_TRUE(SettingsStore::HasKey("k"));
    }
}

TEST_F(StoreValues, HasKeyDeleteKeyDeleteAll) {
    SettingsStore::SetInt("a", 1);
    SettingsStore::SetFloat("b", 2.0f);
    SettingsStore::SetString("c", "3");
    EXPECT_TRUE(SettingsStore::HasKey("a") && SettingsStore::HasKey("b") && SettingsStore::HasKey("c"));

    SettingsStore::DeleteKey("b");
    // Deleting a key that was never set is allowed and leaves the others alone.
    SettingsStore::DeleteKey("never-set");
    EXPECT_FALSE(SettingsStore::HasKey("b"));
    EXPECT_EQ(SettingsStore::GetFloat("b", -1.0f), -1.0f);
    EXPECT_EQ(SettingsStore::GetInt("a"), 1);
    EXPECT_EQ(SettingsStore::GetString("c"), "3");

    SettingsStore::DeleteAll();
    EXPECT_FALSE(SettingsStore::HasKey("a") || SettingsStore::HasKey("c"));
    // The store stays usable after DeleteAll, and a key it removed can be set again.
    SettingsStore::SetInt("a", 9);
    EXPECT_EQ(SettingsStore::GetInt("a"), 9);
}

// ---- the file

TEST_F(StoreFile, ChangesReachItOnlyOnSave) {
    SettingsStore::Open(File().string());
    EXPECT_EQ(SettingsStore::CurrentPath(), File().string());
    SettingsStore::SetInt("coins", 120);
    SettingsStore::SetFloat("volume", 0.75f);
    SettingsStore::SetString("name", "Alex");
    // The table is already there after Open, so this query works and finds no rows although three
    // values wait in memory.
    EXPECT_TRUE(RawDb(File()).Keys().empty());

    SettingsStore::Save();
    EXPECT_EQ(RawDb(File()).Keys(), (std::set<std::string>{"coins", "name", "volume"}));

    SettingsStore::SetInt("coins", 5);
    SettingsStore::DeleteKey("name");
    SettingsStore::SetInt("level", 3);
    {
        RawDb raw(File());
        EXPECT_EQ(raw.Keys(), (std::set<std::string>{"coins", "name", "volume"}));
        // Keys are stored as blobs, and in SQLite a text literal never equals a blob, hence the
        // CAST. The file still has 120 while the store already holds 5.
        EXPECT_EQ(raw.Text("SELECT ival FROM prefs WHERE key = CAST('coins' AS BLOB)"), "120");
    }

    SettingsStore::Close();  // saves
    SettingsStore::Open(File().string());
    EXPECT_EQ(SettingsStore::GetInt("coins"), 5);
    EXPECT_FALSE(SettingsStore::HasKey("name"));
    EXPECT_EQ(SettingsStore::GetInt("level"), 3);
    EXPECT_EQ(SettingsStore::GetFloat("volume"), 0.75f);
}

// Switching files writes pending changes to the old one first, and none of its values carry over
// to the new one.
TEST_F(StoreFile, OpenSavesThePreviousStore) {
    SettingsStore::Open(File("first.db").string());
    SettingsStore::SetInt("x", 1);
    SettingsStore::Open(File("second.db").string());
    EXPECT_FALSE(SettingsStore::HasKey("x"));
    EXPECT_EQ(RawDb(File("first.db")).Keys(), std::set<std::string>{"x"});
}

// DeleteAll waits for Save like other changes. "c", set after it, must survive, so the clearing
// and the later set have to be written in that order.
TEST_F(StoreFile, DeleteAllIsWrittenOnSave) {
    SettingsStore::Open(File().string());
    SettingsStore::SetInt("a", 1);
    SettingsStore::SetInt("b", 2);
    SettingsStore::Save();
    SettingsStore::DeleteAll();
    SettingsStore::SetInt("c", 3);
    EXPECT_EQ(RawDb(File()).Keys(), (std::set<std::string>{"a", "b"}));
    SettingsStore::Save();
    EXPECT_EQ(RawDb(File()).Keys(), std::set<std::string>{"c"});
}

TEST_F(StoreFile, HostileBytesRoundTrip) {
    const std::vector<std::string> samples = {
        "it's \"quoted\"",
        "'); DROP TABLE prefs; --",
        "nul\0inside"s,
        "\0"s,
        "trailing nul\0"s,
        "Привет, мир",
        "🎮 high score 🔥",
        "",
    };
    SettingsStore::Open(File().string());
    // Every sample is a key and, shifted by one, a value.
    for (size_t i = 0; i < samples.size(); ++i) SettingsStore::SetString(samples[i], samples[(i + 1) % samples.size()]);
    SettingsStore::Close();

    {
        RawDb raw(File());
        EXPECT_EQ(raw.Keys(), std::set<std::string>(samples.begin(), samples.end()));
        // The key set alone would not notice a key stored in two rows, so the row count is
        // compared too.
        EXPECT_EQ(raw.Text("SELECT count(*) FROM prefs"), std::to_string(samples.size()));
    }
    SettingsStore::Open(File().string());
    for (size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SettingsStore::GetString(samples[i], "missing"), samples[(i + 1) % samples.size()]);
    }
}

TEST_F(StoreFile, KeepsTypesAndExactFloatBits) {
    const std::vector<float> floats = {std::numeric_limits<float>::quiet_NaN(), -0.0f,
                                       std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::denorm_min(), 0.1f,
                                       std::numeric_limits<float>::max()};
    SettingsStore::Open(File().string());
    for (size_t i = 0; i < floats.size(); ++i) SettingsStore::SetFloat("f" + std::to_string(i), floats[i]);
    // Saved as an integer and then changed to a string, so the second write must replace the type
    // in the existing row and not only its value.
    SettingsStore::SetInt("changes", 1);
    SettingsStore::Save();
    SettingsStore::SetString("changes", "now a string");
    SettingsStore::Close();

    SettingsStore::Open(File().string());
    for (size_t i = 0; i < floats.size(); ++i) {
        SCOPED_TRACE(floats[i]);
        // Compared by bits because the list holds NaN and -0.0. Asking for the same key as an
        // integer must still give the default after a reload.
        EXPECT_EQ(Bits(SettingsStore::GetFloat("f" + std::to_string(i), 7.0f)), Bits(floats[i]));
        EXPECT_EQ(SettingsStore::GetInt("f" + std::to_string(i), -1), -1);
    }
    EXPECT_EQ(SettingsStore::GetInt("changes", -1), -1);
    EXPECT_EQ(SettingsStore::GetString("changes"), "now a string");
}

TEST_F(StoreFile, OpensLazilyAtTheDefaultPath) {
    // With no store open, the path is empty and asking for it opens nothing. The first SetInt
    // opens the store and creates both missing folders on the way.
    SettingsStore::Close();
    const fs::path folder = dir_.path() / "deep" / "nested";
    Application::SetPersistentDataPath(folder.string());
    EXPECT_EQ(SettingsStore::CurrentPath(), "");

    SettingsStore::SetInt("x", 1);
    EXPECT_EQ(SettingsStore::CurrentPath(), (folder / "prefs.db").string());
    SettingsStore::Save();
    RawDb raw(folder / "prefs.db");
    EXPECT_EQ(raw.Keys(), std::set<std::string>{"x"});
    // The journal mode is a lasting property of the database file, so this other connection sees
    // what the store chose.
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
}

TEST_F(StoreFile, ANewStoreAppearsWithItsTableAlreadyWritten) {
    // A process killed just after creating the store must not leave an empty file, which the
    // next start would report as damaged.
    SettingsStore::Open(File().string());
    // No value has been set and nothing saved at this point: Open alone must produce a readable
    // table, and no file with the ".new" ending may remain beside it.
    EXPECT_GT(fs::file_size(File()), 0u);
    EXPECT_FALSE(fs::exists(File().string() + ".new"));
    RawDb raw(File());
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
    EXPECT_TRUE(raw.Keys().empty());
}

// EXPECT_EXIT runs its block in a child process, so the sudden exit takes down the child's store
// and leaves this one alone. The parent then opens the same file: the saved value is back, since
// its deletion was never saved.
TEST_F(StoreFile, UnsavedChangesDieWithTheProcess) {
    const std::string path = File().string();
    EXPECT_EXIT(
        {
            SettingsStore::Open(path);
            SettingsStore::SetInt("saved", 1);
            SettingsStore::Save();
            SettingsStore::SetInt("unsaved", 2);
            SettingsStore::DeleteKey("saved");
            std::_Exit(3);  // no Save, no Close: a crash
        },
        ::testing::ExitedWithCode(3), "");
    SettingsStore::Open(path);
    EXPECT_EQ(SettingsStore::GetInt("saved"), 1);
    EXPECT_FALSE(SettingsStore::HasKey("unsaved"));
}

// ---- Save

TEST_F(StoreSave, ThousandChangesAreOneTransaction) {
    // The starting rows are k0 to k499. The changes below replace k100 to k499, add k500 to k999
    // and delete k0 to k99: 500 + 500 - 100 = 900 rows.
    SettingsStore::Open(File().string());
    for (int i = 0; i < 500; ++i) SettingsStore::SetInt("k" + std::to_string(i), i);
    SettingsStore::Save();

    // 900 sets (400 replacing, 500 new) and 100 deletes.
    for (int i = 100; i < 1000; ++i) SettingsStore::SetInt("k" + std::to_string(i), -i);
    for (int i = 0; i < 100; ++i) SettingsStore::DeleteKey("k" + std::to_string(i));
    const long before = SettingsStore::CommitCount();
    SettingsStore::Save();
    EXPECT_EQ(SettingsStore::CommitCount() - before, 1);
    // A Save with no changes must not commit at all, so the count stays where it was.
    SettingsStore::Save();  // nothing changed
    EXPECT_EQ(SettingsStore::CommitCount() - before, 1);

    RawDb raw(File());
    EXPECT_EQ(raw.Text("SELECT count(*) FROM prefs"), "900");
    EXPECT_EQ(raw.Text("SELECT ival FROM prefs WHERE key = CAST('k999' AS BLOB)"), "-999");
}

TEST_F(StoreSave, KeysWrittenAgainAfterASaveTakeNoMemoryAndReachTheFile) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    SettingsStore::Open(File().string());
    // Keys and texts past the short-string size, as the profile's counters are.
    const std::string money = "v1_3_TotalReceivedMoneyPlayerInfo", time = "v1_3_TotalTimeInGamePlayerInfo";
    // Both texts have the same length, so the second fits into the room the first one took.
    const std::string text1 = R"({"$content":1000,"$type":"System.Int32"})", text2 = R"({"$content":2000,"$type":"System.Int32"})";
    SettingsStore::SetString(money, text1);
    SettingsStore::SetString(time, text1);
    SettingsStore::SetInt("level", 1);
    SettingsStore::Save();
    {
        // Counting starts after a full round of sets and a Save, when the store already has its
        // buffers. The count is read before the raw connection opens, since that allocates as
        // well.
        testing_support::HeapCount heap;
        // Marked in the other order than before, so the kept entries change keys.
        SettingsStore::SetString(time, text2);
        SettingsStore::SetInt("level", 2);
        SettingsStore::SetString(money, text2);
        SettingsStore::Save();
        EXPECT_EQ(heap.Count(), 0);
    }
    RawDb raw(File());
    EXPECT_EQ(raw.Text("SELECT count(*) FROM prefs"), "3");
    EXPECT_EQ(raw.Text("SELECT sval FROM prefs WHERE key = CAST('" + money + "' AS BLOB)"), text2);
    EXPECT_EQ(raw.Text("SELECT sval FROM prefs WHERE key = CAST('" + time + "' AS BLOB)"), text2);
    EXPECT_EQ(raw.Text("SELECT ival FROM prefs WHERE key = CAST('level' AS BLOB)"), "2");
}

TEST_F(StoreSave, FailureWritesNothingAndKeepsChanges) {
    SettingsStore::Open(File().string());
    for (int i = 0; i < 1000; ++i) SettingsStore::SetInt("k" + std::to_string(i), i);
    SettingsStore::SetInt("poison", 1);  // written last: every other row is in the transaction first
    RawDb raw(File());
    // The trigger makes SQLite refuse this one row, so the failure strikes in the middle of a Save
    // after a thousand rows have gone in.
    raw.Exec(
        "CREATE TRIGGER poison BEFORE INSERT ON prefs WHEN NEW.key = CAST('poison' AS BLOB) "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    {
        LogCapture cap;
        SettingsStore::Save();
        EXPECT_EQ(cap.Count(LogType::Error), 1u);
    }
    // No rows at all proves that the whole transaction was rolled back. The values remain in
    // memory, still marked as unsaved, so the next Save writes 1000 + 1 = 1001 rows without their
    // being set again.
    EXPECT_EQ(raw.Text("SELECT count(*) FROM prefs"), "0");
    EXPECT_EQ(SettingsStore::GetInt("k999"), 999);

    raw.Exec("DROP TRIGGER poison");
    LogCapture cap;
    SettingsStore::Save();
    EXPECT_EQ(cap.Count(LogType::Error), 0u);
    EXPECT_EQ(raw.Text("SELECT count(*) FROM prefs"), "1001");
}

// ---- damaged and unusable files

class StoreDamaged : public StoreTest {
protected:
    // Moves the process to another time zone for the test; tzset makes the C library take up the
    // changed variable.
    void SetUp() override {
        StoreTest::SetUp();
        // Far from UTC, so a local-time name would be off by hours.
        const char* tz = std::getenv("TZ");
        // An optional tells a variable that was unset from one that was empty, so TearDown can
        // restore either state.
        previousTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "JST-9", 1);
        tzset();
    }
    void TearDown() override {
        if (previousTz_) setenv("TZ", previousTz_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
        StoreTest::TearDown();
    }
    std::optional<std::string> previousTz_;
};

// A valid store of several 4 KiB pages; returns its bytes.
std::string FilledStore(const fs::path& p) {
    {
        // The inner scope closes the connection before the bytes are read, so the file on disk is
        // complete. 400 rows with 100 random bytes each come to more than 40,000 bytes, enough for
        // the pages the damage cases overwrite.
        RawDb raw(p);
        raw.Exec(
            "PRAGMA page_size=4096; CREATE TABLE prefs(key BLOB PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
            "ival INTEGER, fval REAL, sval BLOB) WITHOUT ROWID;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
            "INSERT INTO prefs SELECT CAST('key' || i AS BLOB), 3, NULL, NULL, randomblob(100) FROM n");
    }
    std::string bytes = ReadFile(p);
    EXPECT_GT(bytes.size(), 5u * 4096);
    return bytes;
}

// Each case builds a different kind of bad file, and all go through the same steps: Open moves the
// file aside unchanged, logs one error naming both paths, and starts an empty store at the old
// path that works across a reopen.
TEST_F(StoreDamaged, FileIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"garbage bytes",
         [](const fs::path& p) {
             WriteFile(p, Garbage(8192, 1));
             // A side file left next to the fresh store would be taken for its log, so it has to
             // move along with the main file.
             WriteFile(p.string() + "-wal", Garbage(1000, 2));
         }},
        {"wrong columns", [](const fs::path& p) { RawDb(p).Exec("CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2)"); }},
        {"foreign database", [](const fs::path& p) { RawDb(p).Exec("CREATE TABLE scores(name TEXT, points INTEGER)"); }},
        {"damaged pages",
         [](const fs::path& p) {
             std::string bytes = FilledStore(p);
             // Overwrites bytes 8192 to 16383, the third and fourth pages. The size and the first
             // page stay as they were, so the file still looks like a database.
             bytes.replace(2 * 4096, 2 * 4096, Garbage(2 * 4096, 3));
             WriteFile(p, bytes);
         }},
        {"failing integrity check",
         [](const fs::path& p) {
             // Readable pages, but one leaf's cell area start is off: only the check sees it.
             std::string bytes = FilledStore(p);
             // Works in the fourth page, which starts at 3 * 4096 = 12288. Adding 1 and flipping a
             // bit both surely change their byte, whatever it held.
             bytes[3 * 4096 + 5] = static_cast<char>(bytes[3 * 4096 + 5] + 1);
             bytes[3 * 4096 + 6] = static_cast<char>(bytes[3 * 4096 + 6] ^ 0x10);
             WriteFile(p, bytes);
         }},
        // SQLite would take it for a new store; a store that lost all its bytes must not vanish unseen.
        {"empty file", [](const fs::path& p) { WriteFile(p, ""); }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir_.path() / c.name;
        fs::create_directories(folder);
        const fs::path file = folder / "prefs.db";
        c.make(file);
        // Read before Open, since the copy moved aside must match these bytes exactly.
        const std::string original = ReadFile(file);
        const bool hadWal = fs::exists(file.string() + "-wal");
        const std::string originalWal = hadWal ? ReadFile(file.string() + "-wal") : "";

        LogCapture cap;
        // The two times bracket the move in whole seconds, so the stamp in the name must lie
        // between them, ends included.
        const std::time_t before = std::time(nullptr);
        SettingsStore::Open(file.string());
        const std::time_t after = std::time(nullptr);

        const std::vector<fs::path> moved = MovedAside(file);
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(ReadFile(moved[0]), original);
        if (hadWal) {
            EXPECT_EQ(ReadFile(moved[0].string() + "-wal"), originalWal);
        }

        // The name carries the UTC time of the move.
        const std::string name = moved[0].filename().string();
        std::tm tm{};
        // Eight characters skip "corrupt-". A "-<n>" after the "Z" does no harm, as strptime stops
        // at the end of its format. timegm reads the fields as UTC; a local name under the zone
        // set above would be nine hours too late and fail the upper bound.
        ASSERT_NE(strptime(name.substr(name.find("corrupt-") + 8).c_str(), "%Y%m%dT%H%M%SZ", &tm), nullptr);
        const std::time_t stamp = timegm(&tm);
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, after);

        ASSERT_EQ(cap.Count(LogType::Error), 1u);
        const std::string message = cap.Messages(LogType::Error)[0];
        // The closing quote matters: without it, the moved copy's name, which begins with the same
        // path, would satisfy the check as well.
        EXPECT_NE(message.find(file.string() + "'"), std::string::npos) << message;
        EXPECT_NE(message.find(moved[0].string()), std::string::npos) << message;

        EXPECT_EQ(SettingsStore::CurrentPath(), file.string());
        EXPECT_FALSE(SettingsStore::HasKey("key1"));
        SettingsStore::SetInt("fresh", 1);
        SettingsStore::Close();
        SettingsStore::Open(file.string());
        EXPECT_EQ(SettingsStore::GetInt("fresh"), 1);
        // Still the one error from the first Open, so the reopened replacement was not taken for
        // damaged.
        EXPECT_EQ(cap.Count(LogType::Error), 1u);
        // Lets go of this case's file before the next case begins.
        SettingsStore::OpenInMemory();
    }
}

// Two damaged files at the same path, probably within one second, would get the same time stamp.
// Both contents must still be found, so the second copy needs a name of its own.
TEST_F(StoreDamaged, EarlierCopiesAreNeverReplaced) {
    const std::string first = Garbage(5000, 4), second = Garbage(5000, 5);
    LogCapture cap;
    WriteFile(File(), first);
    SettingsStore::Open(File().string());
    // Closed first, so the store no longer has the file open when the test overwrites it.
    SettingsStore::Close();
    WriteFile(File(), second);
    SettingsStore::Open(File().string());  // most likely within the same second

    std::set<std::string> kept;
    for (const fs::path& p : MovedAside(File())) kept.insert(ReadFile(p));
    EXPECT_EQ(kept, (std::set<std::string>{first, second}));
    EXPECT_EQ(cap.Count(LogType::Error), 2u);
}

TEST_F(StoreUnusable, LocationKeepsWorkingInMemory) {
    WriteFile(dir_.path() / "a-file", "not a folder");
    fs::create_directories(dir_.path() / "a-folder");
    // Two places where no database can be opened: below a plain file, and at a path that is itself
    // a folder.
    const std::vector<fs::path> paths = {dir_.path() / "a-file" / "prefs.db", dir_.path() / "a-folder"};

    for (const fs::path& path : paths) {
        SCOPED_TRACE(path);
        LogCapture cap;
        SettingsStore::Open(path.string());
        EXPECT_EQ(cap.Count(LogType::Error), 1u);
        // An empty path shows that the store fell back to memory. Values then work as usual, and
        // Save and Close add no second error.
        EXPECT_EQ(SettingsStore::CurrentPath(), "");

        SettingsStore::SetInt("k", 3);
        EXPECT_EQ(SettingsStore::GetInt("k"), 3);
        SettingsStore::Save();
        SettingsStore::Close();
        EXPECT_EQ(cap.Count(LogType::Error), 1u);
    }
    // What stood in the way is neither changed nor moved aside as if it were a damaged store.
    EXPECT_EQ(ReadFile(dir_.path() / "a-file"), "not a folder");
    EXPECT_TRUE(fs::is_directory(dir_.path() / "a-folder"));
    EXPECT_TRUE(fs::is_empty(dir_.path() / "a-folder"));
}

// ---- a first start on a full disk

// Writes beyond the file size limit fail (EFBIG) as writes to a full disk do, for this process only.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process. Ignored, it lets the write return an error the
        // store can handle.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit is lowered. The hard limit stays, so an ordinary user can raise the
        // soft one again in the destructor.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the old signal handling returns, so no write can meet the
        // limit with the deadly default in force.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// A first start where nothing can be written leaves no file behind (or a store that reads as one),
// so the next start opens cleanly instead of calling the store damaged and keeping a copy aside.
void ExpectFirstStartLeavesNothingDamaged(const fs::path& file) {
    {
        LogCapture cap;
        SettingsStore::Open(file.string());
        SettingsStore::SetInt("k", 3);
        SettingsStore::Save();
        SettingsStore::Close();
        // At least one, because how many steps fail depends on how far the store gets before the
        // room runs out.
        EXPECT_GE(cap.Count(LogType::Error), 1u);
    }
    // Looks for names that begin with the store's name, which also catches "-wal", ".new" and
    // ".corrupt-" files. Other files in the folder, such as the filler used below, are ignored.
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        EXPECT_NE(e.path().filename().string().rfind(file.filename().string(), 0), 0u) << "left behind: " << e.path();
}

TEST_F(StoreUnusable, AFirstStartThatCannotWriteLeavesNoFile) {
    // 0: nothing written at all; 100: part of a page; 5000: the first page of the file but no more.
    for (rlim_t limit : {rlim_t(0), rlim_t(100), rlim_t(5000)}) {
        SCOPED_TRACE(limit);
        const fs::path file = dir_.path() / ("limited-" + std::to_string(limit)) / "prefs.db";
        fs::create_directories(file.parent_path());
        {
            // The limit lasts for this block only: the folder is made before it, and the second
            // Open runs after it is lifted.
            FileSizeLimit full(limit);
            ExpectFirstStartLeavesNothingDamaged(file);
        }
        // With room again, the next start is a clean first start.
        LogCapture cap;
        SettingsStore::Open(file.string());
        EXPECT_EQ(cap.Count(LogType::Error), 0u) << (cap.Count(LogType::Error) ? cap.Messages(LogType::Error)[0] : "");
        EXPECT_EQ(SettingsStore::CurrentPath(), file.string());
        SettingsStore::Close();
        EXPECT_TRUE(MovedAside(file).empty());
    }
}

TEST_F(StoreUnusable, AFirstStartOnAFullFileSystemLeavesNoFile) {
    // A real full disk: a tiny tmpfs, where the machine lets the test mount one.
    const fs::path mountPoint = dir_.path() / "tiny";
    fs::create_directories(mountPoint);
    // Mounting needs rights that an ordinary test run lacks, so the test is skipped without them.
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=4k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    {
        // Fill what little there is.
        std::ofstream fill(mountPoint / "fill", std::ios::binary);
        // Offers up to 64 KiB to a 4 KiB file system, so the stream fails early and ends the loop.
        // The stream is closed at the end of the block, before the store tries its luck.
        std::string block(1024, 'x');
        for (int i = 0; i < 64 && fill; ++i) fill << block;
    }
    // The mount is detached after this call, so that the temp folder can be removed.
    ExpectFirstStartLeavesNothingDamaged(mountPoint / "prefs.db");
    ::umount2(mountPoint.c_str(), MNT_DETACH);
}

// ---- another process holding the write lock

class StoreLocked : public StoreTest {
protected:
    // The file gets one saved row first; only then does the second connection open it and take the
    // lock.
    void SetUp() override {
        StoreTest::SetUp();
        SettingsStore::Open(File().string());
        SettingsStore::SetInt("before", 1);
        SettingsStore::Save();
        other_.emplace(File());
        other_->Exec("BEGIN IMMEDIATE");  // holds the write lock until COMMIT
    }
    // Closing the other connection frees a lock that the test did not release, so the store's own
    // Close in the base class does not have to wait for it.
    void TearDown() override {
        other_.reset();
        StoreTest::TearDown();
    }
    std::optional<RawDb> other_;
};

// The first Save waits for the lock, fails and logs. The nine after it fail without waiting or
// logging, so a locked file does not stall the game at each Save. Once the lock is gone, one Save
// writes all ten keys, which with "before" makes 11.
TEST_F(StoreLocked, ManySavesWaitOnceAndLogOnceThenAllIsWritten) {
    LogCapture cap;
    const long waitsBefore = SettingsStore::LockWaitCount();
    for (int i = 0; i < 10; ++i) {
        SettingsStore::SetInt("k" + std::to_string(i), i);
        SettingsStore::Save();
    }
    EXPECT_EQ(SettingsStore::LockWaitCount() - waitsBefore, 1);
    ASSERT_EQ(cap.Count(LogType::Error), 1u);
    EXPECT_NE(cap.Messages(LogType::Error)[0].find("kept for the next Save"), std::string::npos);

    other_->Exec("COMMIT");
    SettingsStore::Save();
    EXPECT_EQ(cap.Count(LogType::Error), 1u);
    EXPECT_EQ(RawDb(File()).Keys().size(), 11u);
}

// Close is the last chance to write, so it waits again even though an earlier Save has given up.
// The lock is released after 200 ms, while Close is expected to be waiting.
TEST_F(StoreLocked, CloseWaitsForTheLockAgain) {
    SettingsStore::SetInt("late", 5);
    SettingsStore::Save();  // fails: the next saves would no longer wait
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other_->Exec("COMMIT");
    });
    LogCapture cap;
    SettingsStore::Close();
    // Joined before the checks, so the helper thread is done with the other connection before
    // TearDown closes it.
    release.join();
    EXPECT_EQ(cap.Count(LogType::Error), 0u);
    SettingsStore::Open(File().string());
    EXPECT_EQ(SettingsStore::GetInt("late"), 5);
}

// The two lost changes are one set and one deletion, so deletions count as well. The file keeps
// just the row from SetUp, even after the lock is released.
TEST_F(StoreLocked, CloseSaysWhatItCouldNotWrite) {
    SettingsStore::SetInt("a", 1);
    SettingsStore::DeleteKey("before");
    LogCapture cap;
    SettingsStore::Close();
    ASSERT_EQ(cap.Count(LogType::Error), 1u);
    const std::string said = cap.Messages(LogType::Error)[0];
    EXPECT_NE(said.find("without writing 2 unsaved changes"), std::string::npos) << said;
    EXPECT_NE(said.find("lost"), std::string::npos) << said;
    other_->Exec("COMMIT");
    EXPECT_EQ(RawDb(File()).Keys(), std::set<std::string>{"before"});
}

// ---- a store the game may read but not write

// Runs `body` in a child process that cannot write what root could; returns its exit status,
// or -1 when no such user is available.
int AsUnprivileged(const std::function<int()>& body) {
    // The user is looked up only when running as root; any other user is bound by file permissions
    // already, and the child simply keeps that identity.
    const passwd* nobody = ::getuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::getuid() == 0 && !nobody) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group must change first: after setuid the process no longer has the right to do it.
        // Status 100 is set apart for a failed switch and becomes -1 below.
        if (nobody && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) std::_Exit(100);
        // Leaves without running destructors, so the child does not delete the temp folder that
        // the parent still uses.
        std::_Exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 100) return -1;
    // 99 stands for a child that did not exit normally, for instance one killed by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(StoreUnusable, FileInAFolderThatCannotBeWrittenIsReadWithSavingOff) {
    // With 0644 the other user cannot write the file itself; with 0666 the file is writable but
    // its folder is not, so no side file can be made next to it. The folder names carry the mode
    // in decimal: 0644 gives "locked-420" and 0666 gives "locked-438".
    for (mode_t fileMode : {mode_t(0644), mode_t(0666)}) {
        SCOPED_TRACE(fileMode);
        const fs::path folder = dir_.path() / ("locked-" + std::to_string(fileMode));
        fs::create_directories(folder);
        const fs::path file = folder / "prefs.db";
        SettingsStore::Open(file.string());
        SettingsStore::SetInt("coins", 250);
        SettingsStore::SetString("name", "Alex");
        SettingsStore::Close();  // a clean close leaves no side files
        // The parent has let go of the file before the fork, so the child does not inherit an open
        // SQLite connection to it.
        SettingsStore::OpenInMemory();
        ASSERT_FALSE(fs::exists(file.string() + "-wal"));
        ::chmod(file.c_str(), fileMode);
        ::chmod(folder.c_str(), 0555);
        ::chmod(dir_.path().c_str(), 0755);

        // Test assertions in the child would not reach the parent, so each failed check sets a bit
        // in the exit status: 1 and 4 together come back as 5.
        const int status = AsUnprivileged([&] {
            LogCapture cap;
            SettingsStore::Open(file.string());
            int failures = 0;
            if (SettingsStore::GetInt("coins") != 250 || SettingsStore::GetString("name") != "Alex") failures |= 1;
            if (cap.Count(LogType::Error) != 1 ||
                cap.Messages(LogType::Error)[0].find("saving is off") == std::string::npos)
                failures |= 2;
            SettingsStore::SetInt("coins", 1);
            SettingsStore::Save();
            SettingsStore::Close();
            if (cap.Count(LogType::Error) != 1) failures |= 4;  // saving quietly does nothing
            return failures;
        });
        ::chmod(folder.c_str(), 0755);
        // Comes after the folder's permissions are restored, so a skipped run can still be cleaned
        // up.
        if (status == -1) GTEST_SKIP() << "no unprivileged user to run as";
        EXPECT_EQ(status, 0) << "1: values not read, 2: not one error line about saving, 4: more errors later";
        EXPECT_FALSE(fs::exists(file.string() + "-wal"));
        SettingsStore::Open(file.string());
        // The child set this key to 1 and called Save, so 250 shows that nothing reached the file.
        EXPECT_EQ(SettingsStore::GetInt("coins"), 250);
        SettingsStore::OpenInMemory();
    }
}

}  // namespace
}  // namespace platform
