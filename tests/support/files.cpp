/*
 * Reads whole files and polls them for a text, starting afresh at each try, so a file that does
 * not exist yet simply counts as empty.
 */
#include "support/files.h"

#include <fstream>
#include <sstream>

#include "support/polling.h"

namespace testing_support {

std::string file_text(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool wait_for_file_text(const std::string& path, const std::string& text, int timeout_ms)
{
    return poll_until([&] { return file_text(path).find(text) != std::string::npos; }, timeout_ms, 20);
}

}  // namespace testing_support
