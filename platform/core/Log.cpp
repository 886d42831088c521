/*
 * Prints log lines to stderr, passes them to registered sinks and counts them by level. The Debug
 * logging calls end in Emit, which counts first, then copies the sinks and reads the console
 * switch under one mutex, and at last prints and calls the sinks with the mutex released.
 * LogCapture is a sink tied to an object's life: it adds itself when built and removes itself when
 * destroyed.
 */
#include "platform/core/Log.h"

#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace platform {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Debug::Sink> sinks;
    int nextId = 1;
    bool console = std::getenv("HERO_TEST") == nullptr;
    bool verbose = false;
    std::atomic<long> counts[3] = {0, 0, 0};
};

LogState& State() {
    static LogState* state = new LogState();  // lives past static destruction
    return *state;
}

void Emit(LogType type, std::string_view message, std::string_view stack) {
    LogState& s = State();
    // Exception is 3 but counts has three slots, so exceptions are counted with errors in slot 2;
    // CountOf maps the type the same way.
    int level = type == LogType::Exception ? 2 : static_cast<int>(type);
    s.counts[level]++;
    std::vector<Debug::Sink> sinks;
    bool console;
    {
        // The sinks are copied so that they run without the lock: std::mutex is not recursive, and
        // a sink that logs or removes itself would otherwise block its own thread.
        std::lock_guard lock(s.mutex);
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
        console = s.console && (type != LogType::Log || s.verbose);
    }
    if (console) {
        static const char* prefix[] = {"", "warning: ", "error: ", "exception: "};
        std::fprintf(stderr, "%s%.*s\n", prefix[static_cast<int>(type)], static_cast<int>(message.size()),
                     message.data());
        if (!stack.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(stack.size()), stack.data());
        // A log sent to a file holds each line as it happens, not at exit.
        std::fflush(stderr);
    }
    // The line is copied only for someone who keeps it: a debug line in play costs no heap.
    if (sinks.empty()) return;
    const LogEntry entry{type, std::string(message), std::string(stack)};
    for (auto& sink : sinks) sink(entry);
}

}  // namespace

void Debug::Log(std::string_view m) { Emit(LogType::Log, m, {}); }
void Debug::LogWarning(std::string_view m) { Emit(LogType::Warning, m, {}); }
void Debug::LogError(std::string_view m) { Emit(LogType::Error, m, {}); }
void Debug::LogError(std::string_view m, std::string_view st) { Emit(LogType::Error, m, st); }
// Frame 0 is CurrentStackTrace and frame 1 is this method, so skipping two starts the trace at the
// caller of LogException, provided neither is inlined.
void Debug::LogException(const std::exception& e) { Emit(LogType::Exception, e.what(), CurrentStackTrace(2)); }

int Debug::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Ids count up and are not reused, so RemoveSink with an old id erases nothing.
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Debug::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void Debug::SetConsoleOutput(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.console = on;
}

void Debug::SetVerbose(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.verbose = on;
}

bool Debug::Verbose() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.verbose;
}

long Debug::CountOf(LogType type) {
    int level = type == LogType::Exception ? 2 : static_cast<int>(type);
    return State().counts[level].load();
}

std::string Debug::CurrentStackTrace(int skip) {
    void* frames[48];
    int n = backtrace(frames, 48);
    // backtrace_symbols returns one malloc block holding the array and its strings, so a single
    // free releases both. It is null on failure, and each frame then prints as "?".
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, n), &std::free);
    std::string out;
    for (int i = skip; i < n; ++i) {
        out += "  at ";
        out += symbols ? symbols.get()[i] : "?";
        out += '\n';
    }
    return out;
}

LogCapture::LogCapture() {
    {
        LogState& s = State();
        std::lock_guard lock(s.mutex);
        previousConsole_ = s.console;
    }
    id_ = Debug::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() { Debug::RemoveSink(id_); }

std::vector<std::string> LogCapture::Messages(LogType type) const {
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.type == type || (type == LogType::Error && e.type == LogType::Exception)) out.push_back(e.message);
    return out;
}

bool LogCapture::Contains(LogType type, std::string_view message) const {
    for (auto& e : entries_)
        if ((e.type == type || (type == LogType::Error && e.type == LogType::Exception)) && e.message == message)
            return true;
    return false;
}

size_t LogCapture::Count(LogType type) const { return Messages(type).size(); }

}  // namespace platform
