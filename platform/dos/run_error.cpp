// The run-time error report, and the DOS codes of host errors.
#include <cerrno>
#include <cstdio>
#include <ostream>

#include "platform/core/core.h"
#include "platform/dos/dos.h"

namespace platform::dos {
namespace {

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '~';
}

// Index of the '(' that opens the parameter list of the function named in `sig`, or npos.
// Brackets of template arguments are skipped, and so is the "()" of "operator()".
std::size_t parameter_list_start(std::string_view sig) {
  int angle = 0;
  for (std::size_t i = 0; i < sig.size(); ++i) {
    const char c = sig[i];
    if (c == '<') {
      if (sig.substr(0, i).ends_with("operator") || sig.substr(0, i).ends_with("operator<"))
        continue;
      ++angle;
    } else if (c == '>') {
      if (sig.substr(0, i).ends_with("operator") || sig.substr(0, i).ends_with("operator-") ||
          sig.substr(0, i).ends_with("operator>"))
        continue;
      if (angle > 0) --angle;
    } else if (c == '(' && angle == 0) {
      if (sig.substr(0, i).ends_with("operator") && i + 1 < sig.size() && sig[i + 1] == ')') {
        ++i;
        continue;
      }
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string place_of(const std::source_location& where) {
  std::string_view sig = where.function_name();
  const std::size_t open = parameter_list_start(sig);
  if (open == std::string_view::npos) return std::string(sig);
  std::string_view head = sig.substr(0, open);

  // Drop template arguments written after the name ("Fill<int>").
  if (head.ends_with('>') && head.find("operator") == std::string_view::npos) {
    int depth = 0;
    std::size_t i = head.size();
    while (i > 0) {
      --i;
      if (head[i] == '>') ++depth;
      if (head[i] == '<' && --depth == 0) break;
    }
    head = head.substr(0, i);
  }

  const std::size_t op = head.rfind("operator");
  if (op != std::string_view::npos && (op == 0 || !is_name_char(head[op - 1])) &&
      (op + 8 == head.size() || !is_name_char(head[op + 8]))) {
    // An operator is reported by the class it belongs to ("CheckedArray").
    std::string_view owner = head.substr(0, op);
    if (owner.ends_with("::")) {
      owner.remove_suffix(2);
      if (owner.ends_with('>')) {
        int depth = 0;
        std::size_t i = owner.size();
        while (i > 0) {
          --i;
          if (owner[i] == '>') ++depth;
          if (owner[i] == '<' && --depth == 0) break;
        }
        owner = owner.substr(0, i);
      }
      std::size_t b = owner.size();
      while (b > 0 && is_name_char(owner[b - 1])) --b;
      if (b < owner.size()) return std::string(owner.substr(b));
    }
    return std::string(head.substr(op));
  }

  std::size_t b = head.size();
  while (b > 0 && is_name_char(head[b - 1])) --b;
  if (b == head.size()) return std::string(sig);
  return std::string(head.substr(b));
}

std::string runtime_error_report(uint8_t code, std::string_view place) {
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(code));
  std::string report = "Runtime error ";
  report += digits;
  report += " at ";
  report += place;
  report += ".\n";
  return report;
}

void RunError(uint8_t code, std::source_location where) { RunError(code, place_of(where)); }

void RunError(uint8_t code, std::string_view place) {
  const core::Streams s = core::streams();
  // What the program wrote before the failure stays in front of the report.
  if (s.out) s.out->flush();
  if (s.err) {
    *s.err << runtime_error_report(code, place);
    s.err->flush();
  }
  core::end_program(code);
}

uint8_t dos_error_from_errno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:
      // EACCES, EPERM, EISDIR and whatever else the host refuses: access denied.
      return kAccessDenied;
  }
}

}  // namespace platform::dos
