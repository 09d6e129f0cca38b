// Evaluates a form's constraints: runs after a user change, the first evaluation of a new form,
// the executed-action list that applies each action once per run and suppresses
// contradictions, and the trace of what it did.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gui/editor/constraints/UIConstraint.h"
#include "gui/editor/constraints/UIPageMap.h"

namespace quillon::editor {

class CUIConstraintEngine {
public:
    // Receives each trace line with its line break.
    using TraceSink = std::function<void(const std::string& line)>;

    CUIConstraintEngine(const IConstraintHost& host, TraceSink trace);

    void Add(std::unique_ptr<CUIConstraint> c) { constraints_.Append(std::move(c)); }
    void Clear() { constraints_.Clear(); }
    const CUIConstraintList& Constraints() const { return constraints_; }

    // After a user change of control; nothing while loading or when the control is not bound.
    void RunActionsFor(const CUIElement& control);
    void EvaluateAllConstraints();

    // The active page first, then every page in order.
    CUIElement* FindControl(const std::string& name) const;

private:
    enum class Pass { Filtered, Unfiltered };

    void ResetRun();
    void Evaluate(const CUIConstraintList& list, const std::string& name, Pass pass);
    void EvaluateOne(const CUIConstraintList& list, const CUIConstraint& q,
                     const std::string& name);
    bool StackHolds() const;
    bool AlreadyExecuted(const CUIAction& a) const;
    bool Contradicted(const CUIAction& a) const;
    void Apply(const CUIAction& a);
    void Trace(const std::string& line) const;

    const IConstraintHost& host_;
    TraceSink trace_;
    CUIConstraintList constraints_;
    std::vector<const CUIConstraint*> stack_;
    // The executed-action list, kept as the "target\naction" texts and the actions per target.
    std::unordered_set<std::string> executedKeys_;
    std::unordered_map<std::string, std::vector<const CUIAction*>> executedByTarget_;
    bool repeat_ = false;
};

}  // namespace quillon::editor
