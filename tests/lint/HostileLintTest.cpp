// Descriptions made to exhaust the linter: it ends, with findings, instead of running out of
// stack or time.
#include <gtest/gtest.h>

#include "armat_frame/FrameSupport.h"
#include "core/lint/ModelLint.h"
#include "lint/LintModels.h"

namespace quillon::test {
namespace {

using frame_test::TempDir;

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

bool HasRule(const std::vector<LintFinding>& findings, const std::string& rule) {
    for (const LintFinding& f : findings)
        if (f.rule == rule) return true;
    return false;
}

TEST(HostileLint, DeepNestingEnds) {
    constexpr int kDepth = 100000;
    const std::string text = PlantMistake({
        {"<Tab stringRef=\"Job\">", "<Tab stringRef=\"Job\">" + Repeat("<ControlGroup>", kDepth) +
                                        Repeat("</ControlGroup>", kDepth)},
        {"</Constraints>", Repeat("<Condition name=\"Gone\">", kDepth) +
                               Repeat("</Condition>", kDepth) + "</Constraints>"},
        {"<Copies>", "<Copies>" + Repeat("<Condition Key=\"JTNone\">", kDepth) +
                         Repeat("</Condition>", kDepth)},
    });
    TempDir dir;
    LintOptions options;
    options.sniffersFolder = dir.Path();
    dir.Write("sig.so", "");
    const std::vector<LintFinding> findings =
        LintModelFile(dir.Write("Lint.xml", text).string(), options);
    EXPECT_TRUE(HasRule(findings, "constraint-unknown-control"));
    EXPECT_TRUE(HasRule(findings, "command-unknown-field"));
}

TEST(HostileLint, AResourceModuleWhoseFoldersListThemselvesIsUnreadable) {
    // Version 1, the tree at 20, the names at 48; two folder nodes that each list nodes 0 and
    // 1, so a walk that follows them unbounded never ends; one empty name.
    std::string rcc = "qres";
    rcc += std::string("\0\0\0\1", 4) + std::string("\0\0\0\x14", 4) + std::string(4, '\0') +
           std::string("\0\0\0\x30", 4);
    const std::string folder("\0\0\0\0\0\2\0\0\0\2\0\0\0\0", 14);
    rcc += folder + folder + std::string(6, '\0');
    TempDir dir;
    dir.Write("loop.rcc", rcc);
    dir.Write("sig.so", "");
    LintOptions options;
    options.sniffersFolder = dir.Path();
    const std::string text =
        PlantMistake({{"<UserInterface>", "<UserInterface ResourceDLL=\"loop.rcc\">"}});
    const std::vector<LintFinding> findings =
        LintModelFile(dir.Write("Lint.xml", text).string(), options);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].rule, "resource-missing");
}

}  // namespace
}  // namespace quillon::test
