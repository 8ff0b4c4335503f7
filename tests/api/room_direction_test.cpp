// The sub-rooms of the interface room depend on each other in one direction
// only: a header included from a room above may never include back. The test
// reads the sources, so a wrong include fails here before it forms a circle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Which sub-rooms each sub-room may include (its own is always allowed).
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"exports",
     {"open", "stream", "delivery", "options", "settings_ops", "device_ops", "camera", "models",
      "library"}},
    {"options", {"camera", "models"}},
    {"settings_ops", {"camera", "models"}},
    {"device_ops", {"settings_ops", "camera", "models"}},
    {"open", {"camera", "models"}},
    {"stream", {"camera", "models"}},
    {"delivery", {"camera", "models"}},
    {"camera", {"models"}},
    {"library", {"models"}},
    {"models", {}},
};

std::string SubRoomOf(const fs::path& relative) {
    return relative.has_parent_path() ? relative.begin()->string() : std::string();
}

TEST(RoomDirection, InterfaceSubRoomsIncludeOnlyDownwards) {
    const fs::path root = VANDRELCAM_API_SOURCE_DIR;
    const std::regex include(R"re(^\s*#\s*include\s+"api/([^"]+)")re");
    int filesRead = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), root);
        const std::string from = SubRoomOf(relative);
        ASSERT_FALSE(from.empty()) << relative << " sits at the room's root";
        ASSERT_TRUE(kMayInclude.count(from)) << "unknown sub-room " << from;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, m, include)) continue;
            const std::string to = SubRoomOf(fs::path(m[1].str()));
            if (to == from) continue;
            EXPECT_TRUE(kMayInclude.at(from).count(to))
                << relative << " includes " << m[1] << ": " << from << " may not include " << to;
        }
        ++filesRead;
    }
    EXPECT_GT(filesRead, 50);
}

}  // namespace
