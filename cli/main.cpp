/*
 * Builds the quillon-cli command line. The global options fill a CliContext, and each Add…Command
 * call registers subcommands whose callbacks do the work and store their status in ctx.exitCode.
 * main returns that status after a successful parse, or kUsageError after a failed one.
 */
#include <iostream>

#include <CLI/CLI.hpp>

#include "cli/CliContext.h"

int main(int argc, char** argv) {
    using namespace quillon::cli;
    CLI::App app{"quillon-cli: print queues, job tickets and submissions without a screen"};
    app.require_subcommand(1);
    // Global options may also follow the subcommand.
    app.fallthrough();
    app.set_version_flag("--version", "quillon-cli " QUILLON_VERSION, "Print the version and end");
    app.footer(
        "Exit status: 0 done; 1 the work failed, after a message on stderr; 64 a usage error; "
        "send also ends with 2 (files refused) or 130 (stopped).");
    // ctx has to live until parse returns, because subcommand callbacks keep a reference to it and
    // write exitCode there.
    CliContext ctx;
    app.add_option(
        "--install-dir", ctx.installDir,
        "Installation folder holding Models/ and Sniffers/ (default: the executable's folder)");
    app.add_option(
        "--user-dir", ctx.userDir,
        "User folder holding Ferrule.ini, Queues/ and JobTickets/ (default: from Quillon.ini)");
    AddArmatCommands(app, ctx);
    AddDataCommands(app, ctx);
    AddRenderCommand(app, ctx);
    AddSendCommand(app, ctx);
    AddLintCommand(app, ctx);
    AddHistoryCommand(app, ctx);
    AddHotFolderCommands(app, ctx);
    AddWatchCommand(app, ctx);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here with status 0.
        if (e.get_exit_code() == 0) return app.exit(e);
        std::string help = "quillon-cli";
        // Follows the parsed subcommands downward, taking the first at each level, so the hint
        // names the deepest one reached, such as quillon-cli hotfolder add --help.
        for (const CLI::App* sub = &app; !sub->get_subcommands().empty();) {
            sub = sub->get_subcommands().front();
            help += " " + sub->get_name();
        }
        std::cerr << "quillon-cli: " << e.what() << " (see " << help << " --help)\n";
        return kUsageError;
    }
    return ctx.exitCode;
}
