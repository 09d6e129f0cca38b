/*
 * Owns the built form: the page list on the left, the pages to its right, the constraint engine,
 * the resource module and the FieldChanged connection to the component. The constructor only
 * parses the model description. Create makes the page list, connects the sink, then has CUIBuilder
 * build the pages while the editor is hidden. RefreshFromRecord and CommitToRecord walk every
 * bound control on every page, reading or writing fields through the component, grids cell by
 * cell, and report the first failure in lastError_. The destructor disconnects first, then frees
 * controls, constraints, list entries, pages and the resource registration.
 */
#include "gui/editor/UIEditor.h"

#include <QResizeEvent>

#include "armat/Text.h"
#include "core/platform/XmlLoad.h"
#include "core/tickets/ModelVersion.h"
#include "gui/editor/UIBuilder.h"
#include "gui/editor/UIPage.h"
#include "gui/editor/UIPageList.h"

// Default level is warning, so constraint traces, which go out at debug level, appear only when
// debug is enabled for this category; the engine's lambda asks the same question.
Q_LOGGING_CATEGORY(lcConstraints, "quillon.editor.constraints", QtWarningMsg)

namespace quillon::editor {

namespace {

constexpr int kPageListWidth = 100;
constexpr int kPageListHeight = 375;
constexpr int kPageLeft = 106;
constexpr int kFormMargin = 4;  // beyond the right and lowest control

void TraceToCategory(const std::string& line) {
    QString text = QString::fromStdString(line);
    // One trailing newline is dropped because the log adds its own line break.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    qCDebug(lcConstraints).noquote() << text;
}

armat::ComPtr<armat::IArmature> Retained(armat::IArmature* component) {
    if (component) component->AddRef();
    return armat::ComPtr<armat::IArmature>::Attach(component);
}

}  // namespace

CUIEditor::CUIEditor(armat::IArmature* component, std::filesystem::path modelPath,
                     std::string dialogName, std::string version, int pageIndex,
                     EditorServices* services)
    : currentPage_(pageIndex),
      component_(Retained(component)),
      engine_(*this, TraceToCategory, [] { return lcConstraints().isDebugEnabled(); }),
      modelPath_(std::move(modelPath)),
      dialogName_(std::move(dialogName)),
      version_(std::move(version)),
      services_(services ? services : &DesktopServices()) {
    setObjectName(QStringLiteral("ticketEditor"));
    setAccessibleName(QStringLiteral("Ticket editor"));
    // A description that does not load leaves the editor without pages.
    LoadXmlQuietly(modelPath_, document_);
}

CUIEditor::~CUIEditor() {
    // Disconnected first, so no FieldChanged callback runs RefreshFromRecord on a form being torn
    // down.
    sink_.Disconnect();
    hide();  // hidden, the controls go without a repaint each
    for (CUIPage* page : pages_)
        page->DeleteControls();
    engine_.Clear();
    if (pageList_) pageList_->clear();
    for (CUIPage* page : pages_)
        delete page;
    pages_.clear();
    resources_.Unload();
}

bool CUIEditor::Create(QWidget* host, QWidget* placeholder) {
    setParent(host);
    if (placeholder && placeholder != host)
        setGeometry(QRect(placeholder->mapTo(host, QPoint(0, 0)), placeholder->size()));
    else if (host)
        setGeometry(host->rect());
    pageList_ = new CUIPageList(*this, this);
    pageList_->setGeometry(0, 0, kPageListWidth, kPageListHeight);
    // The page list already exists here, so an editor without a component shows an empty list.
    if (!component_) return false;
    if (armat::FAILED(
            sink_.Connect(component_.Get(), [this](const std::string&) { RefreshFromRecord(); })))
        return false;
    // Built hidden and shown once: controls shown one by one into a visible page would each be
    // laid out and painted.
    const pugi::xml_node version = SelectVersionElement(document_.child("JTDescription"), version_);
    // Without a matching Version element no pages are built, yet Create still returns true.
    if (version) CUIBuilder(*this).Build(version);
    show();
    return true;
}

void CUIEditor::UserChanged(CUIElement& control, WriteBackRule rule, WriteBackOutcome outcome) {
    // FollowUpOf decides; when neither flag is set, nothing happens.
    const FollowUp next = FollowUpOf(rule, outcome);
    if (next.markModified) modified_ = true;
    if (next.runConstraints) engine_.RunActionsFor(control);
}

const CUIPageMap& CUIEditor::PageMap(int page) const {
    // No bounds check: page must lie in 0 .. PageCount() - 1.
    return pages_[static_cast<std::size_t>(page)]->map;
}

void CUIEditor::PlacePage(CUIPage* page) const {
    // Pages start at x 106, 6 px right of the 100 px list. The width is clamped at 0 when the
    // editor is narrower than that.
    page->setGeometry(kPageLeft, 0, std::max(0, width() - kPageLeft), height());
}

void CUIEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (CUIPage* page : pages_)
        PlacePage(page);
}

