#include "core/workspace/Startup.h"

#include <system_error>

#include "core/platform/AtomicFileWriter.h"

namespace quillon {

namespace fs = std::filesystem;

fs::path AutomationServiceFile(const fs::path& dataHome) {
    return dataHome / "dbus-1" / "services" / (std::string(kAutomationName) + ".service");
}

std::string RegisterAutomation(const fs::path& dataHome, const fs::path& executable) {
    const fs::path file = AutomationServiceFile(dataHome);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec)
        return "The folder " + file.parent_path().string() + " cannot be created: " + ec.message();
    // Exec= takes a command line: quote the path so spaces and quotes stay part of it.
    std::string quoted = "\"";
    for (const char c : executable.string()) {
        if (c == '"' || c == '\\' || c == '`' || c == '$') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    const std::string text = "[D-BUS Service]\nName=" + std::string(kAutomationName) +
                             "\nExec=" + quoted + " --automation\n";
    return WriteFileAtomically(file, text);
}

std::string UnregisterAutomation(const fs::path& dataHome) {
    std::error_code ec;
    fs::remove(AutomationServiceFile(dataHome), ec);
    return ec ? "The automation registration cannot be removed: " + ec.message() : std::string();
}

}  // namespace quillon
