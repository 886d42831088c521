/*
 * Walks the arguments once from left to right and writes what it reads straight into the caller's
 * Options, stopping at the first problem with a message in `error`. Options that take a value go
 * through a small lambda that consumes the next argument, and numbers then pass ReadNumber's range
 * check. When an option is repeated the later value wins, and after a failure the options already
 * read stay set.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace game_app {
namespace {

// The whole text as a finite number in [min, max]; strtof alone would take "3abc" as 3 and "abc" as 0.
bool ReadNumber(const std::string& option, const std::string& text, double min, double max, float& out,
                std::string& error) {
    double value = 0.0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts neither a leading space nor a plus sign, and ptr != end catches trailing
    // text. It does read "inf" and "nan", so the finite test below is needed: comparisons with NaN
    // are false, and the range test alone would let it through.
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    char range[96];
    std::snprintf(range, sizeof range, "a number from %g to %g", min, max);
    if (text.empty() || ec != std::errc() || ptr != end) {
        error = option + " needs " + range + ", not '" + text + "'";
        return false;
    }
    if (!std::isfinite(value) || value < min || value > max) {
        error = option + " must be " + range + ", not " + text;
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--seconds --fps" hands "--fps"
            // to ReadNumber, which refuses it. `a` still names the option after the step, being
            // bound to its element.
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.help = true;
            return true;
        } else if (a == "--seconds") {
            if (!value(v) || !ReadNumber(a, v, 0.0, kMaxSeconds, out.seconds, error)) return false;
            out.secondsGiven = true;
        } else if (a == "--fps") {
            if (!value(v) || !ReadNumber(a, v, kMinFps, kMaxFps, out.fps, error)) return false;
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
            out.sceneGiven = true;
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
            // Written only into a folder that is there: a mistyped path must not make folders.
            std::filesystem::path folder = std::filesystem::path(out.screenshot).parent_path();
            std::error_code ec;
            if (out.screenshot.empty() || std::filesystem::path(out.screenshot).filename().empty()) {
                error = a + " needs a file name, not '" + out.screenshot + "'";
                return false;
            }
            // A bare file name such as "shot.png" has an empty folder and skips this test.
            if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
                error = a + ": there is no folder " + folder.string();
                return false;
            }
        } else {
            error = "unknown option: " + a + " (see --help)";
            return false;
        }
    }
    return true;
}

}  // namespace game_app
