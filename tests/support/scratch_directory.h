#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace testing_support {

// A directory of the test's own under /tmp, removed with all it holds when
// the test is done with it.
class scratch_directory {
public:
    explicit scratch_directory(const std::string& purpose)
    {
        std::string name = "/tmp/payroll-" + purpose + "-XXXXXX";
        if (::mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("no scratch directory in /tmp: " + std::string(std::strerror(errno)));
        path_ = name;
    }
    ~scratch_directory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;

    const std::string& path() const { return path_; }
    // A file in it.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace testing_support
