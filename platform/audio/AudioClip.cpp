/*
 * Makes, loads and caches sound clips, turning WAV and Ogg Vorbis bytes into interleaved float
 * samples. A file's first bytes choose its path: an Ogg file has only its facts read and its path
 * kept, while a WAV is decoded on the spot. Internal_Data then hands out the samples, decoding an
 * Ogg clip on the first request and remembering the result or the failure. A sample block is
 * replaced whole and not edited once a clip holds it, so whoever took it can read on without the
 * clip's lock. The cache has a mutex of its own.
 */
#include "platform/audio/AudioClip.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "platform/audio/detail/Mixer.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace platform {

using audio_detail::ClipData;

AudioClip::AudioClip(const std::string& n, int frames, int channels, int frequency, std::string file)
    : name(n), frames_(frames), channels_(channels), frequency_(frequency), file_(std::move(file)) {}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int lengthSamples, int channels, int frequency) {
    if (lengthSamples <= 0 || channels < 1 || channels > 2 || frequency <= 0) {
        Debug::LogError("AudioClip " + name + ": length, channels (1 or 2) and frequency must be positive");
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(name, lengthSamples, channels, frequency, std::string());
    auto data = std::make_shared<ClipData>();
    data->channels = channels;
    data->frequency = frequency;
    data->frames = lengthSamples;
    data->samples.assign(static_cast<size_t>(lengthSamples) * channels, 0.0f);
    clip->data_ = std::move(data);
    return clip;
}

// Frames hold one sample per channel, so the channel count does not enter: 22050 frames at 44100
// Hz last 0.5 seconds in mono and stereo alike.
float AudioClip::length() const { return frequency_ > 0 ? static_cast<float>(frames_) / frequency_ : 0.0f; }

// A decode holds this mutex from start to finish, so a call made meanwhile waits and sees its
// outcome; Loading is never returned.
AudioDataLoadState AudioClip::loadState() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (data_) return AudioDataLoadState::Loaded;
    return failed_ ? AudioDataLoadState::Failed : AudioDataLoadState::Unloaded;
}

// The vector's size sets how many frames are written. In a clip of 100 stereo frames, 40 floats at
// offset 80 stand for frames 80 to 99 and fit; at offset 81 the call returns false.
bool AudioClip::SetData(const std::vector<float>& data, int offsetSamples) {
    auto current = Internal_Data();
    if (!current || offsetSamples < 0 || data.size() % channels_ != 0 ||
        static_cast<int64_t>(offsetSamples) + static_cast<int64_t>(data.size() / channels_) > frames_)
        return false;
    // Voices keep the samples they started with; the next play takes the new ones.
    auto copy = std::make_shared<ClipData>(*current);
    std::memcpy(copy->samples.data() + static_cast<size_t>(offsetSamples) * channels_, data.data(), data.size() * sizeof(float));
    std::lock_guard<std::mutex> lock(mutex_);
    data_ = std::move(copy);
    return true;
}

bool AudioClip::GetData(std::vector<float>& data, int offsetSamples) const {
    auto current = Internal_Data();
    if (!current || offsetSamples < 0 || data.size() % channels_ != 0 ||
        static_cast<int64_t>(offsetSamples) + static_cast<int64_t>(data.size() / channels_) > frames_)
        return false;
    std::memcpy(data.data(), current->samples.data() + static_cast<size_t>(offsetSamples) * channels_, data.size() * sizeof(float));
    return true;
}

namespace {

uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// ---- Ogg files: only the pages that are really there are handed to the decoder. ----

// The Ogg page checksum: CRC-32, polynomial 0x04c11db7, not reflected, starting from 0.
uint32_t OggCrc(uint32_t crc, const unsigned char* p, size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    // Each byte is folded into the top eight bits because this CRC runs from the highest bit down.
    for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xff];
    return crc;
}

// Where the file's run of whole, checked Ogg pages from the start ends. Whatever follows (junk
// appended, a cut-off page) is never read by the decoder: libvorbisfile searches such a tail
// backwards for pages, which takes seconds for megabytes of junk.
struct OggExtent {
    int64_t end = 0;   // bytes of whole pages from the start
    int64_t size = 0;  // of the file
};

