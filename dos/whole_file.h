// Writing a file whole or not at all, for the picture of the image device: the bytes go to a
// temporary file in the same folder, synced, then renamed over the old file, so a full disk,
// a file size limit or a kill leaves the old picture as it was. A device or FIFO is written
// in place, as a shell redirection would; renaming over it would put a regular file there.
// A symbolic link is followed, also to a target that does not exist yet: the target is
// written, the link stays.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace torvikdos {

// Why `file` cannot be written there (the system's reason), or an empty text when it can:
// its folder takes a new file, or it is a device or FIFO open for writing.
std::string CannotWriteReason(const std::filesystem::path& file);

// Writes `bytes` as the whole of `file`. Returns the reason of a failure, else an empty text.
std::string WriteWholeFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace torvikdos
