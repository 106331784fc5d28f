/*
 * An object makes a directory and enters it, so the static write and read, given relative names,
 * work inside it until the destructor goes back and deletes the tree. The working directory
 * belongs to the whole process, so nested objects must end in reverse order: an inner one that
 * outlives the outer would return to a deleted directory and abort.
 */
#pragma once
// A fresh temporary directory that is also the working directory while the object lives.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace qktest {

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/qktest-XXXXXX";
        const char* p = ::mkdtemp(tmpl);
        if (!p) std::abort();
        path_ = p;
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) std::abort();
        old_ = cwd;
        if (::chdir(path_.c_str()) != 0) std::abort();
    }
    ~TempDir() {
        if (::chdir(old_.c_str()) != 0) std::abort();
        std::error_code ec;
        // With an error code, a failed removal does not throw out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

    static void write(const std::string& name, std::string_view content) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
    std::string old_;
};

}  // namespace qktest
