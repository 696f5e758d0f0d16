# The recording's sources: the shared timeline, the GIF writer (giflib), the ffmpeg writer (a pipe).
set(recording_sources recording.cpp gif_writer.cpp ffmpeg_writer.cpp)
set(recording_deps GIF::GIF)
