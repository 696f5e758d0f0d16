// Built into every executable of a sanitizer build only (VGADEMO_SANITIZE).
//
// SDL keeps the session bus open for the life of the process (the screensaver and input
// methods talk over it), and libdbus never frees its connection table.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif
