/*
 * Builds the program's folder set. Install paths come from an override or from the executable's
 * folder. The user folder comes from an override, or from the XDG data home plus the Folder value
 * of the install settings. Each user folder is then created, and creation failures are collected
 * into one warning; only a missing data home makes ResolveFolders return nothing.
 */
#include "core/platform/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

#include "core/platform/PathNames.h"
#include "core/platform/Settings.h"

namespace quillon {

namespace fs = std::filesystem;

PathResult Folders::ModelTicketFolder(std::string_view model) const {
    // The name is checked before it is joined, so a model name that CheckPathName rejects yields
    // only the error text.
    if (auto err = CheckPathName(model, "model")) return {{}, *err};
    return {ticketRoot / std::string(model), {}};
}

PathResult Folders::ModelFile(std::string_view model) const {
    if (auto err = CheckPathName(model, "model")) return {{}, *err};
    return {modelsFolder / (std::string(model) + ".xml"), {}};
}

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without /proc the current folder stands in; if that fails too, ec is set and the result is
    // an empty path.
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

std::optional<fs::path> DataHome() {
    // A relative XDG_DATA_HOME is ignored, since the XDG rules require an absolute path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg);
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        // sysconf returns -1 when it gives no limit, and 16384 bytes are used in that case.
        std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
        passwd pw{};
        passwd* result = nullptr;
        if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
            result->pw_dir && *result->pw_dir)
            home = result->pw_dir;
    }
    if (home.empty()) return std::nullopt;
    return fs::path(home) / ".local" / "share";
}

std::optional<Folders> ResolveFolders(const std::string& installOverride,
                                      const std::string& userOverride, const MessageSink& sink) {
    Folders f;
    f.installFolder = installOverride.empty() ? ExecutableFolder() : fs::path(installOverride);
    f.modelsFolder = f.installFolder / "Models";
    f.sniffersFolder = f.installFolder / "Sniffers";
    f.helpFolder = f.installFolder / "Help";

    // Failures do not stop the program (a missing queue folder only means an empty queue
    // list), but the user hears once, at start, that nothing will be saved there.
    std::string failure;
    const auto make = [&failure](const fs::path& folder, bool parents) {
        std::error_code ec;
        if (parents)
            fs::create_directories(folder, ec);
        else
            fs::create_directory(folder, ec);
        // Success is judged by is_directory, so a folder that already exists counts as made; only
        // the first failure is kept.
        if (std::error_code isDir; failure.empty() && !fs::is_directory(folder, isDir))
            failure = "The folder " + folder.string() + " cannot be created" +
                      (ec ? ": " + ec.message() : std::string()) +
                      ". What the program keeps there will not be saved.";
    };
    if (!userOverride.empty()) {
        f.userFolder = userOverride;
        make(f.userFolder, true);
    } else {
        const auto home = DataHome();
        if (!home) {
            Report(sink, MessageIcon::Error,
                   "The per-user data folder cannot be found: neither XDG_DATA_HOME nor HOME "
                   "is set.");
            return std::nullopt;
        }
        const InstallSettings install = ReadInstallSettings(f.InstallSettingsFile());
        const fs::path product = *home / "Quillon";
        f.userFolder = product;
        if (!install.folder.empty()) {
            // A Folder value that would leave the product folder is not used as a subfolder.
            if (auto err = CheckPathName(install.folder, "user folder"))
                Report(sink, MessageIcon::Warning,
                       *err + " (Folder in " + f.InstallSettingsFile().string() + ")");
            else
                f.userFolder = product / install.folder;
        }
        // The product folder is made with its parents first, so the user folder below it needs
        // only one level.
        make(product, true);
        make(f.userFolder, false);
    }
    f.ticketRoot = f.userFolder / "JobTickets";
    f.queueFolder = f.userFolder / "Queues";
    // If the user folder could not be made these fail too, but the warning names only the first
    // failure.
    make(f.ticketRoot, false);
    make(f.queueFolder, false);
    if (!failure.empty()) Report(sink, MessageIcon::Warning, failure);
    return f;
}

}  // namespace quillon
