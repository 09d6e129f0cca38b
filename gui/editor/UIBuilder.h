// Builds an editor's form from the UI element of its dialog: constraints, pages, groups and
// controls.
#pragma once

#include <QLabel>
#include <QPointer>

#include <pugixml.hpp>

namespace quillon::editor {

class CUIEditor;
class CUIControlGroup;

class CUIBuilder {
public:
    explicit CUIBuilder(CUIEditor& editor) : editor_(editor) {}

    // Walks the Version element chosen for the editor's ticket version.
    void Build(const pugi::xml_node& version);

private:
    void LoadUserInterface(const pugi::xml_node& ui);
    void AddPage(const pugi::xml_node& tab);
    void FillPage(const pugi::xml_node& parent, CUIControlGroup* group);
    void AddControl(const pugi::xml_node& control, CUIControlGroup* group);
    void SelectRememberedPage();
    void InitialFill();

    CUIEditor& editor_;
    // The label declared just before the next control on the page, if it was one.
    QPointer<QLabel> labelBefore_;
};

}  // namespace quillon::editor
