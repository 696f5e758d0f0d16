// The picture and the font replaced by whatever a hostile or broken drive may hold, end
// to end: each run ends with the run-time error report and its code, or shows the file,
// and never hangs (the runner's deadline turns a hang into a failure).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>

#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

enum class Put {
  bytes,
  directory,
  fifo,
  device,
  link_dev_zero,
  link_dev_null,
  link_outside,
  link_inside
};

struct Target {
  const char* program;
  const char* file;    // on the drive
  const char* place;   // the routine whose read fails
  const char* opener;  // the routine whose open fails
  std::size_t header;  // bytes before the first pixel (the picture), or 0
  std::size_t whole;   // bytes the program reads
};

const Target kPicture{"picture", "#mydemo/yot.bmp", "ReadPicture", "PictureMain", 1078, 65078};
const Target kFont{"scroller", "Chars.bin", "LoadFont", "LoadFont", 0, 3072};
// The driver file is opened as the programs' own files are, and refused the same way.
const Target kDriver{"picture", "zq/bgi/TRI256.BGI", "", "OpenGraphics", 0, 0};

std::string bundled(const Target& t) {
  return testkit::read_file(testkit::bundled_disk() / t.file);
}

struct Row {
  std::string name;
  const Target* target;
  Put put;
  long size;  // bytes of the bundled file (cut short, or padded), for Put::bytes
  int code;   // 0: the program shows the file
  bool open_fails;
};

void PrintTo(const Row& r, std::ostream* os) {
  *os << r.name;
}

class HostileFile : public testing::TestWithParam<Row> {};

TEST_P(HostileFile, EndsWithItsReportAtOnce) {
  const Row& row = GetParam();
  const Target& t = *row.target;
  testkit::TempDir root;
  const fs::path drive = root.path() / "drive";
  fs::create_directories(drive / "zq" / "bgi");
  fs::copy_file(testkit::bundled_disk() / "zq/bgi/TRI256.BGI", drive / "zq/bgi/TRI256.BGI");
  const fs::path at = drive / t.file;
  fs::create_directories(at.parent_path());
  if (&t == &kDriver) {
    fs::remove(at);
    fs::create_directories(drive / "#mydemo");
    fs::copy_file(testkit::bundled_disk() / kPicture.file, drive / kPicture.file);
  }
  std::string good = bundled(t);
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
    case Put::device:
      // A node of the zero device on the drive itself, so no link rule turns it away: were
      // it opened, the run would read zeros and end well.
      if (::mknod(at.c_str(), S_IFCHR | 0600, ::makedev(1, 5)) != 0)
        GTEST_SKIP() << "no device nodes can be made here";
      break;
    case Put::link_dev_zero:
      fs::create_symlink("/dev/zero", at);
      break;
    case Put::link_dev_null:
      fs::create_symlink("/dev/null", at);
      break;
    case Put::link_outside:
      // A good file: were the link followed, the run would end well.
      fs::create_symlink(root.write("outside/file", good), at);
      break;
    case Put::link_inside:
      root.write("drive/elsewhere/file", good);
      fs::create_symlink(fs::relative(drive / "elsewhere/file", at.parent_path()), at);
      break;
  }

  const testkit::RunResult o =
      testkit::run_program({.program = t.program,
                            .env = {{"VGADEMO_DRIVE_C", drive.string()}, {"VGADEMO_SPEED", "max"}}},
                           std::chrono::seconds(60));
  ASSERT_FALSE(o.timed_out) << "hung";
  EXPECT_EQ(o.exit_code, row.code) << o.err;
  EXPECT_EQ(o.out, "");
  if (row.code == 0) {
    EXPECT_EQ(o.err, "");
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
    rows.push_back({p + "Device", t, Put::device, 0, 5, true});
    rows.push_back({p + "LinkToDevZero", t, Put::link_dev_zero, 0, 5, true});
    rows.push_back({p + "LinkToDevNull", t, Put::link_dev_null, 0, 5, true});
    rows.push_back({p + "LinkOutsideTheDrive", t, Put::link_outside, 0, 5, true});
    rows.push_back({p + "LinkInsideTheDrive", t, Put::link_inside, 0, 0, false});
  }
  for (const auto& [name, put, code] : {std::tuple{"Directory", Put::directory, 5},
                                        {"Fifo", Put::fifo, 5},
                                        {"Device", Put::device, 5},
                                        {"LinkToDevZero", Put::link_dev_zero, 5},
                                        {"LinkOutsideTheDrive", Put::link_outside, 5},
                                        {"LinkInsideTheDrive", Put::link_inside, 0}})
    rows.push_back({std::string("Driver") + name, &kDriver, put, 0, code, true});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFile, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