QSize CUIEditor::FormSize() const {
    QRect extent(0, 0, kPageListWidth, kPageListHeight);
    for (const CUIPage* page : pages_)
        for (const QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            extent |= control->geometry().translated(kPageLeft, 0);
    // QRect right() and bottom() are inclusive, hence the +1. With no pages the extent is 0..99 by
    // 0..374, giving 104 x 379.
    return {extent.right() + 1 + kFormMargin, extent.bottom() + 1 + kFormMargin};
}

void CUIEditor::ShowPage(int index) {
    // An out-of-range index changes nothing. Both the active page and the remembered page follow
    // the shown one.
    if (index < 0 || index >= PageCount()) return;
    for (int i = 0; i < PageCount(); ++i)
        pages_[static_cast<std::size_t>(i)]->setVisible(i == index);
    activePage_ = index;
    currentPage_ = index;
}

bool CUIEditor::FieldFailed(armat::HRESULT hr, const char* call, const std::string& field) {
    if (armat::SUCCEEDED(hr)) return false;
    // Only the first failure's message is kept; true tells the caller to skip this value.
    if (lastError_.empty()) lastError_ = std::string(call) + " failed for the field " + field + ".";
    return true;
}

void CUIEditor::RefreshGrid(CUIElement& grid) {
    for (int j = 0; j < grid.GetColumnCount(); ++j) {
        const std::string field = grid.GetColumnFieldName(j);
        const armat::Bstr name(field);
        // Grid row 0 is not data; grid row k holds record row k - 1, so 5 grid rows read record
        // rows 0 to 3.
        for (int k = 1; k < grid.GetRowCount(); ++k) {
            armat::Variant v;
            const auto row = static_cast<std::uint16_t>(k - 1);
            if (FieldFailed(component_->get_FieldValue(name, row, &v), "Reading", field)) continue;
            grid.SetCellValue(k, j, v);
        }
    }
}

bool CUIEditor::RefreshFromRecord() {
    if (!component_) return false;
    lastError_.clear();
    // Copied per page: a refresh may run inside a refresh (FieldChanged from a write-back).
    for (CUIPage* page : std::vector<CUIPage*>(pages_)) {
        for (const auto& [name, element] : std::vector<CUIPageMap::Entry>(page->map.Entries())) {
            if (element->linkKey.empty()) continue;
            if (element->kind == kKindGrid) {
                RefreshGrid(*element);
                continue;
            }
            armat::Variant v;
            if (FieldFailed(component_->get_FieldValue(armat::Bstr(element->linkKey), 0, &v),
                            "Reading", element->linkKey))
                continue;
            element->SetValue(v);
        }
    }
    update();
    // A failed read skips only that control and the loop goes on; the result is false if any read
    // failed.
    return lastError_.empty();
}

bool CUIEditor::CommitToRecord() {
    if (!component_) return false;
    lastError_.clear();
    for (CUIPage* page : pages_) {
        for (const auto& [name, element] : page->map.Entries()) {
            if (element->linkKey.empty()) continue;
            if (element->kind == kKindGrid) {
                for (int j = 0; j < element->GetColumnCount(); ++j) {
                    const std::string field = element->GetColumnFieldName(j);
                    // Same row mapping as RefreshGrid: grid row k is written to record row k - 1.
                    for (int k = 1; k < element->GetRowCount(); ++k)
                        FieldFailed(component_->put_FieldValue(armat::Bstr(field),
                                                               static_cast<std::uint16_t>(k - 1),
                                                               element->GetCellValue(k, j)),
                                    "Writing", field);
                }
                continue;
            }
            FieldFailed(
                component_->put_FieldValue(armat::Bstr(element->linkKey), 0, element->GetValue()),
                "Writing", element->linkKey);
        }
    }
    // Every write is attempted even after a failure; LastError names the first failed field.
    return lastError_.empty();
}

}  // namespace quillon::editor
