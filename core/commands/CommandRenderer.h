// Turns a command's format into printer text: literal text, field references, loops over the
// marked rows of a structure, the last-row marker "$$$", the escaped percent sign and the ESC
// keyword, with sorting, item sets and grouping. The record is read and changed only through
// the component; restoring it afterwards is the caller's duty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "armat/Armature.h"
#include "core/commands/GroupRows.h"
#include "core/commands/JTFormat.h"

namespace quillon {

enum class RenderStatus {
    Ok,
    ComponentFailed,  // a call of the component failed; see Result()
    TooDeep,          // loops nested beyond kMaxLoopDepth
    TooLarge,         // the text or the work grew beyond the limits
};

// A sentence for the person; empty for Ok.
std::string RenderStatusText(RenderStatus status);

class CommandRenderer {
public:
    // Guards against templates that nest or repeat without bound.
    static constexpr int kMaxLoopDepth = 64;
    static constexpr std::size_t kMaxOutputBytes = std::size_t{64} << 20;
    static constexpr std::uint64_t kMaxSteps = 4'000'000;

    explicit CommandRenderer(armat::IArmature* component) : component_(component) {}

    // The command's text; starts with CR LF unless isFirst, and is empty when the template
    // gives nothing but that line break. After a failure the text is incomplete: check Status().
    std::string RenderCommand(const CJTFormat& format, bool isFirst);

    RenderStatus Status() const { return status_; }
    armat::HRESULT Result() const { return hr_; }
    // A sentence for the person, empty when the last rendering succeeded.
    std::string ErrorText() const { return RenderStatusText(status_); }

private:
    std::size_t ExpandTemplate(std::size_t pos, std::uint16_t row, bool last, int depth);
    std::size_t ExpandLoop(std::size_t loopPos, int depth);
    std::size_t ScanRest(std::size_t pos);
    void EmitField(std::string_view name, std::uint16_t row);
    void EmitGroup(std::string_view name, std::uint16_t row, std::int32_t count);
    std::string LookupItemCommand(std::string_view key, const armat::Variant& value) const;
    void SortRows(const std::string& structure, const std::string& field, bool ascending);

    void Append(std::string_view text);
    void AppendLiteral(std::string_view run, bool last);
    bool Step();
    void Fail(RenderStatus status, armat::HRESULT hr);
    bool Ok() const { return status_ == RenderStatus::Ok; }

    armat::Variant Read(std::string_view name, std::uint16_t row);
    std::int32_t Count(std::string_view name);
    bool Marked(const std::string& linemark, std::uint16_t row);

    armat::IArmature* component_;
    const CJTFormat* format_ = nullptr;
    std::string_view tpl_;
    std::string renderBuffer_;
    std::unordered_map<std::size_t, std::size_t> restMemo_;  // loop body → what follows the loop
    std::optional<GroupRows> groupRows_;  // made at the first group, after sorting
    std::uint64_t steps_ = 0;
    RenderStatus status_ = RenderStatus::Ok;
    armat::HRESULT hr_ = armat::S_OK;
};

}  // namespace quillon
