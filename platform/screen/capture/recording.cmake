# The capture room's sources: the file writer, the PNG screenshot, the recordings' shared
# timeline, the pictures as shown (4:3), the GIF writer (giflib) and the ffmpeg writer (its arguments, the child and its
# stderr, the thread that feeds it, the frame encoders). The browser build writes no files.
set(capture_dir ${CMAKE_CURRENT_LIST_DIR})
set(capture_sources
  ${capture_dir}/output_file.cpp ${capture_dir}/png_writer.cpp ${capture_dir}/recording.cpp
  ${capture_dir}/gif_writer.cpp ${capture_dir}/ffmpeg_writer.cpp
  ${capture_dir}/ffmpeg_arguments.cpp ${capture_dir}/ffmpeg_child.cpp
  ${capture_dir}/frame_sender.cpp ${capture_dir}/frame_encoders.cpp ${capture_dir}/shown.cpp)
set(capture_deps PNG::PNG GIF::GIF)
set(capture_none_sources ${capture_dir}/outputs_none.cpp ${capture_dir}/shown.cpp)
