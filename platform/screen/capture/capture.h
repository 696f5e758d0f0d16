// What the screen keeps of a run, inside the screen layer: the screenshot (PNG), the
// recordings (GIF, and mp4/webm/mkv through ffmpeg) and the one writer of their files.
// The rest of the screen layer reaches the capture room through this header only.
//
// Inside: output_file.h (a file under a temporary name, renamed once complete),
// recording.h (the frames' timeline every recording shares), gif_writer.cpp,
// png_writer.cpp, and the ffmpeg writer: ffmpeg.h with ffmpeg_arguments.cpp (the command
// line), ffmpeg_child.cpp (the child and its stderr), frame_sender.cpp (the thread that
// feeds it), frame_encoders.cpp (a frame as ffmpeg takes it) and ffmpeg_writer.cpp.
// write_png() is declared in screen.h, for the layer's users.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/screen/presenter.h"
#include "platform/screen/screen.h"

namespace platform::screen {

// A recording to `path` (.gif, .mp4, .webm, .mkv); throws OutputError when it cannot start.
std::unique_ptr<Presenter> make_recorder(const std::filesystem::path& path);

// Checks, before the run, that `target` can be written: what stands there now, if
// anything, is a regular file, and its folder takes a new file. Throws OutputError.
void check_target(const std::filesystem::path& target);

// Writes `text` as the whole of `target`, through the one writer. Returns its size.
// Throws OutputError.
std::uintmax_t write_text_file(const std::filesystem::path& target, std::string_view text);

// On a terminal, the line that says an output is done: "vgademo: wrote NAME (SIZE)".
void say_written(const std::filesystem::path& target, std::uintmax_t size);

// The name as a message shows it (control bytes quoted).
std::string shown(const std::filesystem::path& path);
// "cannot write NAME: <strerror(err)>"
std::string cannot_write(const std::filesystem::path& path, int err);

}  // namespace platform::screen
