#pragma once
// A fresh folder under the system's temp folder, removed with everything in
// it when the test is done.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace djv::test {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "djv") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // rm copes with trees deeper than the path length limit, and with
        // folders a test made unreadable.
        if (!path_.empty()) std::system(("chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'").c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace djv::test
