// Built into every executable of a sanitizer build only (VGADEMO_SANITIZE).
//
// SDL keeps the session bus open for the life of the process (the screensaver and input
// methods talk over it), and libdbus never frees its connection table. The checker would
// list the suppressions it used at exit, the only text on the stderr of a run that ended
// well, which the tests read as a message.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
