// Typed JSON text: parse and print of a road graph of 10,000 linked points (1.5 MB) and of 1 MB of
// plain numbers and strings, ours against RapidJSON and nlohmann-json on the same text, and the
// typed read and write of the road graph against RapidJSON's parse and print of its text.
// Fair terms: RapidJSON parses in its default mode; every printer writes into an output buffer
// kept across iterations, so no side pays for fresh pages.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/core/JsonParser.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Serializer.h"
#include "npc/traffic/RoadPoint.h"
#include "platform/math/Vector3.h"

namespace bench {

using platform::TypeBuilder;
using platform::TypeInfo;
using platform::TypeTag;

// The game's own graph records.
using Game::Traffic::RoadLink;
using Game::Traffic::RoadPoint;

using Points = std::vector<std::shared_ptr<RoadPoint>>;

// A city of 100 one-way streets of 100 points (alternating directions), joined by cross streets
// every 25 points, so that the whole graph hangs together as real road data does.
Points MakeCity() {
    const int streets = 100, length = 100;
    Points points;
    for (int s = 0; s < streets; ++s)
        for (int i = 0; i < length; ++i) {
            auto p = std::make_shared<RoadPoint>();
            p->Point = {s * 40.0f, 0.0f, i * 12.5f};
            p->LineCount = 1 + (i % 3 == 0);
            p->SpeedLimit = i % 10 == 0 ? 30.0f : 50.0f;
            points.push_back(p);
        }
    auto link = [&](int a, int b) {
        auto l = std::make_shared<RoadLink>();
        l->Link = points[static_cast<size_t>(b)];
        l->SpacerLineWidth = 1.5f;
        points[static_cast<size_t>(a)]->RoadLinks.push_back(l);
    };
    for (int s = 0; s < streets; ++s)
        for (int i = 0; i + 1 < length; ++i) {
            if (s % 2 == 0) link(s * length + i, s * length + i + 1);
            else link(s * length + i + 1, s * length + i);
        }
    for (int s = 0; s < streets; ++s)
        for (int i = 0; i < length; i += 25) link(s * length + i, ((s + 1) % streets) * length + i);
    return points;
}

const std::string& RoadText() {
    static const std::string text = [] {
        Points city = MakeCity();
        std::string t = platform::json::Serialize(city);
        for (auto& p : city) p->RoadLinks.clear();
        return t;
    }();
    return text;
}

const std::string& PlainText() {
    static const std::string text = [] {
        platform::json::Document doc;
        platform::json::Value items = doc.Array();
        for (int i = 0; i < 12500; ++i) {
            platform::json::Value o = doc.Object();
            doc.Add(o, "name", doc.String("Point " + std::to_string(i)));
            doc.Add(o, "x", platform::json::Value::Double(i * 0.25 - 1000.0));
            doc.Add(o, "y", platform::json::Value::Double(i / 7.0));
            doc.Add(o, "count", platform::json::Value::Int(i * 37 % 1000));
            doc.Add(o, "visible", platform::json::Value::Bool(i % 2 == 0));
            doc.Append(items, o);
        }
        return platform::json::Print(items);
    }();
    return text;
}

const std::string& Text(int which) { return which == 0 ? RoadText() : PlainText(); }

void Label(benchmark::State& state) {
    const std::string& t = Text(static_cast<int>(state.range(0)));
    state.SetLabel(state.range(0) == 0 ? "road graph" : "plain");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
}

void ParseOurs(benchmark::State& state) {
    const std::string& t = Text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        platform::json::Document doc = platform::json::Parse(t);
        benchmark::DoNotOptimize(doc.Root());
    }
    Label(state);
}

void ParseRapidJson(benchmark::State& state) {
    const std::string& t = Text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse(t.c_str(), t.size());
        if (doc.HasParseError()) state.SkipWithError("RapidJSON rejected the text");
        benchmark::DoNotOptimize(doc);
    }
    Label(state);
}

void ParseNlohmann(benchmark::State& state) {
    const std::string& t = Text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json doc = nlohmann::json::parse(t);
        benchmark::DoNotOptimize(doc);
    }
    Label(state);
}

void PrintOurs(benchmark::State& state) {
    platform::json::Document doc = platform::json::Parse(Text(static_cast<int>(state.range(0))));
    std::string out;
    for (auto _ : state) {
        out.clear();
        platform::json::PrintTo(doc.Root(), out);
        benchmark::DoNotOptimize(out.data());
    }
    Label(state);
}

