# The recorders' sources: the shared timeline, the GIF writer (giflib), the ffmpeg pipe.
set(recording_sources recorder.cpp gif_recorder.cpp video_recorder.cpp)
set(recording_deps GIF::GIF)
