// The test process's own folder (see test_folder.h).
#include "test_folder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

// Ties the folder's life to one function-local static: its constructor makes the folder, its
// destructor deletes it, and callers share the one path.
struct owned_folder {
    std::string path;
    owned_folder() {
        const char* base = getenv("TEST_TMPDIR");
        if (base == nullptr || *base == '\0') base = getenv("TMPDIR");
        if (base == nullptr || *base == '\0') base = "/tmp";
        std::string pattern = std::string(base) + "/uyvy2ppm-test-XXXXXX";
        // mkdtemp writes the chosen name over the six X's, so it needs a writable, null-terminated
        // copy.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a folder in " + std::string(base));
        path = std::string(name.data()) + "/";
    }
    ~owned_folder() {
        // With an error_code a failed removal is dropped; an exception leaving a destructor would
        // terminate the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string& test_folder() {
    // If the constructor throws, the static stays uninitialised and the next call tries again.
    static const owned_folder folder;
    return folder.path;
}
