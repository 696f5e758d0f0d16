# The recorders' sources.
set(recording_sources recorder.cpp)
set(recording_deps)
