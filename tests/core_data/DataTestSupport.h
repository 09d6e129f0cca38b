// Shared helpers of the data tests: a scratch folder, whole-file reads and writes, a sink that
// records messages, and the built component registered for activation by class id.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BuiltComponent.h"
#include "armat/Armature.h"
#include "armat/RegistryFile.h"
#include "core/platform/MessageSink.h"

namespace quillon::test {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "quillon-data-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline void WriteBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

inline std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v)
        s.push_back(static_cast<char>(b));
    return s;
}

struct RecordingSink {
    std::vector<std::pair<MessageIcon, std::string>> messages;
    MessageSink sink() {
        return [this](MessageIcon icon, const std::string& text) {
            messages.emplace_back(icon, text);
        };
    }
};

inline const fs::path kShippedModels = fs::path(QUILLON_SOURCE_DIR) / "models";

}  // namespace quillon::test
