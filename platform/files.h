#pragma once
// Files of the game directory. Names use backslashes and any letter case;
// every name goes through the resolver.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::size_t kMaxPathChars = 999;  // the 1000-character path buffer

// dir (with its trailing '/') + relative name with '\' turned into '/'; each component
// that does not exist as written is matched case-insensitively. "" when the path is too long.
[[nodiscard]] std::string ResolveGamePath(std::string_view dir, std::string_view relative);
// Reads up to max bytes of an existing regular file; -1 when it cannot be opened or is
// not a regular file (a FIFO, a device or a folder). Never waits for a writer.
[[nodiscard]] int64_t ReadFileInto(const std::string& path, uint8_t* buffer, std::size_t max);
// A buffer for a file image straight from the system: its pages count only once
// written, and FreeFileImage gives every one of them back. nullptr when refused.
[[nodiscard]] uint8_t* AllocateFileImage(std::size_t size);
void FreeFileImage(uint8_t* image, std::size_t size);
// Whether anything at all (even a broken link) has this name.
[[nodiscard]] bool FileExists(const std::string& path);
// Writes a whole file through a temporary file in the same folder, flushed and then
// renamed over path: a crash leaves the old file or the new one, never half of it.
[[nodiscard]] bool WriteFileReplacing(const std::string& path, const uint8_t* bytes, std::size_t size);
[[nodiscard]] bool RemoveFile(const std::string& path);
// Creates one folder (its parent must exist); true when it was made.
[[nodiscard]] bool MakeFolder(const std::string& path);
// Moves a file to a name that does not exist yet, never over one: renamed, or copied
// (flushed) and then removed where a rename cannot cross file systems. kCopied: the
// copy is made but the old file could not be removed.
enum class MoveResult { kFailed, kMoved, kCopied };
[[nodiscard]] MoveResult MoveFileNoReplace(const std::string& from, const std::string& to);
// The names in a folder (not "." and ".."), unsorted; empty when it cannot be read.
[[nodiscard]] std::vector<std::string> FolderEntries(const std::string& dir);
// Removes an empty folder.
bool RemoveEmptyFolder(const std::string& path);
// Removes the temporaries WriteFileReplacing leaves beside dir + name when it is killed
// ("name.XXXXXX": regular files of ours only). Returns how many went.
int RemoveStaleTemporaries(const std::string& dir, std::string_view name);

}  // namespace platform
