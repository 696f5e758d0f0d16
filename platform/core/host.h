// The host machine as the program, the window's module and the command see it: whether
// a display is there, and where this executable lies (the build tree, an install, or
// elsewhere), with the rule native code and the drive are taken by: only from the build
// tree, or from an install none of whose folders another user owns or others can write.
// Part of core.h, the layer's face: include that.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform::core {

// A variable of the environment by name, or null (std::getenv, or a map's lookup).
using EnvLookup = std::function<const char*(const char*)>;

// A display the environment names: the window system it is (SDL's driver name, "x11" or
// "wayland") and the variable that names it, as set ("DISPLAY=:0").
struct NamedDisplay {
  std::string driver;
  std::string where;
};
std::vector<NamedDisplay> named_displays(const EnvLookup& env);
// Empty when a display is named, else why none is there, as one clause.
std::string why_no_display(const EnvLookup& env);

// Where this executable lies.
struct Home {
  enum class Kind {
    build,       // the build tree's bin/
    build_tree,  // elsewhere in the build tree (a test)
    install,     // an install's folder for it, trusted from its prefix down
    elsewhere,   // anywhere else, or an install's folder that cannot be trusted: `why`
    unknown,     // /proc/self/exe cannot be read: `why`
  };
  Kind kind = Kind::unknown;
  std::filesystem::path dir;     // the executable's folder
  std::filesystem::path prefix;  // the install's, with Kind::install
  std::string why;               // why it is neither the build tree nor a trusted install
};
// `in_prefix` is the folder an install puts this kind of executable in, relative to its
// prefix ("bin" for the command, the programs' folder for them: kInstallProgramDir).
Home home(const std::filesystem::path& in_prefix);
extern const char* const kInstallProgramDir;
extern const char* const kBuildBinDir;

// Empty when `path` (a file or folder under `prefix`), the prefix and every folder
// between them are owned by root or this user and writable by no one else; else why
// not, as a clause naming the first that is not. One that is not there is no planted
// one: it is passed, and whoever opens it finds nothing.
std::string why_untrusted(const std::filesystem::path& prefix, const std::filesystem::path& path);

}  // namespace platform::core
