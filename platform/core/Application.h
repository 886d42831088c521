#pragma once
// Facts about the running application that game code reads.
#include <string>

namespace platform {

enum class RuntimePlatform { LinuxPlayer = 13, Android = 11, LinuxEditor = 16 };
enum class SystemLanguage { English = 10, Russian = 30 };

class Application {
public:
    // Folder for saved data: $XDG_DATA_HOME/hero, else ~/.local/share/hero, else <game folder>/userdata.
    // HERO_DATA_DIR overrides it (tests and portable installs).
    static const std::string& persistentDataPath();
    // Folder of the game's own data files (data/ beside the sources or the executable).
    static const std::string& dataPath();
    // Folder of the data our tools generate at build time (the city, meshes, clips, sounds); the build
    // writes it to <build>/data. HERO_GENERATED_DATA overrides it.
    static const std::string& generatedDataPath();
    // The file `relative` (below either data folder, "/"-separated, no "..") from the hand-written
    // folder if it is there, else from the generated one; empty when neither holds it.
    static std::string FindDataFile(const std::string& relative);
    // The whole text of the data file `relative`. False with `problem` saying why: "no such data
    // file", or that the file is there but cannot be read (and the system's reason).
    static bool ReadDataFile(const std::string& relative, std::string& text, std::string& problem);
    static void SetPersistentDataPath(const std::string& path);
    static void SetDataPath(const std::string& path);
    static void SetGeneratedDataPath(const std::string& path);

    static RuntimePlatform platform() { return RuntimePlatform::LinuxPlayer; }
    static bool isEditor() { return false; }
    static bool isMobilePlatform() { return false; }
    static bool isPlaying() { return true; }
    static bool isDebugBuild();
    static void SetDebugBuild(bool on);
    static std::string version() { return "1.0"; }
    static std::string productName() { return "Hero City"; }
    static SystemLanguage systemLanguage() { return SystemLanguage::English; }
    static bool isFocused();
    static void SetFocused(bool on);
    static int targetFrameRate;
    static bool runInBackground;

    // Asks the engine's run loop to stop after the current frame.
    static void Quit();
    static bool quitRequested();
    static void ResetQuitRequest();
    // Links, the network settings and reachability are the host's: platform/services/HostService.h.
};

}  // namespace platform
