// Quillon --preview --dump of item controls and grids against a form written out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "ItemsFixture.h"
#include "gui/editor/PageFont.h"

namespace quillon::test {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ItemsDump, ItemsAndGridRowsMatchTheFormWrittenByHand) {
    // The expected pixels were computed by hand from these base units.
    const editor::DialogBaseUnits& base = editor::PageBaseUnits();
    ASSERT_EQ(base.x, 7);
    ASSERT_EQ(base.y, 13);
    const std::string command = std::string("'") + QUILLON_BIN_DIR + "/Quillon' --preview '" +
                                ItemsData("Dump Items.xml").string() + "' --dump";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(out, ReadFile(ItemsData("Dump Items.dump")));
}

}  // namespace
}  // namespace quillon::test
