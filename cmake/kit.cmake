# The installed kit for programs of one's own: the programs' face and the headers it
# stands on under include/vgademo/, the libraries of the emulated PC in lib/vgademo/, and
# a CMake package (lib/cmake/vgademo: find_package(vgademo), then vgademo_program). A
# program built with it and installed into the same prefix is one `vgademo` lists and runs.
# The video unit and the platform, and every library of ours they link.
set(kit_libraries vgademo_video vgademo_platform)
set(at 0)
list(LENGTH kit_libraries n)
while(at LESS n)
  list(GET kit_libraries ${at} lib)
  get_target_property(deps ${lib} LINK_LIBRARIES)
  foreach(dep ${deps})
    if(dep MATCHES "^vgademo_" AND TARGET ${dep} AND NOT dep IN_LIST kit_libraries)
      list(APPEND kit_libraries ${dep})
    endif()
  endforeach()
  math(EXPR at "${at} + 1")
  list(LENGTH kit_libraries n)
endwhile()
set(kit_lib_dir lib/vgademo)
set(kit_cmake_dir lib/cmake/vgademo)

install(FILES vgademo/program.h DESTINATION include/vgademo)
install(FILES platform/platform.h DESTINATION include/vgademo/platform)
foreach(layer core dos graph vga screen)
  file(GLOB headers ${PROJECT_SOURCE_DIR}/platform/${layer}/*.h)
  install(FILES ${headers} DESTINATION include/vgademo/platform/${layer})
endforeach()
# What the build makes from the settings' table that the core's face includes.
install(DIRECTORY ${PROJECT_BINARY_DIR}/include/platform/core/
  DESTINATION include/vgademo/platform/core FILES_MATCHING PATTERN "*.inc")
install(FILES video/video.h DESTINATION include/vgademo/video)
install(TARGETS ${kit_libraries} ARCHIVE DESTINATION ${kit_lib_dir})

# Each library as an imported one in the package, with what it links as the build has it.
set(VGADEMO_KIT_LIBRARIES "")
foreach(lib ${kit_libraries})
  string(REGEX REPLACE "^vgademo_" "" short ${lib})
  get_target_property(deps ${lib} LINK_LIBRARIES)
  if(NOT deps)
    set(deps "")
  endif()
  set(links "")
  foreach(dep ${deps})
    if(dep MATCHES "^vgademo_(.*)$")
      list(APPEND links "vgademo::${CMAKE_MATCH_1}")
    elseif(dep MATCHES "::" OR NOT dep MATCHES "[/$<]")
      list(APPEND links "${dep}")
    endif()
  endforeach()
  string(APPEND VGADEMO_KIT_LIBRARIES
    "add_library(vgademo::${short} STATIC IMPORTED)\n"
    "set_target_properties(vgademo::${short} PROPERTIES\n"
    "  IMPORTED_LOCATION \"\${_vgademo_prefix}/${kit_lib_dir}/$<TARGET_FILE_NAME:${lib}>\"\n"
    "  INTERFACE_LINK_LIBRARIES \"${links}\")\n")
endforeach()
# A kit built with sanitizers links their run-times into the programs made with it.
set(VGADEMO_KIT_LINK_OPTIONS "")
if(VGADEMO_SANITIZE)
  set(VGADEMO_KIT_LINK_OPTIONS "-fsanitize=${VGADEMO_SANITIZE}")
endif()
set(VGADEMO_KIT_VERSION ${PROJECT_VERSION})
set(VGADEMO_KIT_PROGRAM_DIR ${VGADEMO_INSTALL_PROGRAM_DIR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/vgademoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kit/vgademoConfig.cmake.in @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/kit/vgademoConfig.cmake
  INPUT ${PROJECT_BINARY_DIR}/kit/vgademoConfig.cmake.in)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kit/vgademoConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kit/vgademoConfig.cmake
  ${PROJECT_BINARY_DIR}/kit/vgademoConfigVersion.cmake vgademo/entry.cpp
  DESTINATION ${kit_cmake_dir})
