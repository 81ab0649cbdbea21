// A library that tells when it is loaded: its constructor appends a line to the
// file $VBX_MARKER_FILE names. The tests that hand connection strings to the ODBC
// driver manager name it as a driver to see whether anything loads it.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void MarkLoaded()
{
    const char *file = std::getenv("VBX_MARKER_FILE");
    if (!file || !*file)
        return;
    if (FILE *out = std::fopen(file, "a")) {
        std::fputs("loaded\n", out);
        std::fclose(out);
    }
}

} // namespace
