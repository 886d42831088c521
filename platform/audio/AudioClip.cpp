#include "platform/audio/AudioClip.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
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

float AudioClip::length() const { return frequency_ > 0 ? static_cast<float>(frames_) / frequency_ : 0.0f; }

AudioDataLoadState AudioClip::loadState() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (data_) return AudioDataLoadState::Loaded;
    return failed_ ? AudioDataLoadState::Failed : AudioDataLoadState::Unloaded;
}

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

// Reads a whole Ogg Vorbis file; null when it is not one.
std::shared_ptr<ClipData> DecodeOgg(const std::string& path) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return nullptr;
    std::shared_ptr<ClipData> data;
    vorbis_info* info = ov_info(&vf, -1);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (info && info->channels >= 1 && info->channels <= 2 && total > 0) {
        data = std::make_shared<ClipData>();
        data->channels = info->channels;
        data->frequency = static_cast<int>(info->rate);
        data->samples.reserve(static_cast<size_t>(total) * info->channels);
        int section = 0;
        for (;;) {
            float** pcm = nullptr;
            long n = ov_read_float(&vf, &pcm, 4096, &section);
            if (n == OV_HOLE) continue;
            if (n <= 0) break;
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < info->channels; ++c) data->samples.push_back(pcm[c][i]);
        }
        data->frames = static_cast<int64_t>(data->samples.size() / info->channels);
        if (data->frames == 0) data = nullptr;
    }
    ov_clear(&vf);
    return data;
}

bool ReadOggHeader(const std::string& path, int& frames, int& channels, int& rate) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return false;
    vorbis_info* info = ov_info(&vf, -1);
    ogg_int64_t total = ov_pcm_total(&vf, -1);
    bool ok = info && info->channels >= 1 && info->channels <= 2 && total > 0 && total < INT32_MAX;
    if (ok) {
        frames = static_cast<int>(total);
        channels = info->channels;
        rate = static_cast<int>(info->rate);
    }
    ov_clear(&vf);
    return ok;
}

uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// RIFF WAVE with 8, 16, 24 or 32-bit integer or 32-bit float samples, one or two channels.
std::shared_ptr<ClipData> DecodeWav(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return nullptr;
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    size_t at = 12;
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
            sampleBytes = std::min<size_t>(size, avail);
        }
        if (size > avail) break;
        at = body + size + (size & 1u);
    }
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && bits == 32;
    if (!samples || (!pcm && !flt) || channels < 1 || channels > 2 || rate == 0 || rate > 384000) return nullptr;
    size_t width = static_cast<size_t>(bits / 8);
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
            v = (static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<int16_t>(Le16(p)) / 32768.0f;
        } else if (bits == 24) {
            int32_t s = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
            v = s / 8388608.0f;
        } else {
            v = static_cast<int32_t>(Le32(p)) / 2147483648.0f;
        }
        data->samples[i] = v;
    }
    return data;
}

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
    std::lock_guard<std::mutex> lock(mutex_);
    if (data_ || failed_ || file_.empty()) return data_;
    auto data = DecodeOgg(file_);
    // The header promised this much; a file changed underneath is taken as it now is.
    if (data && data->frames > frames_) data->frames = frames_;
    if (!data) {
        failed_ = true;
        Debug::LogError("Cannot decode audio file " + file_);
        return nullptr;
    }
    data_ = std::move(data);
    return data_;
}

std::shared_ptr<AudioClip> AudioClips::LoadFile(const std::string& path) {
    std::string stem = std::filesystem::path(path).stem().string();
    if (IsOgg(path)) {
        int frames = 0, channels = 0, rate = 0;
        if (!ReadOggHeader(path, frames, channels, rate)) return nullptr;
        return std::make_shared<AudioClip>(stem, frames, channels, rate, path);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto data = DecodeWav(bytes);
    if (!data || data->frames > INT32_MAX) return nullptr;
    auto clip = std::make_shared<AudioClip>(stem, static_cast<int>(data->frames), data->channels, data->frequency, std::string());
    clip->data_ = std::move(data);
    return clip;
}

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
    auto clip = LoadFile(full);
    if (!clip) {
        Debug::LogError("Cannot load sound " + relativePath);
        return nullptr;
    }
    clip->resourcePath_ = relativePath;
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.clips.emplace(relativePath, clip).first->second;
}

void AudioClips::ClearCache() {
    ClipCache& c = Cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.clips.clear();
}

}  // namespace platform
