# clang 14 over GCC 12's standard library has <source_location> but not the builtin it is
# made of: the stand-ins of compat/std_compat.h are then forced into every source.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#include <source_location>
int main() { return static_cast<int>(std::source_location::current().line()) - __LINE__; }
]] VGADEMO_HAS_SOURCE_LOCATION)
if(NOT VGADEMO_HAS_SOURCE_LOCATION)
  add_compile_options("SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/compat/std_compat.h")
endif()