// Walks from page to page and stops at the first that is cut short, mismarked or fails its
// checksum. False when not one page passed or the file's size cannot be had.
bool FindOggExtent(std::FILE* f, OggExtent& out) {
    if (std::fseek(f, 0, SEEK_END) != 0) return false;
    out.size = std::ftell(f);
    if (out.size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return false;
    std::vector<unsigned char> page;
    int64_t at = 0;
    for (;;) {
        unsigned char head[27 + 255];
        if (out.size - at < 27 || std::fread(head, 1, 27, f) != 27) break;
        if (std::memcmp(head, "OggS", 4) != 0 || head[4] != 0) break;
        size_t segments = head[26];
        if (std::fread(head + 27, 1, segments, f) != segments) break;
        // The body is as long as its segment lengths add up to: 255, 255 and 10 give 520 bytes,
        // and with the 30-byte header a page of 550.
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += head[27 + i];
        size_t headerSize = 27 + segments;
        if (static_cast<int64_t>(headerSize + body) > out.size - at) break;
        page.resize(headerSize + body);
        std::memcpy(page.data(), head, headerSize);
        if (body && std::fread(page.data() + headerSize, 1, body, f) != body) break;
        uint32_t stored = Le32(page.data() + 22);
        // The checksum was computed with its own four bytes as zero, so they are cleared before
        // summing, after the stored value is taken out.
        std::memset(page.data() + 22, 0, 4);
        if (OggCrc(0, page.data(), page.size()) != stored) break;
        at += static_cast<int64_t>(page.size());
    }
    out.end = at;
    return at > 0;
}

// A read-only window [0, end) of a file for libvorbisfile.
struct OggWindow {
    std::FILE* f = nullptr;
    int64_t end = 0;
    int64_t pos = 0;
};

// Returns whole items as fread does, and 0 at the window's end. With end 5000 and pos 4990, a
// request for 4096 single bytes gives 10.
size_t WindowRead(void* ptr, size_t size, size_t count, void* source) {
    auto* w = static_cast<OggWindow*>(source);
    if (size == 0) return 0;
    int64_t left = w->end - w->pos;
    size_t want = std::min<size_t>(count, left > 0 ? static_cast<size_t>(left) / size : 0);
    if (want == 0) return 0;
    if (std::fseek(w->f, w->pos, SEEK_SET) != 0) return 0;
    size_t got = std::fread(ptr, size, want, w->f);
    w->pos += static_cast<int64_t>(got * size);
    return got;
}

// SEEK_END counts from the end of the last whole page, not of the file, which hides the tail from
// the decoder. Landing exactly on `end` is allowed; outside the window the position stays and the
// result is -1.
int WindowSeek(void* source, ogg_int64_t offset, int whence) {
    auto* w = static_cast<OggWindow*>(source);
    int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? w->pos + offset : w->end + offset;
    if (to < 0 || to > w->end) return -1;
    w->pos = to;
    return 0;
}

long WindowTell(void* source) { return static_cast<long>(static_cast<OggWindow*>(source)->pos); }

// An open Ogg Vorbis file limited to its whole pages; `junk` counts the bytes after them.
class OggFile {
public:
    // Stops at the first obstacle with `problem` set, so callers must ask ok() before they use
    // info, total or vorbis().
    explicit OggFile(const std::string& path) {
        window_.f = std::fopen(path.c_str(), "rb");
        if (!window_.f) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            return;
        }
        OggExtent extent;
        if (!FindOggExtent(window_.f, extent)) {
            problem = "holds no whole Ogg page";
            return;
        }
        window_.end = extent.end;
        junk = extent.size - extent.end;
        // There is no close callback because the destructor closes the file. The decoder keeps the
        // address of window_, so this object must not be copied or moved.
        ov_callbacks callbacks{WindowRead, WindowSeek, nullptr, WindowTell};
        if (ov_open_callbacks(&window_, &vf_, nullptr, 0, callbacks) != 0) {
            problem = "is not an Ogg Vorbis stream";
            return;
        }
        // Set before the limits below are checked, so that a stream refused for its channels,
        // length or rate is still cleared by the destructor.
        open_ = true;
        info = ov_info(&vf_, -1);
        total = ov_pcm_total(&vf_, -1);
        if (!info || info->channels < 1 || info->channels > 2) problem = "has other than one or two channels";
        else if (total <= 0 || total >= INT32_MAX) problem = "declares no usable length";
        else if (info->rate <= 0 || info->rate > 384000) problem = "declares no usable sample rate";
    }
    ~OggFile() {
        if (open_) ov_clear(&vf_);
        if (window_.f) std::fclose(window_.f);
    }
    OggFile(const OggFile&) = delete;
    OggFile& operator=(const OggFile&) = delete;

    bool ok() const { return problem.empty(); }
    OggVorbis_File* vorbis() { return &vf_; }

    std::string problem;  // why it cannot be played; empty when it can
    int64_t junk = 0;
    // Belongs to vf_, so it must not be used after this object is gone.
    vorbis_info* info = nullptr;
    ogg_int64_t total = 0;

private:
    OggWindow window_;
    OggVorbis_File vf_{};
    bool open_ = false;
};

