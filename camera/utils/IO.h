#pragma once
// Whole-file text and file operations for the camera framework's parameter files and tools.
#include <optional>
#include <string>

namespace CameraFramework {

class IO {
public:
    // The whole file, or nothing when it does not exist or cannot be read.
    static std::optional<std::string> ReadTextFile(const std::string& path);
    // Creates or overwrites the file; false when it cannot be written.
    static bool WriteTextFile(const std::string& path, const std::string& text);
    static bool WriteBinaryFile(const std::string& path, const std::string& bytes);
    static bool FileExists(const std::string& path);
    static bool DeleteFile(const std::string& path);
    static bool DeleteDir(const std::string& path);
    static bool RenameFile(const std::string& from, const std::string& to);
    static bool CopyFile(const std::string& from, const std::string& to);
    // Copies the folder tree (folders only) or everything below `from` into `to`.
    static bool CopyDirs(const std::string& from, const std::string& to);
    static bool CopyAll(const std::string& from, const std::string& to);
    static std::string GetFileName(const std::string& path);
    static std::string GetFileNameWithoutExtension(const std::string& path);
    static std::string GetExtension(const std::string& path);
    // Back slashes become forward ones.
    static std::string ConvertFileSeparators(const std::string& path);
};

}  // namespace CameraFramework
