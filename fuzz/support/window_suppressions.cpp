// Leak reports that the window targets take no notice of: fontconfig keeps a
// few blocks of its configuration, loaded with the first window's fonts, until
// the process ends. Read by LeakSanitizer in the sanitizer build; nothing else
// calls it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
