// Host libraries that keep caches until the process ends (the font library
// under the window toolkit, the message-bus client that SDL opens): the leak
// checker is not to count them against our code.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
