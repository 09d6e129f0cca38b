/*
 * Reads a model description file whole, parses it, and checks the root element, the model name and
 * the Version ranges before running the per-version checks on one selected range or on every
 * range. An unreadable file, a parse failure or a wrong root element ends the run with that single
 * finding. Each version gets its own VersionContext, which the per-version checks share in a fixed
 * order. Every finding goes into one LintLog, which returns them sorted.
 */
#include "core/lint/ModelLint.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "armat/XmlDocument.h"
#include "core/lint/LintContext.h"
#include "core/tickets/ModelVersion.h"

namespace quillon {

namespace {

using lint::IsElement;

// Accepts only digits and single dots, with no dot at either end. "3.0" and "10.2.1" pass; "",
// ".3", "3.", "3..0" and "3.a" fail. Reading v[i + 1] after a dot stays in bounds because the last
// character is never a dot.
bool IsDottedVersion(std::string_view v) {
    if (v.empty() || v.front() == '.' || v.back() == '.') return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '.' ? v[i + 1] == '.' : (v[i] < '0' || v[i] > '9')) return false;
    }
    return true;
}

// Strips only spaces and tabs, so a released version written as "3.0, 3.2" yields "3.2" for its
// second entry.
std::string Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return std::string(s);
}

// A range that is not wellFormed is still kept, so it is linted in all-versions mode, but it takes
// no part in overlap checks.
struct Range {
    pugi::xml_node node;
    std::string min, max;
    bool wellFormed = false;
};

// A missing Model element gives an empty name, and the warning then goes on the root element.
// Otherwise the name must equal the file's stem: "/models/Foo.xml" has the stem "Foo".
void LintModelName(pugi::xml_node root, const std::string& path, LintLog& log) {
    const pugi::xml_node model = root.child("Miscellaneous").child("Model");
    const std::string name = model.text().get();
    if (name.empty()) {
        log.Warning(model ? model : root, "model-name-missing",
                    "no Miscellaneous/Model name: the model is not listed");
        return;
    }
    const std::string stem = std::filesystem::path(path).stem().string();
    if (stem != name)
        log.Warning(model, "model-name-file",
                    "the model is named \"" + name + "\" but the file is \"" + stem +
                        ".xml\": the program opens it only as \"" + name + ".xml\"");
}

// Malformed ranges, ranges that overlap an earlier one, released versions outside the range.
std::vector<Range> LintVersionRanges(pugi::xml_node root, LintLog& log) {
    std::vector<Range> ranges;
    for (pugi::xml_node v : root.children()) {
        if (!IsElement(v, "Version")) continue;
        Range r{v, v.attribute("MinVersion").value(), v.attribute("MaxVersion").value()};
        r.wellFormed = true;
        // Both attributes are checked, so a Version with two bad bounds gets two errors.
        for (const auto& [attr, text] : {std::pair{"MinVersion", r.min}, {"MaxVersion", r.max}}) {
            if (IsDottedVersion(text)) continue;
            r.wellFormed = false;
            log.Error(v, "version-malformed",
                      std::string(attr) + " \"" + text + "\" is not a dotted version such as 3.0");
        }
        // Asking whether min lies in its own range fails only when min is above max, which is how
        // an inverted range is found.
        if (r.wellFormed && !IsVersionInRange(r.min, r.min, r.max)) {
            r.wellFormed = false;
            log.Error(v, "version-malformed",
                      "MinVersion " + r.min + " lies above MaxVersion " + r.max);
        }
        if (r.wellFormed) {
            for (const Range& earlier : ranges) {
                if (!earlier.wellFormed) continue;
                // Two ranges overlap exactly when either one's min lies in the other. Only the
                // first overlapping earlier range is reported.
                if (IsVersionInRange(r.min, earlier.min, earlier.max) ||
                    IsVersionInRange(earlier.min, r.min, r.max)) {
                    log.Error(v, "version-overlap",
                              "the range " + r.min + " - " + r.max + " overlaps " + earlier.min +
                                  " - " + earlier.max +
                                  ", which is used for the versions both hold");
                    break;
                }
            }
            const std::string released = v.attribute("ReleasedVersions").value();
            std::size_t start = 0;
            // Splits on commas. For "3.0, 3.2" the pieces are "3.0" and "3.2"; after the last
            // piece start becomes size + 1 and the loop ends. A trailing comma leaves an empty
            // piece, which fails IsDottedVersion and is reported as "". An empty attribute skips
            // the loop.
            while (start <= released.size() && !released.empty()) {
                std::size_t comma = released.find(',', start);
                if (comma == std::string::npos) comma = released.size();
                const std::string one =
                    Trimmed(std::string_view(released).substr(start, comma - start));
                if (!IsDottedVersion(one) || !IsVersionInRange(one, r.min, r.max))
                    log.Error(v, "version-released-outside",
                              "released version \"" + one + "\" is not in the range " + r.min +
                                  " - " + r.max);
                start = comma + 1;
            }
        }
        ranges.push_back(std::move(r));
    }
    if (ranges.empty())
        log.Error(root, "version-none", "no Version element: the model has no version");
    return ranges;
}

