# The installed documents, made for the install they are in: the manual page and the
# user's guide name the install's own paths (the prefix given to `cmake --install`, /usr in
# the package), and carry the release's date, which is the newest entry of the changelog.
set(changelog ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
file(STRINGS ${changelog} newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^vgademo \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "${changelog} has no entry for ${PROJECT_VERSION} at its top: "
    "add one for this version")
endif()
file(STRINGS ${changelog} signed REGEX "^ -- " LIMIT_COUNT 1)
if(NOT signed MATCHES ">  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${changelog}: the newest entry's date is not in the changelog's form")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
math(EXPR month "${month} + 1")
string(LENGTH "${CMAKE_MATCH_1}" day_digits)
set(day "${CMAKE_MATCH_1}")
if(day_digits EQUAL 1)
  set(day "0${day}")
endif()
if(month LESS 10)
  set(month "0${month}")
endif()
set(VGADEMO_DATE "${CMAKE_MATCH_3}-${month}-${day}")

# vgademo_install_page(SOURCE DESTINATION NAME [GZIP]): see cmake/install_page.cmake.
function(vgademo_install_page source destination name)
  set(gzip OFF)
  if(ARGN STREQUAL "GZIP")
    set(gzip ON)
  endif()
  install(CODE "
    set(SOURCE \"${source}\")
    set(DESTINATION \"${destination}\")
    set(NAME \"${name}\")
    set(GZIP ${gzip})
    set(WORK \"${PROJECT_BINARY_DIR}/install-pages/${name}\")
    set(PROGRAM_DIR \"${VGADEMO_INSTALL_PROGRAM_DIR}\")
    set(DATA_DIR \"${VGADEMO_INSTALL_DATA_DIR}\")
    set(DOC_DIR \"${VGADEMO_INSTALL_DOC_DIR}\")
    set(VGADEMO_DATE \"${VGADEMO_DATE}\")
    set(VGADEMO_VERSION \"${PROJECT_VERSION}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/install_page.cmake\")")
endfunction()

# The manual page's options come from the settings' table at configure time; its paths
# are left as they are (each placeholder given itself) for the install to fill in.
foreach(path VGADEMO_PREFIX VGADEMO_PROGRAM_DIR VGADEMO_DATA_DIR VGADEMO_DOC_DIR)
  set(${path} "@${path}@")
endforeach()
set(VGADEMO_VERSION "${PROJECT_VERSION}")
vgademo_setting_table_man(${PROJECT_SOURCE_DIR}/docs/vgademo.1 ${PROJECT_BINARY_DIR}/man/vgademo.1)
vgademo_install_page(${PROJECT_BINARY_DIR}/man/vgademo.1 share/man/man1 vgademo.1 GZIP)
# The guide's list of the programs and their pictures come from programs.txt at configure
# time (cmake/program_texts.cmake), its paths at the install.
configure_file(${PROJECT_SOURCE_DIR}/docs/guide.md ${PROJECT_BINARY_DIR}/guide/README.md @ONLY)
vgademo_install_page(${PROJECT_BINARY_DIR}/guide/README.md ${VGADEMO_INSTALL_DOC_DIR} README.md)
vgademo_install_page(${changelog} ${VGADEMO_INSTALL_DOC_DIR} changelog GZIP)
install(FILES cmake/debian/copyright disk/CHARS.TXT DESTINATION ${VGADEMO_INSTALL_DOC_DIR})
# The pictures the guide shows: the programs' tiles (cmake/tiles.cmake).
install(FILES ${VGADEMO_TILES} DESTINATION ${VGADEMO_INSTALL_DOC_DIR})
