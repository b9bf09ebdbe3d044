/*
 * Gives a test its own uniquely named directory and makes it current, so plain relative file names
 * land there. The destructor returns to the earlier directory before it deletes the tree, and
 * copying is barred because two owners would both restore and delete. The two helpers read and
 * write whole files as raw bytes.
 */
#pragma once
// A fresh empty directory made current for one test, removed afterwards.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace czlib::testing {

class TempDir {
public:
    // Made in `base`: the system's temporary directory, or a disk a benchmark is to measure.
    explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path())
        : previous_(std::filesystem::current_path()) {
        // mkdtemp overwrites the six X's in place, so it needs a writable string, which afterwards
        // holds the real name.
        std::string pattern = (base / "czlib-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        std::filesystem::current_path(previous_);
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

inline std::vector<std::uint8_t> file_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void put_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace czlib::testing