void PrintRapidJson(benchmark::State& state) {
    const std::string& t = Text(static_cast<int>(state.range(0)));
    rapidjson::Document doc;
    doc.Parse(t.c_str(), t.size());
    rapidjson::StringBuffer buffer;
    for (auto _ : state) {
        buffer.Clear();
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    Label(state);
}

void PrintNlohmann(benchmark::State& state) {
    nlohmann::json doc = nlohmann::json::parse(Text(static_cast<int>(state.range(0))));
    std::string out;
    for (auto _ : state) {
        out.clear();
        // dump() without its fresh result string: the library's serializer into the kept one.
        nlohmann::detail::serializer<nlohmann::json> printer(nlohmann::detail::output_adapter<char, std::string>(out), ' ');
        printer.dump(doc, false, false, 0);
        benchmark::DoNotOptimize(out.data());
    }
    Label(state);
}

void ReadRoadGraphTyped(benchmark::State& state) {
    const std::string& t = RoadText();
    for (auto _ : state) {
        Points points = platform::json::DeserializeAs<Points>(t);
        benchmark::DoNotOptimize(points.data());
        for (auto& p : points) p->RoadLinks.clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(t.size()));
}

void WriteRoadGraphTyped(benchmark::State& state) {
    Points city = MakeCity();
    std::string out;
    for (auto _ : state) {
        platform::json::SerializeTo(out, city);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(RoadText().size()));
    for (auto& p : city) p->RoadLinks.clear();
}

// Ours and RapidJSON's work on the same text in turn within one run (which goes first alternates),
// so that a loaded machine slows both alike. Each side runs once untimed before its timed run, so
// that both find the caches as warm as when run on their own.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Ours, class Theirs>
void RunPaired(benchmark::State& state, Ours ours, Theirs theirs) {
    double oursSeconds = 0, theirsSeconds = 0;
    auto run = [](auto& work, double& seconds) {
        work();
        const double start = ThreadSeconds();
        work();
        seconds += ThreadSeconds() - start;
    };
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            run(ours, oursSeconds);
            run(theirs, theirsSeconds);
        } else {
            run(theirs, theirsSeconds);
            run(ours, oursSeconds);
        }
        oursFirst = !oursFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = oursSeconds / n * 1e3;
    state.counters["rapidjson_ms"] = theirsSeconds / n * 1e3;
    state.counters["ratio"] = theirsSeconds > 0 ? oursSeconds / theirsSeconds : 0;
}

// The typed read of the road graph against RapidJSON's parse of its text.
void PairedReadRoadGraphTyped(benchmark::State& state) {
    const std::string& t = RoadText();
    RunPaired(
        state,
        [&] {
            Points points = platform::json::DeserializeAs<Points>(t);
            benchmark::DoNotOptimize(points.data());
            for (auto& p : points) p->RoadLinks.clear();
            points.clear();
        },
        [&] {
            rapidjson::Document doc;
            doc.Parse(t.c_str(), t.size());
            if (doc.HasParseError()) state.SkipWithError("RapidJSON rejected the text");
            benchmark::DoNotOptimize(doc);
        });
}

// The typed write of the road graph against RapidJSON's print of its text; both print into a
// buffer kept across iterations.
void PairedWriteRoadGraphTyped(benchmark::State& state) {
    Points city = MakeCity();
    rapidjson::Document doc;
    doc.Parse(RoadText().c_str(), RoadText().size());
    std::string out;
    rapidjson::StringBuffer buffer;
    RunPaired(
        state,
        [&] {
            platform::json::SerializeTo(out, city);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            buffer.Clear();
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            doc.Accept(writer);
            benchmark::DoNotOptimize(buffer.GetString());
        });
    for (auto& p : city) p->RoadLinks.clear();
}

BENCHMARK(ParseOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseRapidJson)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseNlohmann)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PrintOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PrintRapidJson)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PrintNlohmann)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadRoadGraphTyped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteRoadGraphTyped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PairedReadRoadGraphTyped)->Unit(benchmark::kMillisecond);
BENCHMARK(PairedWriteRoadGraphTyped)->Unit(benchmark::kMillisecond);

}  // namespace bench

BENCHMARK_MAIN();
