#include "platform/screen/capture/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace platform::screen {

namespace {

namespace fs = std::filesystem;

std::string random_hex() {
  uint64_t r = 0;
  if (::getrandom(&r, sizeof r, 0) != sizeof r) {
    // No entropy to be had: the time still differs between two writers, and O_EXCL
    // settles any clash.
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    r = static_cast<uint64_t>(ts.tv_nsec) * 0x9E3779B97F4A7C15ull ^
        static_cast<uint64_t>(::getpid());
  }
  std::ostringstream hex;
  // Low 48 bits, zero-padded to 12 digits: 0xAB gives 0000000000ab.
  hex << std::hex << std::setw(12) << std::setfill('0') << (r & 0xFFFFFFFFFFFFull);
  return hex.str();
}

// ".NAME.vgademo-PID-RANDOM.tmp", NAME cut (never inside a UTF-8 character) to fit.
std::string temporary_name(const std::string& name, long name_max) {
  const std::string tail = ".vgademo-" + std::to_string(::getpid()) + "-" + random_hex() + ".tmp";
  std::string head = name;
  // One byte is for the leading dot: with a limit of 255 and a 30-byte tail, 224 bytes of NAME
  // fit.
  const std::size_t room =
      static_cast<std::size_t>(name_max) > tail.size() + 1 ? name_max - tail.size() - 1 : 0;
  if (head.size() > room) {
    head.resize(room);
    // Continuation bytes go first, then their lead byte: 61 C3 A9 cut to two bytes leaves 61 C3,
    // and C3 is dropped.
    while (!head.empty() && (static_cast<unsigned char>(head.back()) & 0xC0) == 0x80)
      head.pop_back();
    if (!head.empty() && (static_cast<unsigned char>(head.back()) & 0x80)) head.pop_back();
  }
  return "." + head + tail;
}

// Made absolute first, since a bare file name has an empty parent path.
fs::path folder_of(const fs::path& target) {
  std::error_code ec;
  fs::path absolute = fs::absolute(target, ec);
  if (ec) absolute = target;
  return absolute.parent_path();
}

}  // namespace

std::string shown(const fs::path& path) {
  return core::printable(path.string());
}

std::string cannot_write(const fs::path& path, int err) {
  return "cannot write " + shown(path) + ": " + std::strerror(err);
}

OutputFile::OutputFile(fs::path target) : target_(std::move(target)) {
  const fs::path folder = folder_of(target_);
  long name_max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name_max <= 0) name_max = 255;
  // A name taken (by a clash, or by whatever was planted there) is passed over.
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary_ = folder / temporary_name(target_.filename().string(), name_max);
    const int fd =
        ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) fail(errno);
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
      const int err = errno;
      ::close(fd);
      // A constructor that throws gets no destructor call, so the file just created is removed
      // here.
      abandon();
      fail(err);
    }
    return;
  }
  fail(EEXIST);
}

OutputFile::~OutputFile() {
  abandon();
}

void OutputFile::abandon() noexcept {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void OutputFile::fail(int err) const {
  throw OutputError(cannot_write(target_, err));
}

int OutputFile::descriptor() const {
  return stream_ ? ::fileno(stream_) : -1;
}

// Flushes and closes the file, and checks that the temporary name is still it: the
// file's size. Throws OutputError (the temporary file is gone then, or not ours).
std::uintmax_t OutputFile::close_checked() {
  FILE* f = stream_;
  stream_ = nullptr;
  if (!f) fail(EBADF);
  const bool written = std::fflush(f) == 0 && !std::ferror(f);
  const int err = errno;
  struct stat ours {
  }, named{};
  const bool known = ::fstat(::fileno(f), &ours) == 0;
  const int stat_err = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || !known) {
    const int why = !written ? err : !known ? stat_err : errno;
    abandon();
    fail(why != 0 ? why : EIO);
  }
  // Someone who may write the folder can have swapped the name meanwhile: whatever
  // stands there now is theirs, and left alone.
  if (::fstatat(AT_FDCWD, temporary_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      named.st_dev != ours.st_dev || named.st_ino != ours.st_ino) {
    temporary_.clear();
    throw OutputError(
        "cannot write " + shown(target_) +
        ": its temporary file was replaced by something else, which is left as it is");
  }
  return static_cast<std::uintmax_t>(ours.st_size);
}

void OutputFile::commit() {
  const std::uintmax_t size = close_checked();
  struct stat st {};
  if (::lstat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    abandon();
    throw OutputError("cannot write " + shown(target_) +
                      ": something that is not a file stands there now, and it is left as it is");
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int why = errno;
    abandon();
    fail(why);
  }
  size_ = size;
  temporary_.clear();
}

void OutputFile::commit_new(const std::function<fs::path(int)>& name_of) {
  const std::uintmax_t size = close_checked();
  for (int n = 1;; ++n) {
    const fs::path name = name_of(n);
    if (name.empty()) {
      abandon();
      fail(EEXIST);
    }
    // Taken at once or not at all, whatever stands there (a file, a dangling link)
    // passed over; where the file system cannot rename so, a hard link does the same.
    int rc = static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, temporary_.c_str(), AT_FDCWD,
                                        name.c_str(), RENAME_NOREPLACE));
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
      rc = ::link(temporary_.c_str(), name.c_str());
      if (rc == 0) ::unlink(temporary_.c_str());
    }
    if (rc != 0 && errno == EEXIST) continue;
    if (rc != 0) {
      const int why = errno;
      target_ = name;
      abandon();
      fail(why);
    }
    target_ = name;
    size_ = size;
    temporary_.clear();
    return;
  }
}

std::uintmax_t write_text_file(const fs::path& target, std::string_view text) {
  OutputFile file(target);
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size())
    file.fail(errno);
  file.commit();
  return file.size();
}

// Creates and removes a temporary beside the target, throwing as the constructor does; the target
// itself is not touched.
void check_target(const fs::path& target) {
  OutputFile probe(target);
  probe.abandon();
}

// Units are powers of 1024: 1023 prints as bytes, 1536 as 1.5 KB.
void say_written(const fs::path& target, std::uintmax_t size) {
  if (!core::errors_to_terminal()) return;
  std::ostringstream line;
  line << "wrote " << shown(target) << " (";
  if (size < 1024)
    line << size << " bytes";
  else if (size < 1024 * 1024)
    line << std::fixed << std::setprecision(1) << static_cast<double>(size) / 1024 << " KB";
  else
    line << std::fixed << std::setprecision(1) << static_cast<double>(size) / (1024 * 1024)
         << " MB";
  line << ")";
  core::report(line.str());
}

}  // namespace platform::screen
