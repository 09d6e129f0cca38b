#include <CLI/CLI.hpp>

#include "cli/CliContext.h"

int main(int argc, char** argv) {
    using namespace quillon::cli;
    CLI::App app{"quillon-cli: print queues, job tickets and submissions without a screen"};
    app.require_subcommand(1);
    CliContext ctx;
    app.add_option("--install-dir", ctx.installDir,
                   "Installation folder holding Models/ and Sniffers/ (default: the executable's folder)");
    app.add_option("--user-dir", ctx.userDir,
                   "User folder holding Ferrule.ini, Queues/ and JobTickets/ (default: from Quillon.ini)");
    AddArmatCommands(app, ctx);
    AddDataCommands(app, ctx);
    AddRenderCommand(app, ctx);
    AddSendCommand(app, ctx);
    CLI11_PARSE(app, argc, argv);
    return ctx.exitCode;
}
