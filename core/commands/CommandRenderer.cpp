/*
 * Expands a command's format template into printer text against the component's record.
 * RenderCommand resets the per-call state, sorts the rows the format asks for, and hands the
 * template to ExpandTemplate, which treats every piece of text as an offset into tpl_. Literal
 * runs go through AppendLiteral and field tokens through EmitField, or EmitGroup for the grouping
 * field. Loop tokens go through ExpandLoop, which renders the body once per marked row and
 * continues at the offset ScanRest gives. Append and Step bound output and work, Fail keeps the
 * first failure, and every loop stops once Ok() turns false.
 */
#include "core/commands/CommandRenderer.h"

#include <algorithm>

#include "armat/Text.h"
#include "core/commands/RowSort.h"
#include "core/commands/ValueText.h"

namespace quillon {

using namespace armat;

namespace {

// When the whole text before the backslash of an escaped percent sign is this keyword, it is
// written as the ESC byte, so QRTZ_ESCAPE_STRING\% gives ESC followed by %.
constexpr std::string_view kEscapeKeyword = "QRTZ_ESCAPE_STRING";
// In a literal run on a loop's last marked row, everything from the first marker on is dropped; on
// other rows only the markers are removed. So x$$$, y gives "x, y" on other rows and "x" on the
// last; outside loops last is false.
constexpr std::string_view kLastRowMarker = "$$$";

// Row counts from the component, bounded to what 16-bit indexes reach.
std::int32_t RowLimit(std::int32_t n) {
    // Counts below zero, including the 0 that Count gives on failure, become 0, and larger ones
    // stop at 65536, so the highest row, 65535, still fits the uint16_t row index.
    return std::clamp<std::int32_t>(n, 0, 0x10000);
}

}  // namespace

std::string RenderStatusText(RenderStatus status) {
    switch (status) {
        case RenderStatus::Ok:
            return {};
        case RenderStatus::ComponentFailed:
            return "The ticket record could not be read while the printer commands were made.";
        case RenderStatus::TooDeep:
            return "A command template nests its loops too deeply.";
        case RenderStatus::TooLarge:
            return "A command template produces more text than a print job can carry.";
    }
    return {};
}

std::string CommandRenderer::RenderCommand(const CJTFormat& format, bool isFirst) {
    format_ = &format;
    tpl_ = format.templateText;
    status_ = RenderStatus::Ok;
    hr_ = S_OK;
    steps_ = 0;
    // restMemo_ holds offsets into the previous template and groupRows_ was built from that
    // template's fields and row order, so both are dropped.
    restMemo_.clear();
    groupRows_.reset();
    // If nothing is added after this CR LF, it is removed again below, so a command that renders
    // to nothing adds nothing.
    renderBuffer_ = isFirst ? "" : "\r\n";

    // Only the exact words ascending and descending sort. The part of sortBy before its first dot
    // picks the rows, so Pages.number sorts the rows of Pages.
    const bool ascending = format.sortType == "ascending";
    if (ascending || format.sortType == "descending") {
        const std::size_t dot = format.sortBy.find('.');
        // A sort field without a structure part names no rows to order.
        if (dot != std::string::npos)
            SortRows(format.sortBy.substr(0, dot), format.sortBy, ascending);
    }
    // A failed sort leaves the status not Ok, and nothing is expanded.
    if (Ok()) ExpandTemplate(0, 0, false, 0);

    if (renderBuffer_ == "\r\n") renderBuffer_.clear();
    // format_ and tpl_ point into the caller's format, so they are valid only during this call.
    format_ = nullptr;
    tpl_ = {};
    return std::move(renderBuffer_);
}

void CommandRenderer::SortRows(const std::string& structure, const std::string& field,
                               bool ascending) {
    const HRESULT hr = quillon::SortRows(component_, structure, field, ascending);
    if (FAILED(hr)) Fail(RenderStatus::ComponentFailed, hr);
}

// Every text T that the expansion works on is a suffix of the template, so it is passed as
// the offset where it starts, and the text returned after an end-of-loop token is an offset
// too (the template's length when nothing follows).
std::size_t CommandRenderer::ExpandTemplate(std::size_t pos, std::uint16_t row, bool last,
                                            int depth) {
    // Each pass consumes one literal run and the token after it and counts one Step, which bounds
    // templates that only repeat text.
    const std::size_t end = tpl_.size();
    while (Ok() && Step()) {
        const std::string_view t = tpl_.substr(pos);
        const std::size_t p = t.find('%');
        if (p == std::string_view::npos) {
            Append(t);
            return end;
        }
        const std::string_view run = t.substr(0, p);
        if (run.empty() || run.back() == '\\') {
            // A percent sign with nothing before it, or after a backslash, is literal; the
            // first backslash of the run is dropped.
            const std::size_t bs = run.find('\\');
            if (bs != std::string_view::npos) {
                const std::string_view head = run.substr(0, bs);
                Append(head == kEscapeKeyword ? std::string_view("\x1b") : head);
                Append(run.substr(bs + 1));
            }
            Append("%");
            pos += p + 1;
            continue;
        }
        AppendLiteral(run, last);
        const std::size_t r = pos + p + 1;
        const std::string_view rest = tpl_.substr(r);
        const std::size_t q = rest.find('%');
        // Without a closing percent sign the token is empty, and the expansion resumes right after
        // the lone percent sign.
        const std::string_view token =
            q == std::string_view::npos ? std::string_view() : rest.substr(0, q);
        if (token.starts_with("loop")) {
            // What follows the loop is rendered at row 0, not as the last row.
            pos = ExpandLoop(r, depth);
            row = 0;
            last = false;
            continue;
        }
        // The offset after the token ends this body's pass. ExpandLoop ignores it and continues at
        // ScanRest's offset; at depth 0 the call ends and RenderCommand renders nothing after it.
        if (token.starts_with("endloop")) return r + q + 1;
        EmitField(token, row);
        pos = q == std::string_view::npos ? r : r + q + 1;
    }
    return end;
}

// The token's text after its first space names the structure, so %loop Pages% loops over Pages and
// reads Pages.linemark; a token without a space is used whole.
std::size_t CommandRenderer::ExpandLoop(std::size_t loopPos, int depth) {
    const std::string_view r = tpl_.substr(loopPos);
    const std::size_t d = r.find('%');  // the token ends there: it began with "loop"
    if (d == std::string_view::npos) return tpl_.size();
    const std::string_view directive = r.substr(0, d);
    const std::size_t body = loopPos + d + 1;
    const std::size_t space = directive.find(' ');
    const std::string structure(space == std::string_view::npos ? directive
                                                                : directive.substr(space + 1));
    // Found before any row is read, so the caller continues after the loop even when no row is
    // marked.
    const std::size_t rest = ScanRest(body);

    const std::int32_t n = RowLimit(Count(structure));
    const std::string mark = structure + ".linemark";
    std::int32_t lastRow = -1;
    // Scanning from the end finds the last marked row, whose pass gets last = true for the $$$
    // marker; with no row marked the body is not rendered at all.
    for (std::int32_t j = n - 1; j >= 0 && Ok(); --j) {
        if (Marked(mark, static_cast<std::uint16_t>(j))) {
            lastRow = j;
            break;
        }
    }
    // The depth limit applies only to loops that would render; a loop nested deeper than 64 levels
    // with no marked row passes.
    if (lastRow >= 0 && depth >= kMaxLoopDepth) {
        Fail(RenderStatus::TooDeep, E_FAIL);
        return tpl_.size();
    }
    for (std::int32_t j = 0; j <= lastRow && Ok(); ++j) {
        const auto row = static_cast<std::uint16_t>(j);
        // Marks are read again: grouping in an earlier row may have cleared this one.
        if (Marked(mark, row)) ExpandTemplate(body, row, j == lastRow, depth + 1);
    }
    return rest;
}

// Where the expansion of the text at pos stops: just after its end-of-loop token, with the
// loops inside it accounted for. It depends on the text alone, so a loop without marked rows
// still knows what follows it. Each loop inside adds one end-of-loop token to pass.
std::size_t CommandRenderer::ScanRest(std::size_t start) {
    // Memoised per start offset, since a loop inside another is reached once per row of the outer
    // one and always ends at the same place.
    if (const auto it = restMemo_.find(start); it != restMemo_.end()) return it->second;
    const std::size_t end = tpl_.size();
    std::size_t pos = start, result = end;
    // pending counts loops opened inside the text. Example: from b%loop X%c%endloop%d%endloop%e,
    // the first end-of-loop brings pending back to 0, and the second gives the offset of e.
    std::size_t pending = 0;
    while (pos < end) {
        const std::string_view t = tpl_.substr(pos);
        const std::size_t p = t.find('%');
        if (p == std::string_view::npos) break;
        // Skipped exactly as ExpandTemplate treats a literal percent sign, so both agree on where
        // tokens are.
        if (p == 0 || t[p - 1] == '\\') {
            pos += p + 1;
            continue;
        }
        const std::size_t r = pos + p + 1;
        const std::size_t q = tpl_.substr(r).find('%');
        // A lone percent sign without a partner is passed over, as in ExpandTemplate.
        if (q == std::string_view::npos) {
            pos = r;
            continue;
        }
        const std::string_view token = tpl_.substr(r, q);
        pos = r + q + 1;
        if (token.starts_with("loop")) {
            ++pending;
        } else if (token.starts_with("endloop")) {
            if (pending == 0) {
                result = pos;
                break;
            }
            --pending;
        }
    }
    // With no matching end-of-loop token the result stays the template's length, so nothing
    // follows the loop.
    restMemo_.emplace(start, result);
    return result;
}

void CommandRenderer::EmitField(std::string_view name, std::uint16_t row) {
    const Variant v = Read(name, row);
    const std::int32_t n = Count(name);
    // Both reads come before this check, so a failure in either leaves the field unwritten; the
    // count is used only for grouping.
    if (!Ok()) return;
    if (!name.empty() && name == format_->groupBy) {
        EmitGroup(name, row, n);
        return;
    }
    std::string t;
    // Item sets are keyed by the field name after its first dot, so Media.type looks up type. A
    // matching item's text replaces the value's text; no match, or an empty command text, falls
    // back to ValueText.
    if (!format_->itemSets.empty()) {
        const std::size_t dot = name.find('.');
        t = LookupItemCommand(dot == std::string_view::npos ? name : name.substr(dot + 1), v);
    }
    Append(t.empty() ? ValueText(v) : t);
}

// Lists the grouped field's values of every row from this one on that the component calls equal to
// it, joined by groupSeparator. It clears the line mark of each such row after this one. Example:
// equal rows 0, 2 and 3 with values 1, 3, 4 and separator , give 1,3,4 at row 0, and rows 2 and 3
// are then skipped by the loop.
void CommandRenderer::EmitGroup(std::string_view name, std::uint16_t row, std::int32_t count) {
    const std::size_t dot = name.find('.');
    const std::string mark =
        std::string(dot == std::string_view::npos ? std::string_view() : name.substr(0, dot + 1)) +
        "linemark";
    const Bstr key(name);
    const std::string_view key0 = dot == std::string_view::npos ? name : name.substr(dot + 1);
    // kept is the length before the latest separator, so the final resize drops the trailing one;
    // when no row was appended it stays the starting length.
    std::size_t kept = renderBuffer_.size();
    const std::int32_t n = RowLimit(count);
    // Built once per rendering, after sorting, so its signatures follow the rows in the order the
    // loop sees them.
    if (!groupRows_) groupRows_.emplace(component_, name, n, TemplateFieldNames(tpl_));
    for (std::int32_t i = row; i < n && Ok() && Step(); ++i) {
        // Rows with different signatures are skipped without asking the component; equal
        // signatures still need CompareRows.
        if (groupRows_->Differ(row, i)) continue;
        VARIANT_BOOL equal = VARIANT_FALSE;
        HRESULT hr = component_->CompareRows(key, row, i, key, &equal);
        if (FAILED(hr)) {
            Fail(RenderStatus::ComponentFailed, hr);
            break;
        }
        if (equal == VARIANT_FALSE) continue;
        const auto ri = static_cast<std::uint16_t>(i);
        if (i != row && FAILED(hr = component_->put_FieldValue(Bstr(mark), ri, Variant::UI1(0)))) {
            Fail(RenderStatus::ComponentFailed, hr);
            break;
        }
        const Variant v = Read(name, ri);
        std::string t = format_->itemSets.empty() ? std::string() : LookupItemCommand(key0, v);
        Append(t.empty() ? ValueText(v) : t);
        kept = renderBuffer_.size();
        Append(format_->groupSeparator);
    }
    renderBuffer_.resize(std::min(kept, renderBuffer_.size()));
}

// The first set with this key that holds an item equal to the value's integer wins; the result is
// empty when none does.
std::string CommandRenderer::LookupItemCommand(std::string_view key, const Variant& value) const {
    const std::int32_t n = ValueInteger(value);
    for (const CJTItemSet& set : format_->itemSets) {
        if (set.key != key) continue;
        for (const CJTItem& item : set.items)
            if (item.value == n) return item.commandText;
    }
    return {};
}

void CommandRenderer::Append(std::string_view text) {
    // A text that would pass 64 MiB is not appended at all, and the rendering fails as TooLarge.
    if (renderBuffer_.size() + text.size() > kMaxOutputBytes) {
        Fail(RenderStatus::TooLarge, E_OUTOFMEMORY);
        return;
    }
    renderBuffer_.append(text);
}

void CommandRenderer::AppendLiteral(std::string_view run, bool last) {
    std::size_t m = run.find(kLastRowMarker);
    if (m != std::string_view::npos && last) {
        Append(run.substr(0, m));
        return;
    }
    while (m != std::string_view::npos) {
        Append(run.substr(0, m));
        run.remove_prefix(m + kLastRowMarker.size());
        m = run.find(kLastRowMarker);
    }
    Append(run);
}

bool CommandRenderer::Step() {
    // steps_ is reset by each RenderCommand, so the 4,000,000 passes are counted per command.
    if (++steps_ <= kMaxSteps) return true;
    Fail(RenderStatus::TooLarge, E_OUTOFMEMORY);
    return false;
}

void CommandRenderer::Fail(RenderStatus status, HRESULT hr) {
    // Only the first failure is kept, so Status and Result report its cause.
    if (!Ok()) return;
    status_ = status;
    hr_ = hr;
}

Variant CommandRenderer::Read(std::string_view name, std::uint16_t row) {
    Variant v;
    const HRESULT hr = component_->get_FieldValue(Bstr(name), row, &v);
    if (FAILED(hr)) {
        Fail(RenderStatus::ComponentFailed, hr);
        // On failure an empty value is returned; callers check Ok before using it.
        return {};
    }
    return v;
}

std::int32_t CommandRenderer::Count(std::string_view name) {
    std::int32_t n = 0;
    const HRESULT hr = component_->GetFieldCount(Bstr(name), &n);
    if (FAILED(hr)) {
        Fail(RenderStatus::ComponentFailed, hr);
        return 0;
    }
    return n;
}

bool CommandRenderer::Marked(const std::string& linemark, std::uint16_t row) {
    // A row is marked only when its line mark reads as the text 1.
    return ValueText(Read(linemark, row)) == "1";
}

}  // namespace quillon
