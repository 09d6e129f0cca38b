// The sniffer list: libraries that must be installed, and the whitespace that the list reads
// as entries of their own.
#include <system_error>

#include "core/lint/LintContext.h"
#include "core/tickets/SnifferList.h"

namespace quillon::lint {

namespace {

void WarnStray(pugi::xml_node n, VersionContext& ctx) {
    ctx.log.Warning(n, "sniffer-whitespace",
                    "spaces, line breaks or comments in a sniffer list count as entries or "
                    "signatures of their own; write the sniffer elements without them");
}

// Any child that is not an element, such as text or a comment, counts as stray.
bool IsStray(pugi::xml_node n) {
    return n.type() != pugi::node_element;
}

}  // namespace

// Without a SnifferList element the node is empty and the loop checks nothing.
void LintSniffers(pugi::xml_node version, VersionContext& ctx) {
    const pugi::xml_node list = version.child("SnifferList");
    for (pugi::xml_node s : list.children()) {
        if (IsStray(s)) {
            WarnStray(s, ctx);
            continue;
        }
        const std::string library = s.attribute("DLLName").value();
        std::error_code ec;
        // A library name that is empty or contains '/' is reported without a file lookup. Any
        // other name must be a regular file in sniffersFolder, and a failed status query counts as
        // missing.
        if (library.empty() || library.find('/') != std::string::npos ||
            !std::filesystem::is_regular_file(ctx.sniffersFolder / library, ec))
            ctx.log.Error(
                s, "sniffer-missing",
                "sniffer library \"" + library + "\" is not in " + ctx.sniffersFolder.string());
        // The first child node, whatever its type, is exempt from the hexData check; a stray node
        // warns and also uses up that first position.
        bool first = true;
        for (pugi::xml_node c : s.children()) {
            if (IsStray(c)) {
                WarnStray(c, ctx);
            } else if (!first && !DecodeHexData(c.attribute("hexData").value())) {
                ctx.log.Warning(c, "sniffer-signature",
                                "hexData \"" + std::string(c.attribute("hexData").value()) +
                                    "\" is not hexadecimal; the signature is left out");
            }
            first = false;
        }
    }
}

}  // namespace quillon::lint
