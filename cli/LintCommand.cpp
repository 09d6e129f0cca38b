// lint: every mistake in a model description, one finding per line as compilers print them,
// or as JSON.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/CliContext.h"
#include "core/lint/ModelLint.h"
#include "core/platform/Folders.h"

namespace quillon::cli {

namespace {

// version stays an empty optional when --version is absent and is passed on as such to
// LintOptions.
struct LintArgs {
    std::string file;
    std::optional<std::string> version;
    bool json = false;
};

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                // The cast keeps bytes of 0x80 and above, which are negative where char is signed,
                // from being taken as control characters.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

void PrintJson(const std::vector<LintFinding>& findings) {
    std::cout << "[";
    // A newline goes before the first object and a comma and newline before each later one, so no
    // findings print "[]" and any others end with a newline before "]".
    const char* sep = "\n";
    for (const LintFinding& f : findings) {
        std::cout << sep << "  {\"file\": " << JsonString(f.file) << ", \"line\": " << f.line
                  << ", \"severity\": \"" << SeverityName(f.severity)
                  << "\", \"text\": " << JsonString(f.text) << ", \"rule\": " << JsonString(f.rule)
                  << "}";
        sep = ",\n";
    }
    std::cout << (findings.empty() ? "]\n" : "\n]\n");
}

int RunLint(const CliContext& ctx, const LintArgs& args) {
    LintOptions options;
    options.version = args.version;
    // Without an install folder in the context, Sniffers is looked for next to the executable.
    const std::filesystem::path install =
        ctx.installDir.empty() ? ExecutableFolder() : std::filesystem::path(ctx.installDir);
    options.sniffersFolder = install / "Sniffers";
    const std::vector<LintFinding> findings = LintModelFile(args.file, options);
    if (args.json) {
        PrintJson(findings);
    } else {
        for (const LintFinding& f : findings)
            std::cout << f.file << ":" << f.line << ": " << SeverityName(f.severity) << ": "
                      << f.text << "\n";
    }
    // Warnings alone exit 0; one error or more exits 1.
    return CountErrors(findings) > 0 ? 1 : 0;
}

}  // namespace

void AddLintCommand(CLI::App& app, CliContext& ctx) {
    // Static because the callback reads it after this function returns; every registration shares
    // this one object.
    static LintArgs args;
    CLI::App* cmd = app.add_subcommand(
        "lint",
        "Check a model description: one finding per line, FILE:LINE: error|warning: TEXT, errors "
        "first; exit 0 without errors, 1 with errors");
    cmd->add_option("MODEL.xml", args.file, "Model description file")->required();
    cmd->add_option("--version", args.version, "Only the version range that holds this version");
    cmd->add_flag("--json", args.json,
                  "Print the findings as a JSON array of objects (file, line, severity, text, "
                  "rule)");
    cmd->callback([&ctx] { ctx.exitCode = RunLint(ctx, args); });
}

}  // namespace quillon::cli
