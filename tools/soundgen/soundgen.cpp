// Writes the game's sounds: effects as short WAV files, music and radio as Ogg Vorbis, all
// synthesised from tones, noise and simple melodies. Same output on every run (fixed seeds).
//   soundgen <data folder>
#include <array>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Samples per second for both WAV and Ogg output. A time becomes an index as seconds * kRate, and
// frequencies must stay below half of this, 11025 Hz, or they fold back as false tones.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// A linear congruential generator. Each call moves the state on, so adding or dropping a call to
// Next changes all the values that follow from the same instance.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    float Next() {
        // Unsigned overflow wraps modulo 2^32, which the generator relies on.
        state = state * 1664525u + 1013904223u;
        // Uses bits 8 to 23, because the lowest bits of such a generator repeat after short
        // periods. The result runs from -1 (0) to 1 (65535 / 32767.5 - 1), both included.
        return static_cast<float>((state >> 8) & 0xFFFF) / 32767.5f - 1.0f;
    }
};

// The cast drops a fraction of a sample: 0.15 s is 3307.5 samples and gives 3307.
Samples Silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0f); }

// Gain that rises linearly from 0, holds at 1 and falls linearly to 0. With length 0.5, attack
// 0.004 and release 0.02, both t = 0.002 and t = 0.49 give 0.5. Attack is tested first, so it wins
// where the two ramps overlap, and a time past the end gives 0 instead of a negative gain.
double Envelope(double t, double length, double attack, double release) {
    if (t < attack) return t / attack;
    if (t > length - release) return std::max(0.0, (length - t) / release);
    return 1.0;
}

// A tone whose frequency glides from f0 to f1, with a few harmonics and an exponential decay.
Samples Tone(double seconds, double f0, double f1, double decay, const std::vector<double>& harmonics = {1.0}) {
    Samples s = Silence(seconds);
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = f0 + (f1 - f0) * t / seconds;
        // Phase is summed sample by sample because the frequency moves. Taking sin(2 * pi * f * t)
        // instead would glide twice as far: 70 to 35 Hz would end at 0 Hz.
        phase += 2.0 * kPi * f / kRate;
        double v = 0.0, k = 1.0;
        // The first entry weighs the fundamental, the second its double, and so on, so {1.0, 0.0,
        // 0.3} has no second harmonic. The sum may exceed 1, as the file writers rescale it.
        for (double h : harmonics) v += h * std::sin(phase * k++);
        // The decay is per second: 8.0 leaves exp(-2), about 0.14, after 0.25 s. The short ramps
        // at both ends prevent clicks.
        s[i] = static_cast<float>(v * std::exp(-decay * t) * Envelope(t, seconds, 0.004, 0.02));
    }
    return s;
}

// Noise through a one-pole low-pass whose cut-off falls over time.
Samples Burst(double seconds, double decay, double brightStart, double brightEnd, uint32_t seed) {
    Samples s = Silence(seconds);
    Noise n(seed);
    double y = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The filter coefficient moves linearly between the two values. An end value above the
        // start makes the sound brighten instead, as the swing does with 0.15 to 0.6.
        double a = brightStart + (brightEnd - brightStart) * t / seconds;
        // Moves y a fraction a of the way to the new noise value: 1 passes the noise unchanged,
        // while small values keep the low rumble and also make it quieter. Keep a between 0 and 1.
        y += a * (n.Next() - y);
        s[i] = static_cast<float>(y * std::exp(-decay * t) * Envelope(t, seconds, 0.002, 0.03));
    }
    return s;
}

// Mixes s into the target from the given second on. The target grows with silence when s ends
// later and is never shortened, so an empty buffer is a valid start. The offset must not be
// negative, since it is cast to an unsigned index.
void Add(Samples& into, const Samples& s, double at, double gain = 1.0) {
    size_t start = static_cast<size_t>(at * kRate);
    if (into.size() < start + s.size()) into.resize(start + s.size(), 0.0f);
    for (size_t i = 0; i < s.size(); ++i) into[start + i] += static_cast<float>(s[i] * gain);
}

// Scales both up and down until the largest absolute sample equals peak: with peak 0.8, a maximum
// of 1.6 halves all samples. Gains therefore set the balance inside one sound, not its loudness
// against other files. A silent or empty buffer is left alone, which avoids a division by zero.
void Normalise(Samples& s, double peak) {
    float m = 0.0f;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0.0f)
        for (float& v : s) v = static_cast<float>(v / m * peak);
}

