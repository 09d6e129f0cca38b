/*
 * Turns the UI element of the editor's dialog into pages and controls, using the editor's private
 * members as a friend. Build loads the resource module and help file, then LoadUserInterface walks
 * constraints and Tabs in document order. Each Tab becomes a page and is made the active page, so
 * FillPage and AddControl, which recurse through ControlGroups, place their controls on it.
 * labelBefore_ carries a caption label forward to the next control. Afterwards the remembered page
 * is selected, and the bound controls on pages up to the active one get their first values from
 * the record.
 */
#include "gui/editor/UIBuilder.h"

#include <cstring>

#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "gui/editor/ControlFactory.h"
#include "gui/editor/PageFont.h"
#include "gui/editor/UIEditor.h"
#include "gui/editor/UIPage.h"
#include "gui/editor/UIPageList.h"
#include "gui/editor/controls/UIControlGroup.h"

namespace quillon::editor {

namespace {

bool Named(const pugi::xml_node& n, const char* name) {
    // Text and comment nodes never match, so only elements count.
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

int Number(const pugi::xml_node& n, const char* attribute) {
    return static_cast<int>(armat::ReadDecimal(std::string_view(n.attribute(attribute).value())));
}

}  // namespace

void CUIBuilder::Build(const pugi::xml_node& version) {
    const pugi::xml_node userInterface = version.child("UserInterface");
    if (userInterface) {
        const std::string dll = userInterface.attribute("ResourceDLL").value();
        // A module that fails to load is reported, but building goes on with the program's own
        // resources.
        if (!dll.empty() && !editor_.resources_.Load(editor_.modelPath_.parent_path(), dll)) {
            const QString path =
                QString::fromStdString((editor_.modelPath_.parent_path() / dll).string());
            editor_.Services().ShowError(&editor_, path, QStringLiteral("Invalid Resource DLL!"));
        }
        editor_.helpFile_ = userInterface.attribute("HelpFile").value();
    }
    // Without UserInterface this is a null pugixml node, whose children are null too, so ui is
    // null and nothing is built.
    const pugi::xml_node dialog = userInterface.child(editor_.dialogName_.c_str());
    const pugi::xml_node ui = dialog.child("UI");
    if (!ui) return;
    LoadUserInterface(ui);
    SelectRememberedPage();
    InitialFill();
}

void CUIBuilder::LoadUserInterface(const pugi::xml_node& ui) {
    for (const pugi::xml_node& child : ui.children()) {
        if (Named(child, "Constraints")) {
            for (const pugi::xml_node& c : child.children())
                if (Named(c, "Condition")) editor_.engine_.Add(ParseConstraint(c));
        } else if (Named(child, "Tab")) {
            AddPage(child);
        }
    }
}

void CUIBuilder::AddPage(const pugi::xml_node& tab) {
    auto* page = new CUIPage(&editor_);
    // The index is taken before the push, so pages are named page0, page1 and so on in Tab order.
    const int index = static_cast<int>(editor_.pages_.size());
    page->setObjectName(QStringLiteral("page%1").arg(index));
    const QString caption = ToQString(tab.attribute("stringRef").value());
    page->setAccessibleName(caption.isEmpty() ? page->objectName() : caption);
    editor_.pages_.push_back(page);
    editor_.pageList_->AddPage(caption, editor_.resources_.Icon(Number(tab, "Image")));
    editor_.PlacePage(page);
    // Only the first page is shown, and it is selected with signals blocked, so ShowPage does not
    // run while building.
    page->setVisible(index == 0);
    if (index == 0) editor_.pageList_->SelectSilently(0);
    // The new page becomes the target for every control and group declared under this Tab.
    editor_.activePage_ = index;
    // Cleared so a label from the previous page never names a control on this one.
    labelBefore_ = nullptr;
    FillPage(tab, nullptr);
}

void CUIBuilder::FillPage(const pugi::xml_node& parent, CUIControlGroup* group) {
    for (const pugi::xml_node& child : parent.children()) {
        if (Named(child, "Control")) {
            AddControl(child, group);
        } else if (Named(child, "ControlGroup")) {
            const pugi::xml_attribute name = child.attribute("name");
            if (!name) {
                // An unnamed group is flattened, and its contents are passed no group, so they do
                // not join an enclosing named group either.
                FillPage(child, nullptr);
                continue;
            }
            CUIPage* page = editor_.pages_[static_cast<std::size_t>(editor_.activePage_)];
            auto made = std::make_unique<CUIControlGroup>();
            made->name = name.value();
            made->SetHost(&editor_);
            // Adopt returns the object it was given, so the cast restores the group type.
            auto* newGroup = static_cast<CUIControlGroup*>(page->Adopt(std::move(made)));
            page->map.Register(newGroup->name, newGroup);
            // A named group nested in another becomes a member of the outer group.
            if (group) group->members.push_back(newGroup);
            FillPage(child, newGroup);
        }
    }
}

void CUIBuilder::AddControl(const pugi::xml_node& node, CUIControlGroup* group) {
    const ControlKind* kind = FindControlKind(node.attribute("xsi:type").value());
    QLabel* const labelBefore = labelBefore_;
    // Cleared before the kind check, so an unknown control kind also consumes a pending label.
    labelBefore_ = nullptr;
    if (!kind) return;
    CUIPage* page = editor_.pages_[static_cast<std::size_t>(editor_.activePage_)];
    std::unique_ptr<CUIControl> made = kind->make();
    made->name = node.attribute("name").value();
    made->text = node.attribute("stringRef").value();
    made->imageId = node.attribute("Image").value();
    if (const pugi::xml_attribute v = node.attribute("Value"))
        made->value = armat::Variant::Str(armat::Utf8ToUtf16(v.value()));
    const QRect r = DialogRectToPixels(Number(node, "X"), Number(node, "Y"), Number(node, "W"),
                                       Number(node, "H"), PageBaseUnits());
    // Stored as left, top, exclusive right and bottom: a pixel rect at (10, 20) of size 30 x 15
    // becomes {10, 20, 40, 35}.
    made->rect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    made->length = Number(node, "length");
    made->linkKey = node.child("Link").attribute("Key").value();
    made->kind = kind->kind;
    made->SetHost(&editor_);
    CUIControl* control = page->Adopt(std::move(made));
    // The control is in the name map before Create builds its window from the node.
    page->map.Register(control->name, control);
    control->Create(node, *page);
    if (labelBefore) control->TakeLabel(*labelBefore);
    // A label that shows no field names the control declared after it.
    if (control->kind == kKindLabel && control->linkKey.empty() && !control->text.empty())
        labelBefore_ = qobject_cast<QLabel*>(control->Window());
    if (group) group->members.push_back(control);
}

void CUIBuilder::SelectRememberedPage() {
    const int count = editor_.PageCount();
    if (editor_.currentPage_ >= 0 && editor_.currentPage_ < count) {
        editor_.pageList_->Select(editor_.currentPage_);
    } else {
        editor_.currentPage_ = 0;
        // An out-of-range remembered page falls back to 0; activePage_ still points at the last
        // page added, so it is reset when pages exist.
        if (count > 0) editor_.activePage_ = 0;
        // The first page stays shown.
    }
}

void CUIBuilder::InitialFill() {
    // Covers pages 0 up to the shown page: with 4 pages and page 2 remembered, pages 0, 1 and 2
    // are filled. With no pages activePage_ is -1, so nothing is filled.
    for (int p = 0; p <= editor_.activePage_ && p < editor_.PageCount(); ++p) {
        for (const auto& [name, element] : editor_.PageMap(p).Entries()) {
            if (element->linkKey.empty()) continue;
            if (element->kind == kKindGrid) {
                editor_.RefreshGrid(*element);
                continue;
            }
            armat::Variant v;
            // A failed read skips the control without setting LastError.
            if (armat::FAILED(
                    editor_.Component()->get_FieldValue(armat::Bstr(element->linkKey), 0, &v)))
                continue;
            element->SetValue(v);
        }
    }
}

}  // namespace quillon::editor
