// Reading the game's data files. Only a regular file is ever opened for its bytes: a folder, a FIFO, a
// device or a socket under a data file's name is refused as a missing file would be, without blocking
// (a FIFO with no writer) or reading without end (/dev/zero). Every read has a cap in bytes, chosen by the
// caller from what the game can use, so that a huge file is refused before its bytes are held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The whole file at path, at most limit bytes. False when it is missing, unreadable, not a regular file or
// larger than limit; error then reads "PATH: reason" with the path made printable.
bool ReadDataFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& error);

// For the libraries that open a file by its name themselves (the video and music decoders): true when path
// names a regular file that can be opened for reading, else false with error as above.
bool IsReadableDataFile(const std::string& path, std::string& error);

// A name a data file gives for another (a texture named inside a model) is safe to look for in the
// named file's own folder: relative, not empty, and with no ".." part, so it cannot leave that folder.
// Subfolders are allowed. A name is bytes as written; "\" counts as a separator as well, since old tools
// wrote it so.
bool IsNameInsideFolder(std::string_view name);

// text as it may appear in an error line: every byte outside printable ASCII, and the backslash, written
// as \xNN, so that a name holding a newline or a terminal escape keeps the line one line and harmless.
// Text longer than limit bytes is cut there and ends in "...".
std::string PrintableText(std::string_view text, size_t limit = std::string_view::npos);
