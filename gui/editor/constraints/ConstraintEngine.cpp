/*
 * Runs a form's constraints against its controls. Add numbers each action by its (target, action)
 * text and by its target, so a run's bookkeeping lives in flat vectors indexed by those numbers. A
 * run resets that bookkeeping and evaluates depth first: a constraint whose enclosing conditions
 * all hold applies its actions, and each applied action re-evaluates the constraints on its
 * target. Any applied action sets repeat_, and the caller sweeps again until a sweep applies
 * nothing.
 */
#include "gui/editor/constraints/ConstraintEngine.h"

#include <cstdio>
#include <utility>

namespace quillon::editor {

CUIConstraintEngine::CUIConstraintEngine(const IConstraintHost& host, TraceSink trace,
                                         TraceEnabled enabled)
    : host_(host), trace_(std::move(trace)), traceEnabled_(std::move(enabled)) {}

void CUIConstraintEngine::Add(std::unique_ptr<CUIConstraint> c) {
    Number(*c);
    constraints_.Append(std::move(c));
}

void CUIConstraintEngine::Number(CUIConstraint& c) {
    for (CUIAction& a : c.actions) {
        // The key joins target and action with a line break. emplace keeps the existing number for
        // a repeated key, so equal pairs share a number; a new key takes the current size, which
        // numbers keys 0, 1, 2 and so on.
        const auto action =
            actionIds_.emplace(a.target + '\n' + a.action, static_cast<int>(actionIds_.size()));
        const auto target = targetIds_.emplace(a.target, static_cast<int>(targetIds_.size()));
        a.id = action.first->second;
        a.targetId = target.first->second;
    }
    // Nested actions are numbered too, because they use the same vectors.
    for (const auto& nested : c.nested.All())
        Number(*nested);
    // The vectors grow after each Add, so every number is a valid index.
    executed_.resize(actionIds_.size());
    executedByTarget_.resize(targetIds_.size());
}

void CUIConstraintEngine::Clear() {
    ResetRun();
    constraints_.Clear();
    actionIds_.clear();
    targetIds_.clear();
    executed_.clear();
    executedByTarget_.clear();
}

// Only the entries recorded during the last run are reset, so the cost depends on what that run
// did, not on the size of the form.
void CUIConstraintEngine::ResetRun() {
    stack_.clear();
    for (const int id : executedIds_)
        executed_[static_cast<std::size_t>(id)] = 0;
    executedIds_.clear();
    for (const int t : touchedTargets_)
        executedByTarget_[static_cast<std::size_t>(t)].clear();
    touchedTargets_.clear();
}

void CUIConstraintEngine::RunActionsFor(const CUIElement& control) {
    if (host_.IsLoading() || control.linkKey.empty()) return;
    if (Tracing()) trace_("Executing all actions related to --- " + control.name + " ---\n");
    ResetRun();
    // The filtered pass takes the changed control's constraints, and the unfiltered pass takes
    // every top-level one. Both are repeated while a sweep applies anything.
    do {
        repeat_ = false;
        Evaluate(constraints_, control.name, Pass::Filtered);
        Evaluate(constraints_, control.name, Pass::Unfiltered);
    } while (repeat_);
}

void CUIConstraintEngine::EvaluateAllConstraints() {
    ResetRun();
    // The executed-action list is reset once for the whole sweep, so an action applied for one
    // control is not applied again for a later one. Each bound control gets only filtered passes.
    for (int p = 0; p < host_.PageCount(); ++p) {
        // Copied: an action may not register controls, but a refresh inside a run must not
        // leave this loop on a moved vector either.
        const std::vector<CUIPageMap::Entry> entries = host_.PageMap(p).Entries();
        for (const auto& [name, element] : entries) {
            if (element->linkKey.empty()) continue;
            do {
                repeat_ = false;
                Evaluate(constraints_, name, Pass::Filtered);
            } while (repeat_);
        }
    }
}

void CUIConstraintEngine::Evaluate(const CUIConstraintList& list, const std::string& name,
                                   Pass pass) {
    if (pass == Pass::Filtered) {
        const auto* matching = list.For(name);
        if (!matching) return;
        for (const CUIConstraint* q : *matching)
            EvaluateOne(list, *q, name);
        return;
    }
    for (const auto& q : list.All())
        EvaluateOne(list, *q, name);
}

void CUIConstraintEngine::EvaluateOne(const CUIConstraintList& list, const CUIConstraint& q,
                                      const std::string& name) {
    // q stays on stack_ while its actions and nested constraints run, so a nested constraint holds
    // only if every enclosing condition holds too.
    stack_.push_back(&q);
    if (StackHolds()) {
        if (Tracing())
            trace_("----Constraint evaluated: " + q.controlName + " " + q.relation + " " + q.value +
                   " \n");
        for (const CUIAction& a : q.actions) {
            if (AlreadyExecuted(a)) continue;
            // Negative actions are never suppressed. A positive one is skipped when it contradicts
            // an action already run on the same target in this run.
            if (!IsNegativeAction(a.action) && Contradicted(a)) {
                if (Tracing())
                    trace_("Contradictory action -> " + a.target + "  " + a.action + "\n");
                continue;
            }
            Apply(a);
            if (Tracing()) trace_("Executed action -> " + a.target + "  " + a.action + "\n");
            // The action may have changed its target, so the target's constraints in this same
            // list are evaluated at once.
            Evaluate(list, a.target, Pass::Filtered);
        }
    }
    // Nested constraints are visited even when q failed; because q is still on the stack,
    // StackHolds then rejects them.
    Evaluate(q.nested, name, Pass::Unfiltered);
    // The check guards against a stack that an inner run's ResetRun has already emptied.
    if (!stack_.empty()) stack_.pop_back();
}

bool CUIConstraintEngine::StackHolds() const {
    // Indexed: a condition's control may start an inner run that empties the stack.
    for (std::size_t i = 0; i < stack_.size(); ++i) {
        const CUIConstraint* c = stack_[i];
        CUIElement* control = FindControl(c->controlName);
        // A condition on a control that no page holds counts as holding.
        if (control && !control->EvaluateCondition(c->relation, c->value)) return false;
    }
    return true;
}

bool CUIConstraintEngine::AlreadyExecuted(const CUIAction& a) const {
    return executed_[static_cast<std::size_t>(a.id)] != 0;
}

bool CUIConstraintEngine::Contradicted(const CUIAction& a) const {
    for (const CUIAction* e : executedByTarget_[static_cast<std::size_t>(a.targetId)])
        if (Contradicts(a.action, e->action)) return true;
    return false;
}

void CUIConstraintEngine::Apply(const CUIAction& a) {
    std::string controlName = a.target;
    std::string prefix;
    const std::size_t dot = a.target.find('.');
    // A target "name.part" applies "part action" to the control name; a dot at position 0 keeps
    // the whole target as the name. For example, "Grid1.Col2" with "hide" applies "Col2 hide" to
    // Grid1.
    if (dot != std::string::npos && dot > 0) {
        controlName = a.target.substr(0, dot);
        prefix = a.target.substr(dot + 1) + " ";
    }
    // Every page holding the control receives the action. A target found on no page leaves the
    // action unrecorded and does not set repeat_.
    for (int p = 0; p < host_.PageCount(); ++p) {
        CUIElement* control = host_.PageMap(p).Find(controlName);
        if (!control) continue;
        control->ApplyAction(prefix + a.action);
        char page[32];
        std::snprintf(page, sizeof page, "%d", p);
        if (Tracing())
            trace_("Action Executed : " + a.target + "  " + a.action + "  - control found on Tab " +
                   page + "\n");
        // exchange returns the old flag, so each number is listed once per run for ResetRun.
        if (!std::exchange(executed_[static_cast<std::size_t>(a.id)], 1))
            executedIds_.push_back(a.id);
        auto& onTarget = executedByTarget_[static_cast<std::size_t>(a.targetId)];
        if (onTarget.empty()) touchedTargets_.push_back(a.targetId);
        onTarget.push_back(&a);
        repeat_ = true;
    }
}

CUIElement* CUIConstraintEngine::FindControl(const std::string& name) const {
    const int active = host_.ActivePageIndex();
    if (active >= 0 && active < host_.PageCount())
        if (CUIElement* c = host_.PageMap(active).Find(name)) return c;
    for (int p = 0; p < host_.PageCount(); ++p)
        if (CUIElement* c = host_.PageMap(p).Find(name)) return c;
    return nullptr;
}

}  // namespace quillon::editor
