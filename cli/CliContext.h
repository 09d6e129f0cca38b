// What every quillon-cli command shares: the global options and the exit status.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace quillon::cli {

// Exit status of a command line that cannot be understood (sysexits' EX_USAGE).
inline constexpr int kUsageError = 64;

struct CliContext {
    std::string installDir;  // --install-dir; empty: the executable's folder
    std::string userDir;     // --user-dir; empty: resolved from the settings
    int exitCode = 0;
};

// Each adds its subcommands to the application; the callbacks set ctx.exitCode.
void AddArmatCommands(CLI::App& app, CliContext& ctx);   // fields, defaults
void AddDataCommands(CLI::App& app, CliContext& ctx);    // models, queues, queue, tickets, ticket
void AddRenderCommand(CLI::App& app, CliContext& ctx);   // render
void AddSendCommand(CLI::App& app, CliContext& ctx);     // send, resend
void AddHistoryCommand(CLI::App& app, CliContext& ctx);  // history
void AddLintCommand(CLI::App& app, CliContext& ctx);     // lint
void AddHotFolderCommands(CLI::App& app, CliContext& ctx);  // hotfolders, hotfolder
void AddWatchCommand(CLI::App& app, CliContext& ctx);       // watch

}  // namespace quillon::cli
