/*
 * Registers one model's binary resource file under a root of its own and maps resource ids to
 * paths inside it. When nothing is registered, paths fall back to the program's own root. Load
 * first unloads, so each object has at most one file registered. Icon and Bitmap check that the
 * path exists and otherwise return a null icon or pixmap.
 */
#include "gui/editor/ResourceModule.h"

#include <atomic>

#include <QFile>
#include <QResource>

namespace quillon::editor {

namespace {

// The program's own icons and bitmaps.
constexpr char kOwnRoot[] = ":/quillon";

}  // namespace

bool ResourceModule::Load(const std::filesystem::path& modelsFolder, const std::string& fileName) {
    Unload();
    const std::filesystem::path name(fileName);
    // Only a bare file name is accepted, so the file is always looked up directly in modelsFolder.
    if (fileName.empty() || name.has_parent_path() || name.filename() != name || fileName == "." ||
        fileName == "..")
        return false;
    const QString path = QString::fromStdString((modelsFolder / name).string());
    // The counter is shared by every module, so each registration gets a distinct root such as
    // /quillon-model-1, then /quillon-model-2.
    static std::atomic<int> next{0};
    const QString root = QStringLiteral("/quillon-model-%1").arg(++next);
    // On failure file_ stays empty, so PathOf keeps answering from the program's root.
    if (!QFile::exists(path) || !QResource::registerResource(path, root)) return false;
    file_ = path;
    root_ = root;
    return true;
}

void ResourceModule::Unload() {
    if (file_.isEmpty()) return;
    QResource::unregisterResource(file_, root_);
    file_.clear();
    root_.clear();
}

QString ResourceModule::PathOf(const char* folder, int id) const {
    const QString base = file_.isEmpty() ? QString::fromLatin1(kOwnRoot) : QLatin1Char(':') + root_;
    // The first arg fills %1 and %2 and the second fills %3. An id of 0x10005 keeps only its low
    // 16 bits and gives ":/quillon-model-1/icons/5".
    return QStringLiteral("%1/%2/%3").arg(base, QLatin1String(folder)).arg(id & 0xFFFF);
}

QIcon ResourceModule::Icon(int id) const {
    const QString path = PathOf("icons", id);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QPixmap ResourceModule::Bitmap(int id) const {
    const QString path = PathOf("bitmaps", id);
    return QFile::exists(path) ? QPixmap(path) : QPixmap();
}

}  // namespace quillon::editor