// Takes the samples by value, so normalising does not alter the caller's buffer.
bool WriteWav(const std::filesystem::path& path, Samples s) {
    Normalise(s, 0.8);
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return false;
    // WAV numbers are little-endian. Writing the low byte first by hand gives the same file
    // whatever the byte order of the machine.
    auto u32 = [f](uint32_t v) { unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; std::fwrite(b, 1, 4, f); };
    auto u16 = [f](uint16_t v) { unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)}; std::fwrite(b, 1, 2, f); };
    uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes. For 3307 samples the data is 6614 bytes,
    // this field 6650 and the file 6658.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // The format chunk: 16 bytes long, PCM, one channel, sample rate, bytes per second, bytes per
    // sample frame and bits per sample. The rate * 2 and the 2 follow from mono 16-bit samples and
    // must change with them.
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(dataBytes);
    // Going through int16_t first keeps the two's complement bits of negative samples: -1 is
    // written as 0xFFFF.
    for (float v : s) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    return std::fclose(f) == 0;
}

// Samples pass through the encoder in chunks: analysis buffer, blocks, packets, Ogg pages, file.
// Like WriteWav it works on its own copy and returns false when the file cannot be opened or
// closed.
bool WriteOgg(const std::filesystem::path& path, Samples s, int serial) {
    Normalise(s, 0.7);
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Mono, variable bit rate, at quality 0.0. This has to succeed before the analysis state can
    // be built from vi.
    if (vorbis_encode_init_vbr(&vi, 1, kRate, 0.0f) != 0) {
        std::fclose(f);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);  // fixed serial: the same bytes every run
    ogg_packet header, comments, codebooks;
    // A Vorbis stream must start with these three packets in this order, since a decoder needs
    // them before any audio.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // Flush forces out pages that are not yet full, so the headers are complete and the audio
    // starts on a fresh page. The audio loop uses pageout instead, which waits until a page is
    // worth writing.
    while (ogg_stream_flush(&os, &page)) {
        std::fwrite(page.header, 1, page.header_len, f);
        std::fwrite(page.body, 1, page.body_len, f);
    }
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        // At most 4096 samples at a time. 5000 samples go in as 4096, then 904, then 0.
        size_t n = std::min<size_t>(4096, s.size() - at);
        if (n == 0) {
            // Zero samples tell the encoder that the input has ended. It then marks its last
            // packet, and that mark ends the outer loop. An empty buffer comes straight here.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::copy(s.begin() + at, s.begin() + at + n, buf[0]);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            at += n;
        }
        // One chunk may complete no block or several, so blocks are drained until the encoder
        // wants more input.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &page)) {
                    // The page points into memory owned by the stream, so it is written before the
                    // next page is taken.
                    std::fwrite(page.header, 1, page.header_len, f);
                    std::fwrite(page.body, 1, page.body_len, f);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    // Released in reverse order of setup; vi goes last because the analysis state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return std::fclose(f) == 0;
}

// Equal temperament: 12 semitones double the frequency, so 12 gives 880 Hz, -12 gives 220 Hz and 3
// about 523 Hz.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A looping tune: a melody over a bass line and a noise beat, `bars` bars of four beats.
struct Style {
    double bpm;
    // Needs at least five notes: Tune walks up to degree 9 but raises a note by one octave at
    // most.
    std::vector<int> scale;          // semitones from the root
    int root;                        // semitones from A4
    // Harmonic weights, handed to Tone as they are.
    std::vector<double> timbre;
    double noteDecay;
    // At 0 no beat is made at all.
    double beat;                     // loudness of the noise beat
    // Steers the melody, and seed + beat number gives the noise of each beat.
    uint32_t seed;
};