std::string JunkText(int64_t bytes) {
    return std::to_string(bytes) + " bytes after the end of its Ogg stream are ignored";
}

// Decodes a whole Ogg Vorbis file, at most the frames its header declared; null when it is not one.
std::shared_ptr<ClipData> DecodeOgg(const std::string& path, std::string& problem) {
    OggFile file(path);
    if (!file.ok()) {
        problem = file.problem;
        return nullptr;
    }
    auto data = std::make_shared<ClipData>();
    const int channels = file.info->channels;
    data->channels = channels;
    data->frequency = static_cast<int>(file.info->rate);
    data->samples.reserve(static_cast<size_t>(file.total) * channels);
    const size_t limit = static_cast<size_t>(file.total) * channels;
    int section = 0;
    while (data->samples.size() < limit) {
        float** pcm = nullptr;
        long n = ov_read_float(file.vorbis(), &pcm, 4096, &section);
        // A hole is a gap in the data after which decoding can go on. Other errors, and 0 at the
        // stream's end, leave the loop with what was decoded so far.
        if (n == OV_HOLE) continue;
        if (n <= 0) break;
        // The decoder gives one array per channel; they are woven together frame by frame. The
        // limit is tested between frames, so it never splits one.
        for (long i = 0; i < n && data->samples.size() < limit; ++i)
            for (int c = 0; c < channels; ++c) data->samples.push_back(pcm[c][i]);
    }
    data->frames = static_cast<int64_t>(data->samples.size() / channels);
    if (data->frames == 0) {
        problem = "decodes to no sound";
        return nullptr;
    }
    return data;
}

// Keeps no samples. A true result can come with text in `problem` (a playable file with junk after
// it), so callers must judge by the return value.
bool ReadOggHeader(const std::string& path, int& frames, int& channels, int& rate, std::string& problem) {
    OggFile file(path);
    if (!file.ok()) {
        problem = file.problem;
        return false;
    }
    frames = static_cast<int>(file.total);
    channels = file.info->channels;
    rate = static_cast<int>(file.info->rate);
    if (file.junk > 0) problem = JunkText(file.junk);  // playable, but said once
    return true;
}

// RIFF WAVE with 8, 16, 24 or 32-bit integer or 32-bit float samples, one or two channels.
std::shared_ptr<ClipData> DecodeWav(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return nullptr;
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    size_t at = 12;
    // Format and samples are only noted during the walk and judged after it, so the two chunks may
    // come in either order.
    while (at + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + at;
        uint32_t size = Le32(chunk + 4);
        size_t body = at + 8;
        size_t avail = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && avail >= 16) {
            format = Le16(chunk + 8);
            channels = Le16(chunk + 10);
            rate = Le32(chunk + 12);
            bits = Le16(chunk + 22);
            if (format == 0xFFFE && size >= 40 && avail >= 40) format = Le16(chunk + 32);  // extensible: sub-format
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = chunk + 8;
            // A data chunk that claims more than the file holds is cut to the bytes present, so a
            // truncated recording still plays.
            sampleBytes = std::min<size_t>(size, avail);
        }
        if (size > avail) break;
        // Chunks are padded to an even length that `size` leaves out: a chunk at 12 with size 5
        // has its body at 20 and its successor at 26.
        at = body + size + (size & 1u);
    }
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && bits == 32;
    // Past this check the sample width is 1 to 4 bytes and there is a channel, so the divisions
    // below never divide by zero.
    if (!samples || (!pcm && !flt) || channels < 1 || channels > 2 || rate == 0 || rate > 384000) return nullptr;
    size_t width = static_cast<size_t>(bits / 8);
    // Rounds down to whole frames: 11 bytes of 16-bit stereo hold 5 samples, of which 4 are used,
    // making 2 frames.
    size_t count = sampleBytes / width / channels * channels;
    if (count == 0) return nullptr;
    auto data = std::make_shared<ClipData>();
    data->channels = channels;
    data->frequency = static_cast<int>(rate);
    data->frames = static_cast<int64_t>(count / channels);
    data->samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = samples + i * width;
        float v;
        if (flt) {
            uint32_t u = Le32(p);
            std::memcpy(&v, &u, 4);
        } else if (bits == 8) {
            // Eight-bit samples are unsigned with silence at 128: 0 becomes -1, and 255 becomes
            // about 0.992.
            v = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<int16_t>(Le16(p)) / 32768.0f;
        } else if (bits == 24) {
            // The bytes go into the upper 24 bits and are shifted back down, which carries the
            // sign along: FF FF FF becomes -1, not 16777215.
            int32_t s = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
            v = s / 8388608.0f;
        } else {
            v = static_cast<int32_t>(Le32(p)) / 2147483648.0f;
        }
        data->samples[i] = v;
    }
    return data;
}

