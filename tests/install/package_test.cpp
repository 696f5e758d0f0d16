// The Debian package: cpack makes it from this build, dpkg-deb says what it holds and
// needs, and unpacked into a private root (never the machine's own /usr) it runs.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/install/layout.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

testkit::RunResult run(const std::string& program, const std::vector<std::string>& args,
                       const fs::path& cwd = {}) {
  return testkit::run_program({.program = program, .args = args, .cwd = cwd},
                              std::chrono::seconds(300));
}

// The package made from this build into `dir`, or empty having failed the test.
fs::path make_package(const fs::path& dir) {
  const auto made = run(
      CPACK_COMMAND,
      {"-G", "DEB", "--config", VGADEMO_BINARY_DIR "/CPackConfig.cmake", "-B", dir.string()}, dir);
  EXPECT_EQ(made.exit_code, 0) << made.out << made.err;
  fs::path deb;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".deb") deb = e.path();
  EXPECT_FALSE(deb.empty()) << made.out;
  return deb;
}

#define NEEDS(tool) \
  if (!fs::exists(tool)) GTEST_SKIP() << "no " tool " here (scripts/setup.sh test installs it)"

TEST(Package, HoldsTheInstallNeedsItsLibrariesAndRunsUnpacked) {
  NEEDS(DPKG_DEB);
  testkit::TempDir dir;
  const fs::path deb = make_package(dir.path());
  ASSERT_FALSE(deb.empty());
  EXPECT_TRUE(deb.filename().string().starts_with("vgademo_" VGADEMO_VERSION "_")) << deb;

  // What it needs: the libraries the programs link, and ffmpeg only for the videos.
  const auto fields = run(DPKG_DEB, {"-f", deb.string(), "Package", "Depends", "Recommends", "Section"});
  ASSERT_EQ(fields.exit_code, 0) << fields.err;
  std::map<std::string, std::string> field;
  std::istringstream lines(fields.out);
  for (std::string line; std::getline(lines, line);) {
    const auto colon = line.find(": ");
    if (colon != std::string::npos) field[line.substr(0, colon)] = line.substr(colon + 2);
  }
  EXPECT_EQ(field["Package"], "vgademo");
  for (const char* library : {"libpng16-16", "libgif7", "libstdc++6", "libc6"})
    EXPECT_NE(field["Depends"].find(library), std::string::npos) << library << field["Depends"];
  EXPECT_EQ(field["Depends"].find("libsdl2-2.0-0") != std::string::npos, bool(VGADEMO_WINDOW))
      << field["Depends"];
  EXPECT_EQ(field["Depends"].find("ffmpeg"), std::string::npos) << field["Depends"];
  EXPECT_EQ(field["Recommends"], "ffmpeg");
  EXPECT_EQ(field["Section"], "graphics");
  // No maintainer scripts: it installs no shared library, so it has no ldconfig to run.
  for (const char* script : {"postinst", "postrm"})
    EXPECT_NE(run(DPKG_DEB, {"-I", deb.string(), script}).exit_code, 0) << script;

  // What it holds: the install under /usr, and nothing else.
  const auto contents = run(DPKG_DEB, {"-c", deb.string()});
  ASSERT_EQ(contents.exit_code, 0) << contents.err;
  std::set<std::string> files;
  std::istringstream list(contents.out);
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == 'd') continue;  // directories
    const auto at = line.find(" ./");
    ASSERT_NE(at, std::string::npos) << line;
    files.insert(line.substr(at + 3));
  }
  std::set<std::string> expected;
  for (const auto& f : expected_files()) expected.insert("usr/" + f);
  EXPECT_EQ(files, expected);

  // Unpacked into a root of its own, the command lists the programs and runs one.
  const auto root = dir.path() / "root";
  const auto unpacked = run(DPKG_DEB, {"-x", deb.string(), root.string()});
  ASSERT_EQ(unpacked.exit_code, 0) << unpacked.err;
  const std::string vgademo = (root / "usr/bin/vgademo").string();
  const auto listed = run(vgademo, {"list"});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_TRUE(listed.out.starts_with("scroller ")) << listed.out;
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 4) << listed.out;

  const auto built = dir.path() / "built.png";
  const auto packaged = dir.path() / "packaged.png";
  const auto a =
      testkit::run_program({.program = "picture", .env = {{"VGADEMO_SCREENSHOT", built.string()}}});
  const auto b = run(vgademo, {"picture", "--headless", "--screenshot", packaged.string()});
  EXPECT_EQ(a.exit_code, 0) << a.err;
  EXPECT_EQ(b.exit_code, 0) << b.err;
  EXPECT_FALSE(file_bytes(built).empty());
  EXPECT_EQ(file_bytes(packaged), file_bytes(built));
}

// Every tag lintian gives that is an error or a warning fails the test; its notes (I:,
// P:) are left alone.
TEST(Package, LintianFindsNoErrorNorWarning) {
  NEEDS(LINTIAN);
  testkit::TempDir dir;
  const fs::path deb = make_package(dir.path());
  ASSERT_FALSE(deb.empty());
  const auto judged = run(LINTIAN, {"--fail-on", "error,warning", deb.string()});
  std::string tags;
  std::istringstream lines(judged.out);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("E: ") || line.starts_with("W: ")) tags += line + "\n";
  EXPECT_EQ(tags, "");
  EXPECT_EQ(judged.exit_code, 0) << judged.out << judged.err;
}

}  // namespace
