// Start-up cost of a music file with junk appended: reading its header when the scene loads, and
// decoding it on first play. The clean file is the baseline; the padded ones must cost about the
// same (the reader stops at the last whole Ogg page instead of searching the junk).
#include <benchmark/benchmark.h>


#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio/AudioClip.h"

namespace {

namespace fs = std::filesystem;

// The generated gameplay music with `junkMb` MiB of bytes appended, once per size.
std::string PaddedMusic(int junkMb) {
    fs::path dir = fs::temp_directory_path() / "hero-ogg-bench";
    fs::create_directories(dir);
    fs::path out = dir / ("gameplay-" + std::to_string(junkMb) + ".ogg");
    if (!fs::exists(out)) {
        std::ifstream in(std::string(HERO_GENERATED_DATA_DIR) + "/Music/gameplay.ogg", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream o(out, std::ios::binary);
        o << bytes;
        std::string junk(1 << 20, '\0');
        for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 2654435761u) >> 13);
        for (int i = 0; i < junkMb; ++i) o << junk;
    }
    return out.string();
}

void BM_OggStartUp(benchmark::State& state) {
    const std::string path = PaddedMusic(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string problem;
        auto clip = platform::AudioClips::LoadFile(path, &problem);
        if (!clip || !clip->LoadAudioData()) state.SkipWithError("the music did not load");
        benchmark::DoNotOptimize(clip);
    }
    state.SetLabel(std::to_string(state.range(0)) + " MiB of junk");
}

}  // namespace

BENCHMARK(BM_OggStartUp)->Arg(0)->Arg(64)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
