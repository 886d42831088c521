/*
 * Wraps standard file streams and std::filesystem so that file system failures come back as false
 * or an empty optional. The filesystem calls take an error_code, which selects their non-throwing
 * reporting of system errors. The path functions at the end work on the text alone and do not
 * touch the disk.
 */
#include "camera/utils/IO.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace CameraFramework {

namespace fs = std::filesystem;

std::optional<std::string> IO::ReadTextFile(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    // Binary mode keeps line endings as they are on disk, matching the writer below.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file gives an empty string, which callers can tell apart from the nullopt of a
    // missing one.
    return ss.str();
}

bool IO::WriteTextFile(const std::string& path, const std::string& text) { return WriteBinaryFile(path, text); }

bool IO::WriteBinaryFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << bytes;
    return static_cast<bool>(out);
}

bool IO::FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool IO::DeleteFile(const std::string& path) {
    std::error_code ec;
    // False also when there was nothing to remove.
    return fs::remove(path, ec);
}

bool IO::DeleteDir(const std::string& path) {
    std::error_code ec;
    // On an error remove_all returns the largest unsigned value, which passes the > 0 test, so ec
    // must be checked as well. A missing folder counts 0 and gives false.
    return fs::remove_all(path, ec) > 0 && !ec;
}

bool IO::RenameFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

bool IO::CopyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

bool IO::CopyDirs(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::directories_only, ec);
    return !ec;
}

bool IO::CopyAll(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return !ec;
}

std::string IO::GetFileName(const std::string& path) { return fs::path(path).filename().string(); }
// Drops only the last extension: "a/b.tar.gz" gives "b.tar" here and ".gz" from GetExtension.
std::string IO::GetFileNameWithoutExtension(const std::string& path) { return fs::path(path).stem().string(); }
std::string IO::GetExtension(const std::string& path) { return fs::path(path).extension().string(); }

std::string IO::ConvertFileSeparators(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

}  // namespace CameraFramework
