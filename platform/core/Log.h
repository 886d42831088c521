#pragma once
// Log lines: info, warning, error, text exactly as given.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogType { Log = 0, Warning = 1, Error = 2, Exception = 3 };

struct LogEntry {
    LogType type;
    std::string message;
    std::string stackTrace;  // empty unless the caller attached one
};

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    // An error line carrying a stack trace (used for exceptions caught by the frame).
    static void LogError(std::string_view message, std::string_view stackTrace);
    static void LogException(const std::exception& e);

    // Receives every line; the console printer is one, a test capture another.
    using Sink = std::function<void(const LogEntry&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Prints to stderr unless switched off (the tests switch it off to keep output short).
    static void SetConsoleOutput(bool on);
    // Info lines are the developers' debug messages: the console shows them only when verbose;
    // warnings and errors always. Every line is counted either way.
    static void SetVerbose(bool on);
    static bool Verbose();
    // Lines by level since start: [log, warning, error+exception].
    static long CountOf(LogType type);

    static std::string CurrentStackTrace(int skip = 1);
};

// Collects log lines while alive; tests assert on it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    std::vector<std::string> Messages(LogType type) const;
    bool Contains(LogType type, std::string_view message) const;
    size_t Count(LogType type) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    int id_;
    bool previousConsole_;
};

}  // namespace platform
