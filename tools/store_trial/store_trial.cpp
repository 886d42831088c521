// The save half and the check half of the kill -9 trial (tools/store_kill_trial.sh).
//   store_trial write DIR    saves rounds into DIR/prefs.db until killed, printing "begin N"
//                            before round N's first save and "saved N" once they all returned
//   store_trial check DIR SAVED BEGUN saved|none
//                            exits 0 when the store holds one complete save of a round from
//                            SAVED to BEGUN, and the values written before the rounds are intact
//                            (when they were reported saved)
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/RegisterTypes.h"
#include "foundation/BaseProfile.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

std::vector<int> BaseValues() {
    std::vector<int> v(50);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int>(i * 7 + 3);
    return v;
}

// Round r writes an array whose length and elements both name r, so a mix of rounds shows.
std::vector<int> RoundValues(int r) { return std::vector<int>(static_cast<size_t>(20 + r % 17), r); }

int Write(const std::string& dir) {
    platform::SettingsStore::Open(dir + "/prefs.db");
    if (BaseProfile::ResolveArray<int>("TrialBase") != BaseValues()) BaseProfile::StoreArray(BaseValues(), "TrialBase");
    std::printf("base\n");
    std::fflush(stdout);
    for (int r = BaseProfile::ResolveValue<int>("TrialRound", 0) + 1;; ++r) {
        std::printf("begin %d\n", r);
        std::fflush(stdout);
        BaseProfile::StoreArray(RoundValues(r), "Trial");
        BaseProfile::StoreValue(r, "TrialRound");
        platform::SettingsStore::SetInt("TrialPlain", r);
        platform::SettingsStore::Save();
        std::printf("saved %d\n", r);
        std::fflush(stdout);
    }
}

int Fail(const std::string& why) {
    std::printf("FAIL: %s\n", why.c_str());
    return 1;
}

int Check(const std::string& dir, int reported, int begun, bool baseReported) {
    platform::LogCapture log;
    platform::SettingsStore::Open(dir + "/prefs.db");
    if (log.Count(platform::LogType::Error) > 0) return Fail("opening logged: " + log.Messages(platform::LogType::Error)[0]);
    // Reading an absent array writes its count of 0; the check must leave the store as it found it.
    auto base = BaseProfile::HasKey("TrialBaseLength") ? BaseProfile::ResolveArray<int>("TrialBase") : std::nullopt;
    if (base ? *base != BaseValues() : baseReported)
        return Fail("the values saved before the rounds changed (" +
                    (base ? std::to_string(base->size()) + " of them" : std::string("none left")) + ")");
    auto round = BaseProfile::HasKey("TrialLength") ? BaseProfile::ResolveArray<int>("Trial") : std::nullopt;
    if (!round) return reported > 0 ? Fail("no round, but round " + std::to_string(reported) + " was saved") : 0;
    const int r = round->front();
    if (*round != RoundValues(r)) return Fail("the array mixes saves (round " + std::to_string(r) + " first)");
    if (r < reported) return Fail("round " + std::to_string(reported) + " was saved, the store holds " + std::to_string(r));
    if (r > begun) return Fail("round " + std::to_string(r) + " was never begun");
    const int counter = BaseProfile::HasKey("TrialRound") ? BaseProfile::GetValue<int>("TrialRound") : 0;
    if (counter != r && counter != r - 1) return Fail("round counter " + std::to_string(counter) + " beside round " + std::to_string(r));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterGameTypes();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "write" && argc == 3) return Write(argv[2]);
    if (mode == "check" && argc == 6)
        return Check(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::string(argv[5]) == "saved");
    std::fprintf(stderr, "usage: store_trial write DIR | store_trial check DIR SAVED BEGUN saved|none\n");
    return 2;
}
