/*
 * Builds printer commands from a model description. Load obtains the XML document, and the
 * constructor keeps it and picks the element for the version. BuildCommands then turns each child
 * of JobTickets/JTCommandSet into a CJTCommand, with Format elements built by BuildFormat and
 * Condition trees by BuildCondition. A missing piece anywhere yields an empty set, not an error.
 * SelectFormat passes a record to command i.
 */
#include "core/commands/JTCommandSet.h"

#include <cstring>

#include "core/platform/LeadingInt.h"
#include "core/platform/XmlLoad.h"
#include "core/tickets/ModelVersion.h"

namespace quillon {

using namespace armat;

namespace {

// Only element nodes match, so text and comment children are skipped; the name comparison is
// case-sensitive.
bool Named(pugi::xml_node node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

std::unique_ptr<CJTFormat> BuildFormat(pugi::xml_node element) {
    auto format = std::make_unique<CJTFormat>();
    // Only the exact text true turns this on; True or 1 leave it false.
    format->positionStart = GetAttributeValue(element, "PositionStart") == "true";
    format->templateText = GetAttributeValue(element, "Description");
    format->sortBy = GetAttributeValue(element, "SortBy");
    format->sortType = GetAttributeValue(element, "SortType");
    format->groupBy = GetAttributeValue(element, "GroupBy");
    format->groupSeparator = GetAttributeValue(element, "GroupSeparator");
    for (pugi::xml_node child : element.children()) {
        if (!Named(child, "ItemSet")) continue;
        CJTItemSet& set = format->itemSets.emplace_back();
        set.key = GetAttributeValue(child, "Key");
        for (pugi::xml_node item : child.children()) {
            if (!Named(item, "Item")) continue;
            set.items.push_back(
                {GetAttributeValue(item, "Command"), LeadingInt(GetAttributeValue(item, "Value"))});
        }
    }
    return format;
}

// Conditions are evaluated recursively, so a description cannot nest them deeper than this;
// deeper ones are left out. The walk keeps its own stack.
constexpr int kMaxConditionDepth = 256;

std::unique_ptr<CJTCondition> BuildCondition(pugi::xml_node element) {
    auto root = std::make_unique<CJTCondition>();
    struct Pending {
        pugi::xml_node node;
        CJTCondition* condition;
        int depth;
    };
    // The root sits at depth 1, so conditions down to depth 256 are built, and a Condition under a
    // depth-256 one is dropped with its whole subtree.
    std::vector<Pending> pending{{element, root.get(), 1}};
    while (!pending.empty()) {
        auto [node, condition, depth] = pending.back();
        pending.pop_back();
        condition->key = GetAttributeValue(node, "Key");
        condition->relation = GetAttributeValue(node, "rel");
        condition->conditionValue = GetAttributeValue(node, "Value");
        for (pugi::xml_node child : node.children()) {
            if (Named(child, "Format")) {
                // A second Format child replaces the first, and selectedFormat is reset with it so
                // it never points at the freed format.
                condition->format = BuildFormat(child);
                condition->selectedFormat = condition->format.get();
            } else if (Named(child, "Condition") && depth < kMaxConditionDepth) {
                // The slot is appended in document order before its node is visited, so conditions
                // keep document order even though the stack pops the last child first; the raw
                // pointer stays valid as the vector grows because each condition has its own
                // unique_ptr.
                auto& nested = condition->conditions.emplace_back(std::make_unique<CJTCondition>());
                pending.push_back({child, nested.get(), depth + 1});
            }
        }
    }
    return root;
}

}  // namespace

std::vector<std::unique_ptr<CJTCommand>> BuildCommands(pugi::xml_node commandSet) {
    std::vector<std::unique_ptr<CJTCommand>> commands;
    for (pugi::xml_node node : commandSet.children()) {
        auto command = std::make_unique<CJTCommand>();
        // Child names are not checked, and with several Format children the last one becomes the
        // default.
        for (pugi::xml_node child : node.children()) {
            if (Named(child, "Format")) {
                command->defaultFormat = BuildFormat(child);
                command->selectedFormat = command->defaultFormat.get();
            } else if (Named(child, "Condition")) {
                command->conditions.push_back(BuildCondition(child));
            }
        }
        // A child that yields nothing, such as a text node, is dropped.
        if (command->defaultFormat || !command->conditions.empty())
            commands.push_back(std::move(command));
    }
    return commands;
}

CJTCommandSet::CJTCommandSet(ComPtr<IXmlDocument> document, std::string modelPath,
                             std::string version)
    : modelPath_(std::move(modelPath)),
      document_(std::move(document)),
      version_(std::move(version)) {
    if (!document_) return;
    const pugi::xml_node description = document_->Document().select_node("//JTDescription").node();
    const pugi::xml_node selected = SelectVersionElement(description, version_);
    if (!selected) return;
    // A missing JobTickets/JTCommandSet gives a null node, which has no children, so commands_
    // stays empty.
    commands_ = BuildCommands(selected.select_node("JobTickets/JTCommandSet").node());
}

std::unique_ptr<CJTCommandSet> CJTCommandSet::Load(const std::string& modelPath,
                                                   const std::string& version,
                                                   const MessageSink& messages) {
    ComPtr<IXmlDocument> document = LoadXmlDocument(modelPath, messages);
    if (!document) return nullptr;
    return std::make_unique<CJTCommandSet>(std::move(document), modelPath, version);
}

const CJTFormat* CJTCommandSet::SelectFormat(std::size_t i, IArmature* component, HRESULT* hr) {
    // Checking the component here keeps the condition tests from receiving a null one; hr may be
    // null and is passed on as it is.
    if (i >= commands_.size() || !component) return nullptr;
    return commands_[i]->SelectFormat(component, hr);
}

}  // namespace quillon
