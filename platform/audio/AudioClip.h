#pragma once
// Sound clips: samples in memory (made in code or read from WAV and Ogg Vorbis files under data/).
// Ogg files are read for their length at once and decoded on first play.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace audio_detail {
struct ClipData;
}

enum class AudioDataLoadState { Unloaded = 0, Loading = 1, Loaded = 2, Failed = 3 };

class AudioClip {
public:
    // `lengthSamples` frames of `channels` (1 or 2) at `frequency` Hz, all silent.
    static std::shared_ptr<AudioClip> Create(const std::string& name, int lengthSamples, int channels, int frequency);

    std::string name;
    // Seconds.
    float length() const;
    // Frames (one sample per channel).
    int samples() const { return frames_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    AudioDataLoadState loadState() const;
    // The packaged path it was loaded from (empty for clips made in code or from a plain file).
    const std::string& resourcePath() const { return resourcePath_; }

    // Interleaved samples from frame `offsetSamples`; false when the range does not fit the clip.
    bool SetData(const std::vector<float>& data, int offsetSamples);
    bool GetData(std::vector<float>& data, int offsetSamples) const;
    // Decodes a file clip now (playing does it when needed); false when the file cannot be read.
    bool LoadAudioData() const;

    // Engine use: the decoded samples, or null when they cannot be had.
    std::shared_ptr<const audio_detail::ClipData> Internal_Data() const;

    AudioClip(const std::string& name, int frames, int channels, int frequency, std::string file);

private:
    friend class AudioClips;
    int frames_, channels_, frequency_;
    std::string file_;  // set for Ogg clips decoded on demand
    std::string resourcePath_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const audio_detail::ClipData> data_;
    mutable bool failed_ = false;
};

// Clips packaged under data/ by a relative path ("Sounds/explosion.wav"), loaded once and shared.
class AudioClips {
public:
    // Null (and an error logged) when the path leaves the data folders or the file is unreadable.
    static std::shared_ptr<AudioClip> Load(const std::string& relativePath);
    // A clip from a file path as given (tools and tests).
    // Null when the file cannot be played, with the reason in `problem`; a playable file with
    // something wrong (bytes after its Ogg stream) gives the clip and says what in `problem`.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path, std::string* problem = nullptr);
    static void ClearCache();
};

}  // namespace platform
