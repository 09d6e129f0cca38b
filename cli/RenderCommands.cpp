// render: the exact bytes that a submission sends before or after one file, from a queue's
// model and ticket or from a model description given by path.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/CliContext.h"
#include "cli/CliWorkspace.h"
#include "core/commands/FileCommands.h"
#include "core/commands/JTCommandSet.h"
#include "core/platform/HostIdentity.h"
#include "core/tickets/ModelBinding.h"
#include "core/tickets/TicketFiles.h"

namespace quillon::cli {

namespace {

namespace fs = std::filesystem;

// Exactly one of queue and modelFile must be set, which RunRender checks; part holds "header" or
// "trailer", with header as the default.
struct RenderOptions {
    std::string queue;
    std::string modelFile;
    std::string version;
    std::string ticket;
    std::string ticketFile;
    std::string file;
    std::string part = "header";
    bool folderStyle = false;
};

// Imports any ticket file's lines over the record, as loading a ticket does.
bool ImportTicketFile(const std::string& path, ModelBinding& binding, CJobTicket& ticket,
                      const MessageSink& sink) {
    const fs::path file = path;
    // The extension is checked first, so a file with any other ending is refused without being
    // read.
    if (file.extension() != kTicketExtension)
        return Refuse("A ticket file name ends with " + std::string(kTicketExtension) + ": " +
                      path);
    if (LoadTicket(file, ticket, binding, {}, sink)) return true;
    return Refuse("The job ticket " + path + " cannot be read.");
}

// The sender address goes into the component first, then the command set is loaded for the
// version, then the file's fields are written, all before rendering, so the output holds these
// values.
int Render(const RenderOptions& o, const fs::path& modelPath, const std::string& version,
           armat::IArmature* component, const MessageSink& sink) {
    WriteSenderAddress(component, OwnIPv4Address());
    auto commands = CJTCommandSet::Load(modelPath.string(), version, sink);
    if (!commands) return 1;
    // With --file, its name and size are written into the record; a file that cannot be opened
    // ends the command.
    if (!o.file.empty() && !WriteFileFields(component, o.file))
        return Fail("Error ! Unable to open the file : " + o.file);
    const FileCommands out =
        RenderFileCommands(*commands, component,
                           o.folderStyle ? HeaderLineFeed::WhenNotEmpty : HeaderLineFeed::Always);
    if (!out.Ok()) return Fail(out.error);
    // Only the chosen part is written, as raw bytes through write, so embedded zero bytes pass
    // unchanged; a failed stdout gives exit 1.
    const std::string& bytes = o.part == "trailer" ? out.trailer : out.header;
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    return std::cout ? 0 : 1;
}

// A queue: its model and the ticket the window shows for it (or the one --ticket names).
int RenderQueue(const CliContext& ctx, const RenderOptions& o) {
    StderrPrompt prompt;
    auto ws = OpenWorkspace(ctx, prompt, Access::Read);
    if (!ws || !ShowQueue(*ws, o.queue) || !RequireModel(*ws)) return 1;
    ModelBinding& model = ws->Model();
    if (!o.ticketFile.empty()) {
        // The shown ticket is reset to defaults first, so values from the queue's own ticket do
        // not remain under the imported lines.
        ws->ResetTicketToDefaults();
        CJobTicket ticket;
        if (!ImportTicketFile(o.ticketFile, model, ticket, prompt.Sink())) return 1;
    } else if (!o.ticket.empty() ? !PickTicket(*ws, o.ticket) : !RequireTicket(*ws)) {
        return 1;
    }
    return Render(o, model.ModelPath(), ws->CurrentQueue()->version, model.Component(),
                  prompt.Sink());
}

// A model description by path: its defaults, with a ticket file's lines over them.
int RenderModelFile(const RenderOptions& o) {
    StderrPrompt prompt;
    std::error_code ec;
    if (!fs::is_regular_file(o.modelFile, ec))
        return Fail("The model description " + o.modelFile + " does not exist.");
    ModelBinding binding;
    CJobTicket ticket;
    if (!binding.AttachModel(o.modelFile, o.version, &ticket, prompt.Sink())) {
        // A component that exists means the model loaded but holds no record for that version;
        // without one the command exits 1 with no message of its own.
        if (binding.Component())
            return Fail("The model description has no job ticket record for version \"" +
                        o.version + "\".");
        return 1;
    }
    if (!o.ticketFile.empty() && !ImportTicketFile(o.ticketFile, binding, ticket, prompt.Sink()))
        return 1;
    return Render(o, o.modelFile, o.version, binding.Component(), prompt.Sink());
}

int RunRender(const CliContext& ctx, const RenderOptions& o) {
    // Both a queue and --model-file, or neither, is refused here.
    if (o.queue.empty() == o.modelFile.empty())
        return Fail("Name a queue, or a model description with --model-file and --version.");
    // The needs() check of --version covers only --version without --model-file; this covers the
    // other way round.
    if (!o.modelFile.empty() && o.version.empty()) return Fail("--model-file needs --version.");
    return o.queue.empty() ? RenderModelFile(o) : RenderQueue(ctx, o);
}

}  // namespace

void AddRenderCommand(CLI::App& app, CliContext& ctx) {
    // Shared so the callback still owns the options after this function has returned.
    auto o = std::make_shared<RenderOptions>();
    CLI::App* cmd = app.add_subcommand(
        "render",
        "Write to stdout the printer commands that a submission sends before (header) or after "
        "(trailer) a file; nothing is sent or saved");
    cmd->add_option("QUEUE", o->queue,
                    "Queue whose model, version and ticket are used: the queue's ticket, or the "
                    "first listed one when it has none; a queue without tickets is refused");
    auto* model = cmd->add_option("--model-file", o->modelFile,
                                  "Model description file, in place of a queue (its defaults)");
    cmd->add_option("--version", o->version, "Model version, with --model-file")->needs(model);
    auto* ticket = cmd->add_option("--ticket", o->ticket, "Another listed ticket of the queue")
                       ->excludes(model);
    cmd->add_option("--ticket-file", o->ticketFile,
                    "Any ticket file (.jt2), imported over the defaults")
        ->excludes(ticket);
    cmd->add_option("--file", o->file, "File to be sent: sets JTFileName and JTDataSize");
    cmd->add_option("--part", o->part, "header (default) or trailer")
        ->check(CLI::IsMember({"header", "trailer"}));
    cmd->add_flag("--folder-style", o->folderStyle,
                  "Header rule of folder output: \"\\n\" only after a non-empty header");
    cmd->callback([&ctx, o] { ctx.exitCode = RunRender(ctx, *o); });
}

}  // namespace quillon::cli
