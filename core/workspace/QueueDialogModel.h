// The queue dialog without widgets: the model and version lists, the values shown, what each
// transport type shows and resets, and the OK checks. The window's dialog is a view of it; the
// command line fills it as a person would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/queues/PrintQueue.h"
#include "core/queues/QueueChecks.h"
#include "core/tickets/ModelDescription.h"

namespace quillon {

// What the dialog shows for a transport type.
struct QueueTypeLayout {
    bool addressShown = false;
    bool portShown = false;
    bool portReadOnly = false;
    bool queueFieldShown = false;  // the queue/folder field and its label
    bool queueFieldReadOnly = false;
    bool browseShown = false;  // the "..." button
    bool testShown = false;    // the "Test" button that asks an IPP printer
    std::string queueLabel;    // "Queue", "Output Folder", "Printer URI", or empty when unchanged
};

QueueTypeLayout LayoutOfQueueType(std::int16_t type);

class QueueDialogModel {
public:
    explicit QueueDialogModel(std::filesystem::path modelsFolder)
        : modelsFolder_(std::move(modelsFolder)) {}

    // Opening on a record: the model list, the record's values, its version list with the
    // stored version preselected, and its type's layout (nothing is reset).
    void Open(const CPrintQueue& record);

    // The model names of the description files, sorted; the selection is values.model.
    const std::vector<std::string>& Models() const { return models_; }
    // The version entries of the chosen model, sorted by their text.
    const std::vector<ModelVersionEntry>& Versions() const { return versions_; }
    // The preselected or picked entry, or none for an empty list.
    std::optional<std::size_t> SelectedVersion() const { return selectedVersion_; }

    // The person picks another model: its version list, with the dialog's version preselected.
    void PickModel(const std::string& model);
    void PickVersion(std::size_t index);
    // A click on a type's radio button: a type other than the previous one resets the values
    // that type needs (raw: port 9100; LPR: port 515 and no queue name; folder: no folder;
    // IPP: no URI and port 631).
    void ClickType(std::int16_t type);
    QueueTypeLayout Layout() const { return LayoutOfQueueType(values.type); }

    // OK: the checks in their order; the text of the first that fails (a warning), or none
    // after the values were written into record.
    std::optional<std::string> Ok(CPrintQueue& record, const std::vector<CPrintQueue>& list,
                                  const CPrintQueue* editing) const;

    QueueDialogValues values;  // what the fields show; versionText is the version list's text

private:
    void FillVersions();

    std::filesystem::path modelsFolder_;
    std::vector<std::string> models_;
    std::vector<ModelVersionEntry> versions_;
    std::optional<std::size_t> selectedVersion_;
    std::string version_;  // the stored version, preselected in every version list
    std::int16_t previousType_ = kQueueRaw;
};

}  // namespace quillon
