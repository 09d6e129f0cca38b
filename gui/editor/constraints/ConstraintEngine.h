// Evaluates a form's constraints: runs after a user change, the first evaluation of a new form,
// the executed-action list that applies each action once per run and suppresses
// contradictions, and the trace of what it did.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/editor/constraints/UIConstraint.h"
#include "gui/editor/constraints/UIPageMap.h"

namespace quillon::editor {

class CUIConstraintEngine {
public:
    // Receives each trace line with its line break.
    using TraceSink = std::function<void(const std::string& line)>;
    // Whether anybody reads the trace now; the lines are not even made when not. Null: always.
    using TraceEnabled = std::function<bool()>;

    CUIConstraintEngine(const IConstraintHost& host, TraceSink trace, TraceEnabled enabled = {});

    void Add(std::unique_ptr<CUIConstraint> c);
    void Clear();
    const CUIConstraintList& Constraints() const { return constraints_; }

    // After a user change of control; nothing while loading or when the control is not bound.
    void RunActionsFor(const CUIElement& control);
    void EvaluateAllConstraints();

    // The active page first, then every page in order.
    CUIElement* FindControl(const std::string& name) const;

private:
    enum class Pass { Filtered, Unfiltered };

    void Number(CUIConstraint& c);
    void ResetRun();
    void Evaluate(const CUIConstraintList& list, const std::string& name, Pass pass);
    void EvaluateOne(const CUIConstraintList& list, const CUIConstraint& q,
                     const std::string& name);
    bool StackHolds() const;
    bool AlreadyExecuted(const CUIAction& a) const;
    bool Contradicted(const CUIAction& a) const;
    void Apply(const CUIAction& a);
    bool Tracing() const { return trace_ && (!traceEnabled_ || traceEnabled_()); }

    const IConstraintHost& host_;
    TraceSink trace_;
    TraceEnabled traceEnabled_;
    CUIConstraintList constraints_;
    std::vector<const CUIConstraint*> stack_;
    // Numbers of the (target, action) pairs and of the targets of the constraints.
    std::unordered_map<std::string, int> actionIds_;
    std::unordered_map<std::string, int> targetIds_;
    // The executed-action list: a flag per action number, and the executed actions per target
    // number; the touched entries are kept to empty them quickly.
    std::vector<char> executed_;
    std::vector<int> executedIds_;
    std::vector<std::vector<const CUIAction*>> executedByTarget_;
    std::vector<int> touchedTargets_;
    bool repeat_ = false;
};

}  // namespace quillon::editor
