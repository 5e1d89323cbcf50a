// Read by the leak checker of a sanitized build. Qt's font fallback keeps a fontconfig pattern it
// never frees when a caption needs a fallback font; the leak is Qt's, not the program's. The
// checker's quick stack walk ends inside fontconfig, so the library is what it can be told.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
