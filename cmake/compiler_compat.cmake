# clang 14 over GCC 12's standard library has <source_location> but not the builtin it is
# made of; a stand-in is then forced into every source.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#include <source_location>
int main() { return static_cast<int>(std::source_location::current().line()) - __LINE__; }
]] VGADEMO_HAS_SOURCE_LOCATION)
if(NOT VGADEMO_HAS_SOURCE_LOCATION)
  add_compile_options(-include ${PROJECT_SOURCE_DIR}/cmake/source_location_compat.h)
endif()
