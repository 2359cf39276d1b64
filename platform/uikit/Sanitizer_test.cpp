// fontconfig and Pango keep process-wide caches (parsed configuration, font sets, a worker
// thread's patterns) for the life of the process; LeakSanitizer reports them at exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpangoft2-1.0.so\nleak:libpango-1.0.so\nleak:libpangocairo-"
         "1.0.so\n";
}