// Walks through the beats and mixes bass, noise beat and melody into one buffer with Add. Melody
// and rests draw from a single noise stream, so equal arguments give equal samples.
Samples Tune(const Style& st, double seconds) {
    Samples out = Silence(seconds);
    Noise pick(st.seed);
    double beatLen = 60.0 / st.bpm;
    // Whole beats only: at 96 bpm a beat is 0.625 s, so 20 s hold 32 beats.
    int beats = static_cast<int>(seconds / beatLen);
    int degree = 0;
    // Scale degrees counted from 0, one for each bar, repeating after four bars. Beat 9 lies in
    // bar 2 and takes degree 4.
    int chord[4] = {0, 3, 4, 0};
    for (int b = 0; b < beats; ++b) {
        double t = b * beatLen;
        int bar = (b / 4) % 4;
        int bassDeg = chord[bar];
        // Two octaves below the root. With root -9 in major, bar 1 gives -9 - 24 + 5 = -28, about
        // 87 Hz. The remainder keeps the index inside short scales.
        int bass = st.root - 24 + st.scale[static_cast<size_t>(bassDeg) % st.scale.size()];
        // A bass note on each second beat, 1.8 beats long, so it nearly reaches the next one.
        if (b % 2 == 0) Add(out, Tone(beatLen * 1.8, Note(bass), Note(bass), 2.5, {1.0, 0.3}), t, 0.5);
        // The third beat of a bar is brighter (0.6 against 0.25) and works as the accent.
        if (st.beat > 0.0) Add(out, Burst(0.12, 30.0, b % 4 == 2 ? 0.6 : 0.25, 0.05, st.seed + b), t, st.beat);
        // Two melody notes per beat, walking the scale by small steps.
        for (int half = 0; half < 2; ++half) {
            // Values spread evenly over -1 to 1 fall below -0.6 about one time in five. A rest
            // uses one random number and a note two, and a rest leaves the degree where it was.
            if (pick.Next() < -0.6) continue;  // a rest now and then
            // Steps of -2 to 2, with the two extremes half as likely as the others. The clamp
            // keeps the walk within reach of the single octave shift below.
            degree = std::clamp(degree + static_cast<int>(std::lround(pick.Next() * 2.0)), -3, 9);
            // In a seven-note scale degree -1 becomes note 6 an octave down, one semitone below
            // the root in major, and degree 8 becomes note 1 an octave up.
            int oct = degree < 0 ? -12 : (degree >= static_cast<int>(st.scale.size()) ? 12 : 0);
            // The remainder of a negative number is negative in C++, so the size is added: -1
            // gives 6, not -1.
            int idx = ((degree % static_cast<int>(st.scale.size())) + static_cast<int>(st.scale.size())) % static_cast<int>(st.scale.size());
            int semis = st.root + oct + st.scale[static_cast<size_t>(idx)];
            // Notes start half a beat apart and last 0.6 beats, so neighbours overlap slightly.
            Add(out, Tone(beatLen * 0.6, Note(semis), Note(semis), st.noteDecay, st.timbre), t + half * beatLen * 0.5, 0.35);
        }
    }
    // Late notes ring past the end and have made the buffer longer. Cutting it back first puts the
    // fade below on the real end of the clip.
    out.resize(static_cast<size_t>(seconds * kRate));
    // Soft ends, so a clip that follows another does not click.
    for (size_t i = 0; i < out.size(); ++i) out[i] *= static_cast<float>(Envelope(static_cast<double>(i) / kRate, seconds, 0.05, 0.3));
    return out;
}

// City hum: low rumble with a slowly wandering brightness; loops without a seam (ends fade into
// the start's level).
Samples Ambience(double seconds, double brightness, uint32_t seed, bool birds) {
    Samples s = Silence(seconds);
    Noise n(seed);
    double y = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // One sine cycle over the whole clip, so the brightness ends where it began. At 0.05 it
        // moves between 0.02 and 0.05.
        double a = brightness * (0.7 + 0.3 * std::sin(2.0 * kPi * t / seconds));
        y += a * (n.Next() - y);
        s[i] = static_cast<float>(y);
    }
    // Chirps come 0.5 to 1.3 s apart, the gap being worked out from the time itself. The last
    // starts more than 0.5 s before the end, so a chirp of 0.12 s never lengthens the clip.
    if (birds)
        for (double t = 0.3; t < seconds - 0.5; t += 0.9 + 0.4 * std::sin(t * 7.0))
            Add(s, Tone(0.12, 3200.0, 4200.0, 10.0), t, 0.08);
    return s;
}

}  // namespace

