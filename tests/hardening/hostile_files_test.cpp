// The programs' own files and the graphics library's replaced by whatever a hostile or
// broken drive may hold, end to end. A program's own file ends the run with its run-time
// error report and code, or is shown. A driver file the drive refuses is a driver that
// cannot be loaded: the next graphics call writes the BGI line and ends with 1; a refused
// font file is no font, and the run goes on. None hangs (the runner's deadline turns a
// hang into a failure) and none reads a file off the drive.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/hardening/hardening.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

enum class Put {
  bytes,
  directory,
  fifo,
  socket,
  device,
  link_dev_zero,
  link_dev_null,
  link_outside,
  link_inside,
  looping_link
};

// Those made, and run, in a mount namespace of the test's own over a throwaway /dev and
// drive, so that no device of the host is pointed at.
bool needs_own_mounts(Put put) {
  return put == Put::device || put == Put::link_dev_zero || put == Put::link_dev_null;
}

struct Target {
  const char* program;
  const char* file;    // on the drive
  const char* place;   // the routine whose read fails (the programs' own files)
  const char* opener;  // the routine whose open fails (the programs' own files)
  std::size_t header;  // bytes before the first pixel (the picture), or 0
  std::size_t whole;   // bytes the program reads
};

const Target kPicture{"picture", "#mydemo/yot.bmp", "ReadPicture", "PictureMain", 1078, 65078};
const Target kFont{"scroller", "Chars.bin", "LoadFont", "LoadFont", 0, 3072};
// The library's: the driver the video unit names, the one detected, the stroked font.
const Target kDriver{"picture", "zq/bgi/TRI256.BGI", "", "", 0, 0};
const Target kDetectedDriver{"dots", "VGA.BGI", "", "", 0, 0};
const Target kStrokedFont{"triangles", "GOTH.CHR", "", "", 0, 0};

// What the file should hold: the bundled one, or (the font, which is never read and not
// bundled) a few bytes.
std::string good_bytes(const Target& t) {
  const fs::path bundled = testkit::bundled_disk() / t.file;
  return fs::exists(bundled) ? testkit::read_file(bundled) : "font";
}

struct Row {
  std::string name;
  const Target* target;
  Put put;
  long size;  // bytes of the good file (cut short, or padded), for Put::bytes
  int code;   // 0: the run ends well; 1: graphics did not start
  bool open_fails;
};

void PrintTo(const Row& r, std::ostream* os) {
  *os << r.name;
}

class HostileFile : public testing::TestWithParam<Row> {};

TEST_P(HostileFile, EndsWithItsReportAtOnce) {
  const Row& row = GetParam();
  const Target& t = *row.target;
  const bool own_mounts = needs_own_mounts(row.put);
  if (own_mounts && !hardening::can_unshare()) GTEST_SKIP() << "needs root and unshare";
  testkit::TempDir root;
  // In its own mounts the drive is made in `stage` and copied onto a tmpfs there.
  const fs::path drive = root.path() / (own_mounts ? "stage" : "drive");
  fs::copy(testkit::bundled_disk(), drive, fs::copy_options::recursive);
  const fs::path at = drive / t.file;
  fs::remove(at);
  std::string good = good_bytes(t);
  if (t.whole) {
    ASSERT_EQ(good.size(), t.whole);
  }

  switch (row.put) {
    case Put::bytes:
      good.resize(static_cast<std::size_t>(row.size), '\x5A');
      root.write(fs::relative(at, root.path()), good);
      break;
    case Put::directory:
      fs::create_directories(at);
      break;
    case Put::fifo:
      ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
      break;
    case Put::socket: {
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      if (at.string().size() >= sizeof addr.sun_path) GTEST_SKIP() << "path too long: " << at;
      std::strcpy(addr.sun_path, at.c_str());
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
      ::close(fd);
      ASSERT_EQ(bound, 0) << std::strerror(errno);
      break;
    }
    case Put::device:
    case Put::link_dev_zero:
    case Put::link_dev_null:
      break;  // made in the namespace
    case Put::link_outside:
      // A good file: were the link followed, the run would end well.
      fs::create_symlink(root.write("outside/file", good), at);
      break;
    case Put::link_inside:
      root.write(fs::relative(drive / "elsewhere/file", root.path()), good);
      fs::create_symlink(fs::relative(drive / "elsewhere/file", at.parent_path()), at);
      break;
    case Put::looping_link:
      fs::create_symlink("loop", at);
      fs::create_symlink(at.filename(), at.parent_path() / "loop");
      break;
  }

  const std::map<std::string, std::string> env{{"VGADEMO_DRIVE_C", (root.path() / "drive").string()},
                                               {"VGADEMO_SPEED", "max"}};
  constexpr std::chrono::seconds kDeadline{60};
  testkit::RunResult o;
  if (!own_mounts) {
    fs::create_directories(root.path() / "drive");
    o = testkit::run_program({.program = t.program, .env = env}, kDeadline);
  } else {
    // A fresh /dev with the two nodes the links name; the drive a tmpfs, so the zero
    // device's node put on it is not on the host. Were it opened, the run would read
    // zeros: the picture and the font would be shown, the driver malformed.
    const std::string put = row.put == Put::device       ? "mknod \"$1/$4\" c 1 5"
                            : row.put == Put::link_dev_zero ? "ln -s /dev/zero \"$1/$4\""
                                                            : "ln -s /dev/null \"$1/$4\"";
    const std::string script =
        "mount -t tmpfs -o size=64k vgademo-test /dev && "
        "test \"$(stat -f -c %T /dev)\" = tmpfs && "
        "mknod -m 666 /dev/null c 1 3 && mknod -m 666 /dev/zero c 1 5 && "
        "mkdir \"$1\" && mount -t tmpfs -o size=16m vgademo-test \"$1\" && "
        "test \"$(stat -f -c %T \"$1\")\" = tmpfs && cp -a \"$2/.\" \"$1/\" && " +
        put + " && : >\"$3\" || exit 77; exec \"$0\"";
    const fs::path ready = root.path() / "ready";
    o = hardening::in_own_mounts(script, t.program,
                                 {(root.path() / "drive").string(), drive.string(),
                                  ready.string(), t.file},
                                 env, kDeadline);
    if (!fs::exists(ready)) GTEST_SKIP() << "no private mount namespace here: " << o.err;
  }
  ASSERT_FALSE(o.timed_out) << "hung";
  EXPECT_EQ(o.exit_code, row.code) << o.err;
  EXPECT_EQ(o.out, "");
  if (row.code == 0) {
    EXPECT_EQ(o.err, "");
  } else if (row.code == 1) {
    EXPECT_EQ(o.err, testkit::kNoGraphicsLine);
  } else {
    char code[4];
    std::snprintf(code, sizeof code, "%03d", row.code);
    EXPECT_EQ(o.err, std::string("Runtime error ") + code + " at " +
                         (row.open_fails ? t.opener : t.place) + ".\n");
  }
}