void LintVersion(pugi::xml_node version, const std::string& path, const LintOptions& options,
                 LintLog& log) {
    // The context holds the log, the model file's folder (where the resource module is looked up)
    // and the sniffers folder. LintUnusedFields runs last because LintForm and LintIppAttributes
    // fill ctx.used before it reads it.
    lint::VersionContext ctx{
        log, std::filesystem::path(path).parent_path(), options.sniffersFolder, {}, {}, {}};
    lint::LintData(version, ctx);
    lint::LintCommands(version, ctx);
    lint::LintForm(version, ctx);
    lint::LintSniffers(version, ctx);
    lint::LintIppAttributes(version, ctx);
    lint::LintUnusedFields(ctx);
}

}  // namespace

int CountErrors(const std::vector<LintFinding>& findings) {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(), [](const auto& f) {
        return f.severity == LintSeverity::Error;
    }));
}

std::vector<LintFinding> LintModelFile(const std::string& path, const LintOptions& options) {
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path, ec)) {
        LintLog log(path, {});
        log.AtLine(1, LintSeverity::Error, "file-unreadable",
                   "cannot read the file: " + std::string(std::filesystem::exists(path, ec)
                                                              ? "not a readable file"
                                                              : "no such file"));
        return std::move(log).Sorted();
    }
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    // A failed tellg gives -1, so the text stays empty. Resizing to gcount keeps only the bytes
    // actually read if the file shrank in between.
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), size);
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    LintLog log(path, text);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), armat::kXmlParseOptions);
    if (!parsed) {
        // pugixml gives the offset of the parse error; LineOf turns it into the line reported.
        log.AtLine(log.LineOf(parsed.offset), LintSeverity::Error, "xml-parse",
                   std::string("the file does not parse: ") + parsed.description());
        return std::move(log).Sorted();
    }
    const pugi::xml_node root = doc.document_element();
    if (!IsElement(root, "JTDescription")) {
        log.Error(root, "root-element", "the root element is not JTDescription");
        return std::move(log).Sorted();
    }
    LintModelName(root, path, log);
    const std::vector<Range> ranges = LintVersionRanges(root, log);
    // With a version given, only the range holding it is linted; with none, every range is,
    // including malformed ones.
    if (options.version) {
        const pugi::xml_node selected = SelectVersionElement(root, *options.version);
        if (!selected)
            log.AtLine(1, LintSeverity::Error, "version-not-found",
                       "no version range holds version " + *options.version);
        else
            LintVersion(selected, path, options, log);
    } else {
        for (const Range& r : ranges)
            LintVersion(r.node, path, options, log);
    }
    return std::move(log).Sorted();
}

}  // namespace quillon