// One voiced syllable: a pitch that glides from f0 to f1 and harmonics shaped by the two formants
// of a vowel, so a few of them in a row read as a short spoken call.
Samples Syllable(double seconds, double f0, double f1, double formant1, double formant2) {
    Samples s = Silence(seconds);
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = f0 + (f1 - f0) * t / seconds;
        // Vibrato of 1.5 percent, 5.5 times a second: about 2 Hz either way at 130 Hz.
        f *= 1.0 + 0.015 * std::sin(2.0 * kPi * 5.5 * t);
        phase += 2.0 * kPi * f / kRate;
        double v = 0.0;
        // The pitch must be above zero, or this loop would not end. At 130 Hz it adds harmonics 1
        // to 26 (3380 Hz).
        for (int k = 1; k * f < 3500.0; ++k) {
            double hf = k * f;
            // Each formant is a resonance peak: the first has height 1 and drops to half 120 Hz
            // away, the second has height 0.6 and drops to half 200 Hz away.
            double w = 1.0 / (1.0 + std::pow((hf - formant1) / 120.0, 2.0)) + 0.6 / (1.0 + std::pow((hf - formant2) / 200.0, 2.0));
            v += w * std::sin(phase * k) / std::sqrt(static_cast<double>(k));
        }
        s[i] = static_cast<float>(v * Envelope(t, seconds, 0.03, 0.06));
    }
    return s;
}

// A call of syllables (seconds, pitch start, pitch end, vowel formants) one after another.
Samples Voice(const std::vector<std::array<double, 5>>& syllables) {
    Samples v;
    double at = 0.0;
    for (const auto& s : syllables) {
        Add(v, Syllable(s[0], s[1], s[2], s[3], s[4]), at);
        // Moving on by 0.9 of the length lets each syllable overlap the fade of the one before:
        // after 0.16 s the next starts at 0.144 s.
        at += s[0] * 0.9;
    }
    Normalise(v, 0.6);
    return v;
}

