#include "core/workspace/QueueDialogModel.h"

#include <algorithm>

#include "core/platform/PathNames.h"
#include "core/queues/IppUri.h"

namespace quillon {

QueueTypeLayout LayoutOfQueueType(std::int16_t type) {
    QueueTypeLayout l;
    switch (type) {
        case kQueueRaw:
            l.addressShown = l.portShown = true;
            break;
        case kQueueLpr:
            l.addressShown = l.portShown = l.portReadOnly = l.queueFieldShown = true;
            l.queueLabel = "Queue";
            break;
        case kQueueFolder:
            l.queueFieldShown = l.queueFieldReadOnly = l.browseShown = true;
            l.queueLabel = "Output Folder";
            break;
        case kQueueIpp:  // the URI names host and port
            l.queueFieldShown = l.testShown = true;
            l.queueLabel = "Printer URI";
            break;
        default:
            l.queueFieldShown = l.portShown = true;
            break;
    }
    return l;
}

void QueueDialogModel::Open(const CPrintQueue& record) {
    models_ = ListModels(modelsFolder_);
    std::sort(models_.begin(), models_.end());
    values = QueueDialogValues{};
    values.name = record.name;
    values.description = record.description;
    values.port = record.port;
    values.ipAddress = record.ipAddress;
    values.queueOrFolder = record.queueOrFolder;
    values.type = record.type;
    previousType_ = record.type;
    version_ = VersionOfEntry(record.version);
    // A model the list does not hold shows no selection.
    const bool listed = std::find(models_.begin(), models_.end(), record.model) != models_.end();
    values.model = listed ? record.model : std::string();
    FillVersions();
}

void QueueDialogModel::PickModel(const std::string& model) {
    values.model = model;
    FillVersions();
}

void QueueDialogModel::PickVersion(std::size_t index) {
    if (index >= versions_.size()) return;
    selectedVersion_ = index;
    values.versionText = versions_[index].displayText;
}

void QueueDialogModel::FillVersions() {
    versions_.clear();
    selectedVersion_.reset();
    values.versionText.clear();
    if (values.model.empty() || CheckPathName(values.model, "model")) return;
    versions_ = SortedVersionList(ListModelVersions(modelsFolder_ / (values.model + ".xml")));
    if (const auto pick = PreselectedVersion(versions_, version_)) PickVersion(*pick);
}

void QueueDialogModel::ClickType(std::int16_t type) {
    if (type != previousType_) {
        if (type == kQueueRaw) values.port = 9100;
        if (type == kQueueLpr) {
            values.queueOrFolder.clear();
            values.port = 515;
        }
        if (type == kQueueFolder || type == kQueueIpp) values.queueOrFolder.clear();
        if (type == kQueueIpp) values.port = kIppDefaultPort;
    }
    values.type = type;
    if (type >= kQueueRaw && type <= kQueueFolder) previousType_ = type;
}

std::optional<std::string> QueueDialogModel::Ok(CPrintQueue& record,
                                                const std::vector<CPrintQueue>& list,
                                                const CPrintQueue* editing) const {
    if (auto problem = CheckQueueDialog(values, list, editing)) return problem;
    ApplyQueueDialog(values, record);
    return std::nullopt;
}

}  // namespace quillon
