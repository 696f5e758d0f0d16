// The one writer of every file vgademo writes (screenshots, GIFs, videos), inside the
// capture room.
//
// A file is written under a temporary name in its target's folder and renamed onto the
// target once complete, so the target holds the old file or the whole new one, never
// part of one. The temporary name is ".NAME.vgademo-PID-RANDOM.tmp" (NAME cut so the
// whole stays within the folder's name limit), created with O_CREAT | O_EXCL |
// O_NOFOLLOW: a link planted there is never written through, and two writers, in two
// processes or two PID namespaces, never share one. A run killed outright leaves at most
// that name, which says what left it; any other ending removes it.
//
// Messages (OutputError) are one line naming the user's file, quoted as settings are,
// with the error of the step that failed.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/screen/capture/capture.h"

namespace platform::screen {

class OutputFile {
 public:
  // Creates the temporary file. Throws OutputError.
  explicit OutputFile(std::filesystem::path target);
  // Not committed: the temporary file goes.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Buffered writes to the temporary file; owned here.
  FILE* stream() const { return stream_; }
  // The temporary file's descriptor, for a writer in another process (which is handed
  // this descriptor, never the name: another user may swap the name for a link).
  int descriptor() const;
  const std::filesystem::path& temporary() const { return temporary_; }
  const std::filesystem::path& target() const { return target_; }

  // Flushes and closes the file and renames it onto the target, once the temporary name
  // is seen to still be this file (else it is left as it is). Throws OutputError (the
  // temporary file is gone then).
  void commit();
  // As commit(), but onto the first of name_of(1), name_of(2), ... that nothing stands
  // at (no file, no link, nothing), taken atomically so that two writers never share one
  // and never replace each other: target() is then the name taken. name_of returns an
  // empty path when there is no name left.
  void commit_new(const std::function<std::filesystem::path(int)>& name_of);
  // Removes the temporary file. Never throws.
  void abandon() noexcept;
  // The file's size once committed.
  std::uintmax_t size() const { return size_; }

  // An OutputError "cannot write TARGET: <what errno says>".
  [[noreturn]] void fail(int err) const;

 private:
  std::uintmax_t close_checked();

  std::filesystem::path target_, temporary_;
  FILE* stream_ = nullptr;
  std::uintmax_t size_ = 0;
};

}  // namespace platform::screen
