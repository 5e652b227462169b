#pragma once

#include <string>

namespace testing_support {

// Reads a whole file; empty when it does not exist (yet).
std::string file_text(const std::string& path);
// Waits until the file holds `text`; false when it does not within the time.
bool wait_for_file_text(const std::string& path, const std::string& text, int timeout_ms = 10000);

}  // namespace testing_support