std::vector<Row> rows() {
  std::vector<Row> rows;
  for (const Target* t : {&kPicture, &kFont}) {
    const std::string p = t == &kPicture ? "Picture" : "Font";
    const long whole = static_cast<long>(t->whole);
    rows.push_back({p + "Empty", t, Put::bytes, 0, 100, false});
    rows.push_back({p + "OneByte", t, Put::bytes, 1, 100, false});
    if (t->header)
      rows.push_back({p + "ExactlyTheHeader", t, Put::bytes, long(t->header), 100, false});
    rows.push_back({p + "OneByteShort", t, Put::bytes, whole - 1, 100, false});
    rows.push_back({p + "Exact", t, Put::bytes, whole, 0, false});
    rows.push_back({p + "TenMegabytes", t, Put::bytes, 10L << 20, 0, false});
    rows.push_back({p + "Directory", t, Put::directory, 0, 5, true});
    rows.push_back({p + "Fifo", t, Put::fifo, 0, 5, true});
    rows.push_back({p + "Socket", t, Put::socket, 0, 5, true});
    rows.push_back({p + "Device", t, Put::device, 0, 5, true});
    rows.push_back({p + "LinkToDevZero", t, Put::link_dev_zero, 0, 5, true});
    rows.push_back({p + "LinkToDevNull", t, Put::link_dev_null, 0, 5, true});
    rows.push_back({p + "LinkOutsideTheDrive", t, Put::link_outside, 0, 5, true});
    rows.push_back({p + "LoopingLink", t, Put::looping_link, 0, 5, true});
    rows.push_back({p + "LinkInsideTheDrive", t, Put::link_inside, 0, 0, false});
  }
  // The library's files: a refused driver is no driver (1), a refused font no font (0).
  for (const auto& [p, t, refused] : {std::tuple{"Driver", &kDriver, 1},
                                      {"DetectedDriver", &kDetectedDriver, 1},
                                      {"StrokedFont", &kStrokedFont, 0}}) {
    const std::string prefix = p;
    if (refused == 1) rows.push_back({prefix + "Empty", t, Put::bytes, 0, 1, false});
    for (const auto& [name, put] : {std::pair{"Directory", Put::directory},
                                    {"Fifo", Put::fifo},
                                    {"Socket", Put::socket},
                                    {"Device", Put::device},
                                    {"LinkToDevZero", Put::link_dev_zero},
                                    {"LinkOutsideTheDrive", Put::link_outside},
                                    {"LoopingLink", Put::looping_link}})
      rows.push_back({prefix + name, t, put, 0, refused, true});
    rows.push_back({prefix + "LinkInsideTheDrive", t, Put::link_inside, 0, 0, false});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFile, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