// Judges by content, so a misnamed file still reaches the right decoder. A file that cannot be
// opened or is shorter than four bytes counts as no Ogg.
bool IsOgg(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && std::memcmp(magic, "OggS", 4) == 0;
}

struct ClipCache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> clips;
};
ClipCache& Cache() {
    static ClipCache c;
    return c;
}

}  // namespace

bool AudioClip::LoadAudioData() const { return Internal_Data() != nullptr; }

std::shared_ptr<const ClipData> AudioClip::Internal_Data() const {
    // Held through the decode, so threads asking at the same time wait for one result instead of
    // decoding twice.
    std::lock_guard<std::mutex> lock(mutex_);
    // Also returns null here after an earlier failure, so a broken file is decoded and logged
    // once, not on every play.
    if (data_ || failed_ || file_.empty()) return data_;
    std::string problem;
    auto data = DecodeOgg(file_, problem);
    // The header promised this much; a file changed underneath is taken as it now is.
    if (data && data->frames > frames_) {
        data->frames = frames_;
        data->samples.resize(static_cast<size_t>(frames_) * data->channels);
    }
    if (!data) {
        failed_ = true;
        Debug::LogError("Cannot decode audio file " + file_ + ": it " + problem);
        return nullptr;
    }
    data_ = std::move(data);
    return data_;
}

std::shared_ptr<AudioClip> AudioClips::LoadFile(const std::string& path, std::string* problem) {
    std::string why;
    auto fail = [&](std::string reason) -> std::shared_ptr<AudioClip> {
        if (problem) *problem = std::move(reason);
        return nullptr;
    };
    std::string stem = std::filesystem::path(path).stem().string();
    if (IsOgg(path)) {
        int frames = 0, channels = 0, rate = 0;
        if (!ReadOggHeader(path, frames, channels, rate, why)) return fail("it " + why);
        if (problem) *problem = why.empty() ? std::string() : "its " + why;
        // The path is kept for the later decode, so the file must still be there at first use.
        return std::make_shared<AudioClip>(stem, frames, channels, rate, path);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(std::string("it cannot be read: ") + std::strerror(errno));
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto data = DecodeWav(bytes);
    if (!data || data->frames > INT32_MAX) return fail("it is no WAV or Ogg Vorbis sound this game plays");
    auto clip = std::make_shared<AudioClip>(stem, static_cast<int>(data->frames), data->channels, data->frequency, std::string());
    clip->data_ = std::move(data);
    return clip;
}

// Failures are not cached: a missing file is searched for and logged again on each call.
std::shared_ptr<AudioClip> AudioClips::Load(const std::string& relativePath) {
    ClipCache& c = Cache();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        auto it = c.clips.find(relativePath);
        if (it != c.clips.end()) return it->second;
    }
    std::string full = Application::FindDataFile(relativePath);
    if (full.empty()) {
        Debug::LogError("No sound file " + relativePath);
        return nullptr;
    }
    std::string problem;
    auto clip = LoadFile(full, &problem);
    if (!clip) {
        Debug::LogError("Cannot load sound " + relativePath + ": " + problem);
        return nullptr;
    }
    if (!problem.empty()) Debug::LogWarning("Sound " + relativePath + ": " + problem);
    clip->resourcePath_ = relativePath;
    std::lock_guard<std::mutex> lock(c.mutex);
    // The lock was released while the file was read. If another thread stored the same path
    // meanwhile, emplace keeps that clip and this call returns it, dropping its own.
    return c.clips.emplace(relativePath, clip).first->second;
}

// Clips held elsewhere live on, but the next Load of their path makes a separate clip.
void AudioClips::ClearCache() {
    ClipCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.clips.clear();
}

}  // namespace platform
