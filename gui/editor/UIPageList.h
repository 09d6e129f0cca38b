// The page selector on the left of the editor: one entry per page, a large icon above a
// wrapped caption; the selected entry sunken in the highlight colour, the entry under the
// mouse raised. Selecting an entry shows its page.
#pragma once

#include <QIcon>
#include <QListWidget>

namespace quillon::editor {

class CUIEditor;

class CUIPageList : public QListWidget {
    Q_OBJECT
public:
    CUIPageList(CUIEditor& editor, QWidget* parent);

    // Appends an entry; its height is measured now from the caption and the icon.
    void AddPage(const QString& caption, const QIcon& icon);
    // Selects an entry as a click would: its page is shown.
    void Select(int index);
    // Marks an entry selected without the selection change (the first page while building).
    void SelectSilently(int index);
    int HotEntry() const { return hot_; }
    // The height an entry with caption and (when hasIcon) an icon takes.
    int EntryHeight(const QString& caption, bool hasIcon) const;

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Repaint(const QRegion& region);

    CUIEditor& editor_;
    int hot_ = -1;
};

}  // namespace quillon::editor
