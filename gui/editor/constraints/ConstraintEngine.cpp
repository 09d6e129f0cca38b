#include "gui/editor/constraints/ConstraintEngine.h"

#include <cstdio>

namespace quillon::editor {

namespace {

std::string Key(const CUIAction& a) {
    return a.target + '\n' + a.action;
}

}  // namespace

CUIConstraintEngine::CUIConstraintEngine(const IConstraintHost& host, TraceSink trace)
    : host_(host), trace_(std::move(trace)) {}

void CUIConstraintEngine::Trace(const std::string& line) const {
    if (trace_) trace_(line);
}

void CUIConstraintEngine::ResetRun() {
    stack_.clear();
    executedKeys_.clear();
    executedByTarget_.clear();
}

void CUIConstraintEngine::RunActionsFor(const CUIElement& control) {
    if (host_.IsLoading() || control.linkKey.empty()) return;
    Trace("Executing all actions related to --- " + control.name + " ---\n");
    ResetRun();
    do {
        repeat_ = false;
        Evaluate(constraints_, control.name, Pass::Filtered);
        Evaluate(constraints_, control.name, Pass::Unfiltered);
    } while (repeat_);
}

void CUIConstraintEngine::EvaluateAllConstraints() {
    ResetRun();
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
    stack_.push_back(&q);
    if (StackHolds()) {
        Trace("----Constraint evaluated: " + q.controlName + " " + q.relation + " " + q.value +
              " \n");
        for (const CUIAction& a : q.actions) {
            if (AlreadyExecuted(a)) continue;
            if (!IsNegativeAction(a.action) && Contradicted(a)) {
                Trace("Contradictory action -> " + a.target + "  " + a.action + "\n");
                continue;
            }
            Apply(a);
            Trace("Executed action -> " + a.target + "  " + a.action + "\n");
            Evaluate(list, a.target, Pass::Filtered);
        }
    }
    Evaluate(q.nested, name, Pass::Unfiltered);
    if (!stack_.empty()) stack_.pop_back();
}

bool CUIConstraintEngine::StackHolds() const {
    // Indexed: a condition's control may start an inner run that empties the stack.
    for (std::size_t i = 0; i < stack_.size(); ++i) {
        const CUIConstraint* c = stack_[i];
        CUIElement* control = FindControl(c->controlName);
        if (control && !control->EvaluateCondition(c->relation, c->value)) return false;
    }
    return true;
}

bool CUIConstraintEngine::AlreadyExecuted(const CUIAction& a) const {
    return executedKeys_.count(Key(a)) != 0;
}

bool CUIConstraintEngine::Contradicted(const CUIAction& a) const {
    const auto hit = executedByTarget_.find(a.target);
    if (hit == executedByTarget_.end()) return false;
    for (const CUIAction* e : hit->second)
        if (Contradicts(a.action, e->action)) return true;
    return false;
}

void CUIConstraintEngine::Apply(const CUIAction& a) {
    std::string controlName = a.target;
    std::string prefix;
    const std::size_t dot = a.target.find('.');
    if (dot != std::string::npos && dot > 0) {
        controlName = a.target.substr(0, dot);
        prefix = a.target.substr(dot + 1) + " ";
    }
    for (int p = 0; p < host_.PageCount(); ++p) {
        CUIElement* control = host_.PageMap(p).Find(controlName);
        if (!control) continue;
        control->ApplyAction(prefix + a.action);
        char page[32];
        std::snprintf(page, sizeof page, "%d", p);
        Trace("Action Executed : " + a.target + "  " + a.action + "  - control found on Tab " +
              page + "\n");
        executedKeys_.insert(Key(a));
        executedByTarget_[a.target].push_back(&a);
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