// Builds each sound in memory and passes it to one of the two lambdas, which write it and count
// failures. A failed file does not stop the rest; it makes the exit code 1, while a wrong argument
// count gives 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <data folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path root(argv[1]);
    std::error_code ec;
    // Errors are not tested here, as a missing folder makes the writes into it fail and be
    // counted.
    for (const char* dir : {"Sounds", "Music", "Radio"}) fs::create_directories(root / dir, ec);
    int failures = 0;
    auto wav = [&](const char* name, const Samples& s) { failures += !WriteWav(root / "Sounds" / name, s); };
    int serial = 1;
    // The serial rises with each Ogg file, so adding or moving a track changes the bytes of those
    // written after it.
    auto ogg = [&](const fs::path& rel, const Samples& s) { failures += !WriteOgg(root / rel, s, serial++); };

    // Effects.
    {
        Samples e = Burst(1.6, 2.5, 0.9, 0.05, 11);
        // Noise gives the blast, and the falling tone below 70 Hz gives the thump under it.
        Add(e, Tone(0.8, 70.0, 35.0, 4.0), 0.0, 0.9);
        wav("explosion.wav", e);
        Samples e2 = Burst(1.2, 3.5, 0.7, 0.08, 12);
        Add(e2, Tone(0.6, 90.0, 40.0, 5.0), 0.0, 0.8);
        wav("explosion_2.wav", e2);
    }
    wav("hit.wav", Burst(0.15, 25.0, 0.5, 0.1, 21));
    {
        Samples c = Burst(0.5, 8.0, 0.8, 0.1, 31);
        Add(c, Tone(0.3, 180.0, 120.0, 10.0, {1.0, 0.5, 0.3}), 0.0, 0.6);
        wav("car_hit.wav", c);
    }
    {
        Samples c = Burst(0.35, 12.0, 0.4, 0.05, 32);
        Add(c, Tone(0.25, 110.0, 80.0, 12.0), 0.0, 0.8);
        wav("car_hit_human.wav", c);
    }
    {
        Samples c = Burst(0.7, 6.0, 0.9, 0.2, 33);
        // The metallic ring enters 20 ms after the crunch.
        Add(c, Tone(0.5, 240.0, 200.0, 6.0, {1.0, 0.7, 0.5, 0.3}), 0.02, 0.5);
        wav("car_hit_car.wav", c);
    }
    {
        // Two steady notes four semitones apart. The decay of 0.2 leaves them almost level to the
        // end.
        Samples k = Tone(0.6, 415.0, 415.0, 0.2, {1.0, 0.5, 0.33, 0.25});
        Add(k, Tone(0.6, 523.0, 523.0, 0.2, {1.0, 0.5, 0.33, 0.25}), 0.0, 0.8);
        wav("klaxon.wav", k);
    }
    {
        Samples c = Burst(1.0, 4.0, 0.95, 0.15, 34);
        Add(c, Tone(0.7, 150.0, 60.0, 5.0, {1.0, 0.6, 0.4}), 0.0, 0.8);
        wav("strong_car_hit.wav", c);
    }
    {
        Samples k = Burst(0.2, 20.0, 0.3, 0.05, 41);
        Add(k, Tone(0.15, 140.0, 90.0, 20.0), 0.0, 0.9);
        wav("kick_human.wav", k);
    }
    {
        Samples k = Burst(0.35, 10.0, 0.7, 0.15, 42);
        Add(k, Tone(0.3, 300.0, 260.0, 9.0, {1.0, 0.8, 0.6}), 0.0, 0.5);
        wav("kick_car.wav", k);
    }
    wav("kick_obj.wav", Burst(0.25, 16.0, 0.6, 0.1, 43));
    wav("normal_landing.wav", Burst(0.2, 18.0, 0.2, 0.03, 51));
    {
        Samples l = Burst(0.5, 7.0, 0.5, 0.04, 52);
        Add(l, Tone(0.4, 60.0, 40.0, 6.0), 0.0, 1.0);
        wav("hard_landing.wav", l);
    }
    wav("rope_shoot.wav", Tone(0.25, 1800.0, 400.0, 8.0, {1.0, 0.2}));
    {
        Samples m = Tone(0.6, 90.0, 110.0, 2.0, {1.0, 0.5, 0.5, 0.3});
        // Ends at 0.55 s, inside the tone of 0.6 s, so the length stays the same.
        Add(m, Burst(0.3, 12.0, 0.4, 0.1, 61), 0.25, 0.6);
        wav("mech.wav", m);
    }
    wav("transformation.wav", Tone(1.2, 200.0, 900.0, 1.0, {1.0, 0.4, 0.2}));
    {
        Samples a;
        // A rising major chord: 523, 659, 784 and 1047 Hz. Starts are 0.1 s apart and notes last
        // 0.3 s, so they overlap and the clip grows to 0.6 s.
        int steps[] = {0, 4, 7, 12};
        for (int i = 0; i < 4; ++i) Add(a, Tone(0.3, Note(3 + steps[i]), Note(3 + steps[i]), 6.0, {1.0, 0.3}), i * 0.1);
        wav("achievement.wav", a);
    }
    {
        Samples c = Tone(0.5, Note(15), Note(15), 7.0, {1.0, 0.0, 0.3});
        Add(c, Tone(0.5, Note(22), Note(22), 7.0, {1.0, 0.0, 0.3}), 0.08);
        wav("collection_item.wav", c);
    }
    {
        Samples f;
        // Three falling notes, about 330, 277 and 233 Hz.
        int steps[] = {0, -3, -6};
        for (int i = 0; i < 3; ++i) Add(f, Tone(0.35, Note(-5 + steps[i]), Note(-5 + steps[i]), 4.0, {1.0, 0.5, 0.3}), i * 0.25);
        wav("fail.wav", f);
    }
    {
        Samples q;
        // Semitone steps down and then a larger drop: about 262, 247, 233 and 196 Hz.
        int steps[] = {0, -1, -2, -5};
        for (int i = 0; i < 4; ++i) Add(q, Tone(0.45, Note(-9 + steps[i]), Note(-9 + steps[i]), 3.0, {1.0, 0.6, 0.3}), i * 0.3);
        wav("quest_failed.wav", q);
    }
    // NPC voices, a lower (a) and a higher (b) one: a greeting, an alarm, a cry while fleeing and a
    // shout in a fight.
    for (const auto& [suffix, p] : std::vector<std::pair<const char*, double>>{{"a", 1.0}, {"b", 1.7}}) {
        const std::string s(suffix);
        // The factor p scales the pitch but not the formants, so voice b speaks the same vowels
        // higher: 130 Hz becomes 221 Hz.
        wav(("voice_greeting_" + s + ".wav").c_str(), Voice({{0.16, 130 * p, 150 * p, 530, 1850}, {0.28, 160 * p, 120 * p, 570, 840}}));
        wav(("voice_alarm_" + s + ".wav").c_str(), Voice({{0.22, 190 * p, 230 * p, 730, 1090}, {0.34, 240 * p, 170 * p, 660, 1720}}));
        wav(("voice_runout_" + s + ".wav").c_str(),
            Voice({{0.18, 220 * p, 260 * p, 270, 2290}, {0.18, 250 * p, 280 * p, 730, 1090}, {0.4, 290 * p, 200 * p, 300, 870}}));
        wav(("voice_attack_" + s + ".wav").c_str(), Voice({{0.2, 150 * p, 170 * p, 640, 1190}, {0.3, 170 * p, 110 * p, 490, 1350}}));
    }
    // Weapons: shots (a sharp noise crack over a low thump), the reload clack, bullet hits, swings.
    {
        // The shots share one recipe and differ in noise length, decay and the pitch of the thump.
        // Each has its own seed, so their noise differs too.
        Samples p = Burst(0.25, 22.0, 0.95, 0.2, 81);
        Add(p, Tone(0.12, 160.0, 70.0, 25.0), 0.0, 0.7);
        wav("pistol_shot.wav", p);
        Samples r = Burst(0.3, 16.0, 1.0, 0.25, 82);
        Add(r, Tone(0.15, 120.0, 55.0, 20.0, {1.0, 0.4}), 0.0, 0.8);
        wav("rifle_shot.wav", r);
        Samples g = Burst(0.55, 8.0, 0.9, 0.1, 83);
        Add(g, Tone(0.3, 90.0, 40.0, 10.0, {1.0, 0.5}), 0.0, 1.0);
        wav("shotgun_shot.wav", g);
        Samples m = Burst(0.12, 35.0, 0.9, 0.3, 84);
        Add(m, Tone(0.08, 200.0, 100.0, 35.0), 0.0, 0.5);
        wav("smg_shot.wav", m);
        Samples l = Burst(0.8, 4.0, 0.5, 0.05, 85);
        Add(l, Tone(0.6, 300.0, 80.0, 3.0, {1.0, 0.3}), 0.0, 0.5);
        wav("launcher_shot.wav", l);
        // The vehicle guns: the tank's cannon (a long low boom) and the mech's laser (a falling zap).
        Samples k = Burst(1.2, 3.0, 0.7, 0.05, 90);
        Add(k, Tone(1.0, 70.0, 30.0, 3.0, {1.0, 0.6, 0.3}), 0.0, 1.0);
        wav("cannon_shot.wav", k);
        Samples z = Tone(0.25, 1800.0, 300.0, 12.0, {1.0, 0.5, 0.25});
        Add(z, Burst(0.05, 60.0, 1.0, 0.8, 91), 0.0, 0.3);
        wav("laser_shot.wav", z);
        Samples c = Tone(0.06, 2200.0, 1800.0, 60.0, {1.0, 0.5});
        Add(c, Burst(0.08, 40.0, 0.6, 0.3, 86), 0.0, 0.6);
        // The second clack starts at 0.35 s, after a silence that Add fills in, since the first is
        // over by 0.08 s.
        Add(c, Tone(0.08, 1500.0, 1300.0, 50.0, {1.0, 0.5}), 0.35, 1.0);
        Add(c, Burst(0.1, 35.0, 0.7, 0.3, 87), 0.35, 0.7);
        wav("reload.wav", c);
        wav("bullet_hit.wav", Burst(0.1, 40.0, 0.8, 0.2, 88));
        wav("swing.wav", Burst(0.3, 9.0, 0.15, 0.6, 89));
    }
    {
        Samples e = Burst(0.3, 5.0, 0.3, 0.1, 71);
        // The motor tone rises from 40 to 75 Hz and starts 0.2 s in, under the tail of the noise.
        Add(e, Tone(1.2, 40.0, 75.0, 0.8, {1.0, 0.6, 0.4, 0.3}), 0.2, 0.9);
        wav("engine_start.wav", e);
    }
    {
        // Vehicles: engine loops by gear (whole cycles only, so they loop without a click; the driving
        // code bends their pitch), the gear click and the brake squeal.
        auto engine = [](double base, double rough) {
            // With a length of one second, a whole-number base makes the partials at 1, 2, 3 and 5
            // times the base end on whole cycles. No envelope is applied, because a fade would be
            // heard on each repeat.
            const double seconds = 1.0;
            Samples s(static_cast<size_t>(seconds * kRate), 0.0f);
            for (size_t i = 0; i < s.size(); ++i) {
                double t = static_cast<double>(i) / kRate;
                // Swings at half the base frequency between 0 and 1, which moves the loudness
                // below between 0.6 and 1.0.
                double firing = 0.5 + 0.5 * std::sin(2.0 * kPi * base * 0.5 * t);
                double v = std::sin(2.0 * kPi * base * t) + 0.5 * std::sin(2.0 * kPi * base * 2.0 * t) +
                           rough * std::sin(2.0 * kPi * base * 3.0 * t) + 0.2 * std::sin(2.0 * kPi * base * 5.0 * t);
                s[i] = static_cast<float>(v * (0.6 + 0.4 * firing));
            }
            return s;
        };
        wav("engine_1.wav", engine(55.0, 0.35));
        wav("engine_2.wav", engine(70.0, 0.3));
        wav("engine_3.wav", engine(85.0, 0.25));
        Samples g = Tone(0.08, 900.0, 600.0, 40.0, {1.0, 0.4});
        Add(g, Burst(0.06, 50.0, 0.5, 0.2, 91), 0.0, 0.5);
        wav("gear_shift.wav", g);
        // The highest partial is five times the base, here 9500 Hz. A base above 2205 Hz would
        // pass the 11025 Hz limit.
        wav("brake_squeal.wav", engine(1900.0, 0.05));
        // The police siren's wail: up from 650 to 1300 Hz in a second and down again; the phase comes
        // round to whole cycles (1950 over the two seconds), so the loop has no click.
        Samples siren(static_cast<size_t>(2.0 * kRate), 0.0f);
        double phase = 0.0;
        for (size_t i = 0; i < siren.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            // A triangle from 0 to 1 and back: 0.5 s and 1.5 s both give 975 Hz.
            double rise = t < 1.0 ? t : 2.0 - t;
            double f = 650.0 + 650.0 * rise;
            phase += 2.0 * kPi * f / kRate;
            // The overtones are whole multiples of the same phase, so they close the loop together
            // with the fundamental.
            siren[i] = static_cast<float>(0.7 * std::sin(phase) + 0.2 * std::sin(2.0 * phase) + 0.1 * std::sin(3.0 * phase));
        }
        wav("police_siren.wav", siren);
        // A single cylinder buzzes higher and rougher than a car.
        wav("moto_engine_1.wav", engine(90.0, 0.7));
        wav("moto_engine_2.wav", engine(120.0, 0.6));
        // The tank's diesel: a deep, uneven beat with the tracks' rattle over it.
        Samples tank = engine(32.0, 0.8);
        {
            Noise n(93);
            for (size_t i = 0; i < tank.size(); ++i) {
                double t = static_cast<double>(i) / kRate;
                double clatter = 0.5 + 0.5 * std::sin(2.0 * kPi * 16.0 * t);
                // Squaring narrows the 16 rattles a second: halfway up, 0.5 becomes 0.25.
                tank[i] = static_cast<float>(0.8 * tank[i] + 0.35 * n.Next() * clatter * clatter);
            }
        }
        wav("tank_engine.wav", tank);
        // The rotor: the turbine's whine under blade chops, 12 a second (whole cycles in the second).
        Samples rotor(static_cast<size_t>(kRate), 0.0f);
        {
            Noise n(94);
            double y = 0.0;
            for (size_t i = 0; i < rotor.size(); ++i) {
                double t = static_cast<double>(i) / kRate;
                y += 0.15 * (n.Next() - y);
                // The sixth power turns the cosine into short pulses: halfway down, 0.5 becomes
                // about 0.016.
                double chop = std::pow(0.5 + 0.5 * std::cos(2.0 * kPi * 12.0 * t), 6.0);
                // The 0.25 keeps some air noise between chops. The 440 and 48 Hz tones also make
                // whole cycles in the second.
                rotor[i] = static_cast<float>(1.6 * y * (0.25 + chop) + 0.15 * std::sin(2.0 * kPi * 440.0 * t) + 0.3 * std::sin(2.0 * kPi * 48.0 * t));
            }
        }
        wav("rotor.wav", rotor);
        // The mech: a heavy foot falling with a metal ring, servos humming at rest, and the rise and
        // fall of its hydraulics when it stands up or sits down.
        Samples step = Burst(0.35, 12.0, 0.5, 0.05, 95);
        Add(step, Tone(0.3, 70.0, 45.0, 10.0, {1.0, 0.5}), 0.0, 0.9);
        Add(step, Tone(0.25, 620.0, 600.0, 14.0, {1.0, 0.3}), 0.02, 0.25);
        wav("mech_step.wav", step);
        wav("mech_idle.wav", engine(60.0, 0.1));
        Samples up = Tone(1.4, 120.0, 260.0, 0.6, {1.0, 0.4, 0.2});
        // Noise brightness rises with the pitch here and falls with it when sitting down.
        Add(up, Burst(1.4, 1.0, 0.1, 0.3, 96), 0.0, 0.4);
        wav("mech_stand_up.wav", up);
        Samples down = Tone(1.4, 260.0, 110.0, 0.6, {1.0, 0.4, 0.2});
        Add(down, Burst(1.4, 1.0, 0.3, 0.1, 97), 0.0, 0.4);
        wav("mech_sit_down.wav", down);
        Samples turn = Tone(0.9, 180.0, 240.0, 1.2, {1.0, 0.5});
        Add(turn, Burst(0.9, 2.0, 0.2, 0.2, 98), 0.0, 0.35);
        wav("mech_turn.wav", turn);
    }
    wav("ambient_city.wav", Ambience(6.0, 0.05, 81, false));
    wav("ambient_park.wav", Ambience(6.0, 0.02, 82, true));

    // Music and radio.
    const std::vector<int> major = {0, 2, 4, 5, 7, 9, 11};
    const std::vector<int> minor = {0, 2, 3, 5, 7, 8, 10};
    // Five notes, the fewest that Tune's octave shift can cover.
    const std::vector<int> pent = {0, 2, 4, 7, 9};
    ogg("Music/menu_1.ogg", Tune({96, major, -9, {1.0, 0.3, 0.1}, 3.0, 0.2, 101}, 20.0));
    ogg("Music/menu_2.ogg", Tune({84, pent, -7, {1.0, 0.0, 0.2}, 2.5, 0.15, 102}, 20.0));
    ogg("Music/gameplay.ogg", Tune({110, minor, -5, {1.0, 0.5, 0.25}, 4.0, 0.35, 103}, 30.0));
    // 6.4 s at 150 bpm is 16 beats, exactly one round of the four-bar chord pattern. A new tempo
    // needs a new length to keep that.
    ogg("Music/time_quest.ogg", Tune({150, minor, -2, {1.0, 0.6, 0.4, 0.2}, 6.0, 0.5, 104}, 6.4));
    // One row for each station with its two tracks, which share timbre and scale but differ in
    // tempo, root and seed. The third station has no noise beat.
    const Style stations[3][2] = {
        {{120, major, -9, {1.0, 0.4}, 5.0, 0.4, 201}, {124, major, -4, {1.0, 0.4}, 5.0, 0.4, 202}},
        {{90, minor, -12, {1.0, 0.7, 0.5, 0.3}, 2.0, 0.5, 211}, {95, minor, -10, {1.0, 0.7, 0.5, 0.3}, 2.0, 0.5, 212}},
        {{70, pent, -7, {1.0, 0.0, 0.1}, 1.5, 0.0, 221}, {76, pent, -5, {1.0, 0.0, 0.1}, 1.5, 0.0, 222}},
    };
    // Names count from 1, from station_1_1.ogg to station_3_2.ogg.
    for (int st = 0; st < 3; ++st)
        for (int c = 0; c < 2; ++c)
            ogg(fs::path("Radio") / ("station_" + std::to_string(st + 1) + "_" + std::to_string(c + 1) + ".ogg"), Tune(stations[st][c], 30.0));
    if (failures) std::fprintf(stderr, "soundgen: %d files could not be written under %s\n", failures, root.string().c_str());
    return failures ? 1 : 0;
}
