// Build-time packer: writes a zip file from every file below a folder, with a
// zip comment. Used to lay out the template package of the application folder.
//
//   vbx_makezip <output.zip> <comment> <source folder>
//
// Entries are named by their path below the source folder (forward slashes),
// added in name order with a fixed time stamp, so the same sources always give
// the same package. The package is written to a temporary name and renamed at
// the end: a failed run never leaves a half-written package behind.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
// 2020-01-01 00:00 UTC: entries carry no build-time stamp.
constexpr time_t FixedTime = 1577836800;

int Fail(const std::string &Message)
{
    std::fprintf(stderr, "vbx_makezip: %s\n", Message.c_str());
    return 1;
}
}

int main(int argc, char **argv)
{
    if (argc != 4)
        return Fail("usage: vbx_makezip <output.zip> <comment> <source folder>");
    const fs::path output = argv[1];
    const std::string comment = argv[2];
    const fs::path source = argv[3];

    std::error_code ec;
    if (!fs::is_directory(source, ec))
        return Fail("not a folder: " + source.string());

    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec))
            names.push_back(it->path().lexically_relative(source).generic_string());
    }
    if (ec)
        return Fail("cannot read " + source.string() + ": " + ec.message());
    std::sort(names.begin(), names.end());
    if (names.empty())
        return Fail("no files below " + source.string());
    if (comment.size() > 0xFFFF)
        return Fail("the comment is too long");

    fs::create_directories(output.parent_path(), ec);
    const fs::path temporary = output.string() + ".tmp";
    fs::remove(temporary, ec);

    int error = 0;
    zip_t *archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const std::string text = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return Fail("cannot create " + temporary.string() + ": " + text);
    }
    auto abandon = [&](const std::string &Message) {
        const std::string text = Message + ": " + zip_strerror(archive);
        zip_discard(archive);
        fs::remove(temporary, ec);
        return Fail(text);
    };

    for (const std::string &name : names) {
        const fs::path file = source / name;
        zip_source_t *data = zip_source_file(archive, file.c_str(), 0, -1);  // -1: to the end of the file
        if (!data)
            return abandon("cannot read " + file.string());
        const zip_int64_t index = zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            return abandon("cannot add " + name);
        }
        if (zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), FixedTime, 0) < 0)
            return abandon("cannot set the time of " + name);
    }
    if (zip_set_archive_comment(archive, comment.c_str(), static_cast<zip_uint16_t>(comment.size())) < 0)
        return abandon("cannot set the comment");
    if (zip_close(archive) < 0)
        return abandon("cannot write " + temporary.string());

    fs::rename(temporary, output, ec);
    if (ec)
        return Fail("cannot rename " + temporary.string() + ": " + ec.message());
    return 0;
}
