#pragma once
// Files of the game directory. Names use backslashes and any letter case;
// every name goes through the resolver.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kMaxPathChars = 999;  // the 1000-character path buffer

// dir (with its trailing '/') + relative name with '\' turned into '/'; each component
// that does not exist as written is matched case-insensitively. "" when the path is too long.
[[nodiscard]] std::string ResolveGamePath(std::string_view dir, std::string_view relative);
// Reads up to max bytes of an existing regular file; -1 when it cannot be opened or is
// not a regular file (a FIFO, a device or a folder). Never waits for a writer.
[[nodiscard]] int64_t ReadFileInto(const std::string& path, uint8_t* buffer, std::size_t max);
// Whether anything at all (even a broken link) has this name.
[[nodiscard]] bool FileExists(const std::string& path);
// Writes a whole file through a temporary file in the same folder, flushed and then
// renamed over path: a crash leaves the old file or the new one, never half of it.
[[nodiscard]] bool WriteFileReplacing(const std::string& path, const uint8_t* bytes, std::size_t size);
[[nodiscard]] bool RemoveFile(const std::string& path);
// Creates one folder (its parent must exist); true when it was made.
[[nodiscard]] bool MakeFolder(const std::string& path);
// Removes the temporaries WriteFileReplacing leaves beside dir + name when it is killed
// ("name.XXXXXX": regular files of ours only). Returns how many went.
int RemoveStaleTemporaries(const std::string& dir, std::string_view name);

}  // namespace platform
