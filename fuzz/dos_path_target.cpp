// The DOS path mapper, fed any bytes as a path, on a drive C: that holds files, a
// directory, a FIFO and links that stay on the drive, leave it or loop. Whatever the
// path, what it resolves to is on the drive, and opening it ends well or with a DOS code.
#include <sys/stat.h>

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
    root = fs::canonical(root);
    platform::reset(kit::headless_settings(root, std::nullopt));
  }
};

bool inside(const fs::path& p, const fs::path& root) {
  auto r = root.begin(), q = p.begin();
  for (; r != root.end(); ++r, ++q)
    if (q == p.end() || *q != *r) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Drive drive;
  namespace dos = platform::dos;
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  const dos::Resolved r = dos::resolve_path(path);
  if (r.host) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(*r.host, ec);
    if (ec || !inside(real, drive.root))
      fuzz::broken("resolved off the drive: " + r.host->string());
    if (fs::is_symlink(*r.host, ec)) fuzz::broken("a link left unsettled: " + r.host->string());
    if (r.error != 0) fuzz::broken("a path and an error");
  } else if (r.error == 0) {
    fuzz::broken("no path and no error");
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
  if (code < 0 && !r.host) fuzz::broken("opened what does not resolve");
  dos::reset_dos();
  return 0;
}
