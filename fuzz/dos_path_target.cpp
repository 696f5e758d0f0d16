// The DOS path mapper, fed any bytes as a path, on a drive C: that holds files, a
// directory, a FIFO and links that stay on the drive, leave it or loop. Whatever the
// path, what opens is a file of the drive, the kernel's walk and the walk by hand agree,
// and opening it as a program does ends well or with a DOS code.
#include <sys/stat.h>

#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/harness.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

struct Drive {
  fs::path root, outside;
  Drive() {
    const fs::path base = fuzz::scratch_dir() / "paths";
    root = base / "drive";
    outside = base / "outside";
    kit::write_file(root / "Chars.bin", "font");
    kit::write_file(root / "zq/bgi/TRI256.BGI", "driver");
    kit::write_file(root / "#mydemo/yot.bmp", "picture");
    kit::write_file(outside / "secret.txt", "not on the drive");
    fs::create_symlink("zq/bgi/TRI256.BGI", root / "inlink");
    fs::create_symlink("zq", root / "indir");
    fs::create_symlink(outside / "secret.txt", root / "outlink");
    fs::create_symlink("../outside", root / "outdir");
    fs::create_symlink("/etc", root / "etc");
    fs::create_symlink("/dev/zero", root / "zero");
    fs::create_symlink("loop", root / "loop");
    fs::create_symlink("nothing", root / "ghost");
    fs::create_symlink(outside / "nothing", root / "ghostout");
    ::mkfifo((root / "pipe").c_str(), 0600);
    fs::create_symlink("pipe", root / "topipe");
    fs::create_symlink(root / "zq", root / "absin");
    fs::create_symlink("../Chars.bin", root / "zq/back");
    fs::create_symlink("../../drive/Chars.bin", root / "zq/outandback");
    root = fs::canonical(root);
    platform::reset(kit::headless_settings(root, std::nullopt));
  }
};

// The regular files of the drive, as (device, inode), links not followed.
std::set<std::pair<dev_t, ino_t>> files_of(const fs::path& root) {
  std::set<std::pair<dev_t, ino_t>> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files.insert({st.st_dev, st.st_ino});
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Drive drive;
  namespace dos = platform::dos;
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  static const auto files = files_of(drive.root);
  dos::set_drive_walk(dos::DriveWalk::by_hand);
  const dos::Opened by_hand = dos::open_on_drive(path);
  dos::set_drive_walk(dos::DriveWalk::kernel);
  const dos::Opened r = dos::open_on_drive(path);
  if (r.error != by_hand.error)
    fuzz::broken("the walks disagree: " + std::to_string(r.error) + " and " +
                 std::to_string(by_hand.error));
  for (const dos::Opened* o : {&r, &by_hand}) {
    if (o->value) {
      struct stat st {};
      if (::fstat(o->value.get(), &st) != 0 || !files.contains({st.st_dev, st.st_ino}))
        fuzz::broken("opened what is not a file of the drive");
      if (o->error != 0) fuzz::broken("a file and an error");
    } else if (o->error == 0) {
      fuzz::broken("no file and no error");
    }
  }

  std::ostringstream out, err;
  std::istringstream in;
  const auto saved = platform::core::streams();
  platform::core::set_streams({&in, &out, &err});
  dos::File f;
  dos::Assign(f, path);
  const int code = kit::exit_code_of([&] {
    dos::Reset(f, 1);
    dos::Close(f);
  });
  platform::core::set_streams(saved);
  if (code >= 0 && code != dos::kFileNotFound && code != dos::kPathNotFound &&
      code != dos::kAccessDenied)
    fuzz::broken("opening ended with " + std::to_string(code));
  if ((code < 0) != (r.error == 0)) fuzz::broken("Reset and the opener disagree");
  dos::reset_dos();
  return 0;
}
