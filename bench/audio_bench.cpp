// The mixer's cost: 64 playing 3D sources (22.05 kHz mono clips resampled to 48 kHz stereo, each
// at its own place and pitch). "core_share" is the share of one core the mix needs in real time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/detail/Mixer.h"

using namespace platform;

namespace {
void Fill(audio_detail::Mixer& mixer, int sources) {
    auto clip = std::make_shared<audio_detail::ClipData>();
    clip->channels = 1;
    clip->frequency = 22050;
    clip->frames = 22050 * 4;
    clip->samples.resize(static_cast<size_t>(clip->frames));
    for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
    audio_detail::ListenerParams lp;
    mixer.SetListener(lp);
    for (int i = 0; i < sources; ++i) {
        uint32_t id = mixer.CreateChannel();
        audio_detail::SourceParams p;
        p.spatialBlend = 1.0f;
        p.loop = true;
        p.pitch = 0.8f + 0.01f * static_cast<float>(i);
        p.position = Vector3(std::cos(static_cast<float>(i)) * 10.0f, 0.0f, std::sin(static_cast<float>(i)) * 10.0f);
        mixer.SetParams(id, p);
        mixer.Play(id, clip, static_cast<double>(i * 1000), 0);
    }
}
}  // namespace

static void BM_Mix64Sources3D(benchmark::State& state) {
    audio_detail::Mixer mixer(48000);
    Fill(mixer, static_cast<int>(state.range(0)));
    constexpr int kBlock = 1024;
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        mixer.Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    // Seconds of audio produced per iteration: the real-time budget of one block.
    state.counters["core_share"] = benchmark::Counter(static_cast<double>(kBlock) / 48000.0,
                                                      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix64Sources3D)->Arg(64)->Unit(benchmark::kMicrosecond);

// Headless runs: no device and no capture, so a frame's worth of audio (800 samples at 60 fps)
// only advances the voices.
static void BM_AdvanceHeadlessFrame(benchmark::State& state) {
    audio_detail::Mixer mixer(48000);
    Fill(mixer, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        mixer.Advance(800);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AdvanceHeadlessFrame)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
