// fontconfig 2.14 loses a few bytes while it parses its XML configuration;
// the leak checker is told to ignore that library only.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
