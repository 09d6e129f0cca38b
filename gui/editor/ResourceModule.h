// A model's resource module: a binary Qt resource file (.rcc) beside the model description,
// registered under a root of its own while the editor lives. Icons are icons/N and bitmaps
// bitmaps/N inside it. Without a module the program's own resources answer.
#pragma once

#include <filesystem>
#include <string>

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace quillon::editor {

class ResourceModule {
public:
    ResourceModule() = default;
    ~ResourceModule() { Unload(); }
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    // Loads fileName from modelsFolder. A name with a folder part, or a file that is not a
    // resource file, does not load: false, and the program's resources stay in use.
    bool Load(const std::filesystem::path& modelsFolder, const std::string& fileName);
    void Unload();
    bool Loaded() const { return !file_.isEmpty(); }

    // The icon or bitmap of resource id (low 16 bits); null when there is none.
    QIcon Icon(int id) const;
    QPixmap Bitmap(int id) const;

private:
    QString PathOf(const char* folder, int id) const;

    QString file_;  // registered file, empty when none
    QString root_;  // its root in the resource tree
};

}  // namespace quillon::editor
