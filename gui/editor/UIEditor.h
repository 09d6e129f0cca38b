// The ticket editor: a form built at run time from a model description's UserInterface, whose
// controls are bound to fields of the ticket record behind IArmature.
//
// A host uses it in this order:
//   auto* e = new CUIEditor(component, modelPath, "JTDialog", version, pageIndex);
//   e->Create(hostWindow, placeholder);   // builds the form over the placeholder
//   e->SetLoading(true); e->RefreshFromRecord(); e->SetLoading(false);
//   e->EvaluateAllConstraints(); e->RefreshFromRecord();
//   ... e->CommitToRecord(); e->IsModified(); e->SetModified(false); e->CurrentPageIndex();
//   delete e;                             // disconnects from the component first
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QLoggingCategory>
#include <QWidget>
#include <pugixml.hpp>

#include "armat/Armature.h"
#include "armat/ComPtr.h"
#include "core/platform/FieldChangedSink.h"
#include "gui/editor/ControlHost.h"
#include "gui/editor/EditorServices.h"
#include "gui/editor/ResourceModule.h"
#include "gui/editor/constraints/ConstraintEngine.h"

Q_DECLARE_LOGGING_CATEGORY(lcConstraints)

namespace quillon::editor {

class CUIPage;
class CUIPageList;

class CUIEditor : public QWidget, public IConstraintHost, public IControlHost {
    Q_OBJECT
public:
    // Loads the model description; creates no window. services may be null (the desktop's).
    CUIEditor(armat::IArmature* component, std::filesystem::path modelPath, std::string dialogName,
              std::string version, int pageIndex, EditorServices* services = nullptr);
    ~CUIEditor() override;

    // Makes the editor a child of host over placeholder (a child of host, or null for the whole
    // of host), connects to the component's FieldChanged and builds the form. False when the
    // component is missing or refuses the connection: the editor then stays empty.
    bool Create(QWidget* host, QWidget* placeholder);

    // Shows the record in every bound control. False when a component call failed (the rest of
    // the controls are then not refreshed; LastError says which field).
    bool RefreshFromRecord();
    // Writes every bound control's value into the record; false as above.
    bool CommitToRecord();
    void EvaluateAllConstraints() { engine_.EvaluateAllConstraints(); }

    bool IsModified() const { return modified_; }
    void SetModified(bool on) { modified_ = on; }
    bool IsLoading() const override { return loading_; }
    void SetLoading(bool on) { loading_ = on; }
    int CurrentPageIndex() const { return currentPage_; }
    const std::string& HelpFilePath() const { return helpFile_; }
    const std::string& LastError() const { return lastError_; }

    EditorServices& Services() const { return *services_; }
    const CUIConstraintEngine& Engine() const { return engine_; }

    // The pages in list order.
    const std::vector<CUIPage*>& Pages() const { return pages_; }
    CUIPageList* PageList() const { return pageList_; }
    const ResourceModule& Resources() const { return resources_; }
    // Shows page index and hides the others (the page list's selection change).
    void ShowPage(int index);
    // The size the page list and the largest page's controls need, in pixels.
    QSize FormSize() const;

    int PageCount() const override { return static_cast<int>(pages_.size()); }
    const CUIPageMap& PageMap(int page) const override;
    int ActivePageIndex() const override { return activePage_; }

    armat::IArmature* Component() const override { return component_.Get(); }
    CUIElement* FindControl(const std::string& name) const override {
        return engine_.FindControl(name);
    }
    QPixmap Bitmap(int id) const override { return resources_.Bitmap(id); }
    void OpenUrl(const QUrl& url) override { services_->OpenUrl(url); }
    void UserChanged(CUIElement& control, WriteBackRule rule, WriteBackOutcome outcome) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CUIBuilder;

    void PlacePage(CUIPage* page) const;
    bool FieldFailed(armat::HRESULT hr, const char* call, const std::string& field);
    // Sets every data cell of a grid from its record row.
    void RefreshGrid(CUIElement& grid);

    int currentPage_;
    armat::ComPtr<armat::IArmature> component_;
    FieldChangedConnection sink_;
    bool modified_ = false;
    CUIPageList* pageList_ = nullptr;
    std::vector<CUIPage*> pages_;
    CUIConstraintEngine engine_;
    std::string helpFile_;
    // Set until the host's sequence clears it, so building the form starts no constraint run.
    bool loading_ = true;
    int activePage_ = -1;
    std::filesystem::path modelPath_;
    std::string dialogName_;
    std::string version_;
    pugi::xml_document document_;
    ResourceModule resources_;
    EditorServices* services_;
    std::string lastError_;
};

}  // namespace quillon::editor
