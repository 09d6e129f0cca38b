// render: the exact bytes that a submission sends before or after one file, from a queue's
// model and ticket or from a model description given by path.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/CliContext.h"
#include "cli/QueueSetup.h"
#include "core/commands/FileCommands.h"
#include "core/commands/JTCommandSet.h"
#include "core/platform/Folders.h"
#include "core/platform/HostIdentity.h"
#include "core/queues/QueueListFile.h"
#include "core/tickets/ModelBinding.h"
#include "core/tickets/ModelDescription.h"
#include "core/tickets/TicketFiles.h"

namespace quillon::cli {

namespace {

namespace fs = std::filesystem;

const MessageSink& kStderr = kStderrSink;

int Fail(const std::string& text) {
    std::cerr << text << "\n";
    return 1;
}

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

// The model, version and ticket to render with, from the queue or from the options.
struct Target {
    fs::path modelPath;
    std::string version;
    std::string model;       // the model's name: its ticket folder
    std::string ticketName;  // empty: no ticket
};

std::optional<Target> ResolveTarget(const RenderOptions& o, const Folders& folders) {
    Target t;
    if (!o.queue.empty()) {
        std::vector<CPrintQueue> queues = LoadQueueList(folders.QueueListFile(), kStderr).queues;
        const CPrintQueue* queue = FindQueue(queues, o.queue);
        if (!queue) return std::nullopt;
        const PathResult model = folders.ModelFile(queue->model);
        if (!model) {
            Refuse(model.error);
            return std::nullopt;
        }
        t.modelPath = model.path;
        t.version = queue->version;
        t.model = queue->model;
        t.ticketName = queue->ticketName;
    } else {
        t.modelPath = o.modelFile;
        t.version = o.version;
        t.model = ReadModelName(t.modelPath);
    }
    if (!o.ticket.empty()) t.ticketName = o.ticket;
    std::error_code ec;
    if (!fs::is_regular_file(t.modelPath, ec)) {
        Refuse("The model description " + t.modelPath.string() + " does not exist.");
        return std::nullopt;
    }
    return t;
}

// Imports the ticket's lines over the defaults, as loading a ticket does.
bool LoadTicketInto(const RenderOptions& o, const Target& t, const Folders& folders,
                    ModelBinding& binding, CJobTicket& ticket) {
    fs::path folder;
    std::string name;
    if (!o.ticketFile.empty()) {
        const fs::path file = o.ticketFile;
        if (file.extension() != kTicketExtension)
            return Refuse("A ticket file name ends with " + std::string(kTicketExtension) + ": " +
                          o.ticketFile);
        folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        name = file.stem().string();
    } else if (!t.ticketName.empty()) {
        const PathResult f = folders.ModelTicketFolder(t.model);
        if (!f) return Refuse(f.error);
        folder = f.path;
        name = t.ticketName;
    } else {
        return true;  // no ticket: the model's defaults
    }
    return LoadTicketFrom(folder, name, binding, ticket);
}

int RunRender(const CliContext& ctx, const RenderOptions& o) {
    if (o.queue.empty() == o.modelFile.empty())
        return Fail("Name a queue, or a model description with --model and --version.");
    if (!o.modelFile.empty() && o.version.empty()) return Fail("--model needs --version.");
    auto folders = ResolveFolders(ctx.installDir, ctx.userDir, kStderr);
    if (!folders) return 1;
    const std::optional<Target> target = ResolveTarget(o, *folders);
    if (!target) return 1;

    ModelBinding binding;
    CJobTicket ticket;
    if (!binding.AttachModel(target->modelPath, target->version, &ticket, kStderr)) {
        if (binding.Component())
            return Fail("The model description has no job ticket record for version \"" +
                        target->version + "\".");
        return 1;
    }
    if (!LoadTicketInto(o, *target, *folders, binding, ticket)) return 1;

    armat::IArmature* component = binding.Component();
    WriteSenderAddress(component, OwnIPv4Address());
    auto commands = CJTCommandSet::Load(target->modelPath.string(), target->version, kStderr);
    if (!commands) return 1;
    if (!o.file.empty() && !WriteFileFields(component, o.file))
        return Fail("Error ! Unable to open the file : " + o.file);

    const FileCommands out =
        RenderFileCommands(*commands, component,
                           o.folderStyle ? HeaderLineFeed::WhenNotEmpty : HeaderLineFeed::Always);
    if (!out.Ok()) return Fail(out.error);
    const std::string& bytes = o.part == "trailer" ? out.trailer : out.header;
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    return std::cout ? 0 : 1;
}

}  // namespace

void AddRenderCommand(CLI::App& app, CliContext& ctx) {
    auto o = std::make_shared<RenderOptions>();
    CLI::App* cmd = app.add_subcommand("render",
                                       "Write the printer commands that a submission sends before "
                                       "(header) or after (trailer) a file");
    cmd->add_option("queue", o->queue, "Queue whose model, version and ticket are used");
    auto* model =
        cmd->add_option("--model", o->modelFile, "Model description file, in place of a queue");
    cmd->add_option("--version", o->version, "Model version, with --model")->needs(model);
    auto* ticket = cmd->add_option("--ticket", o->ticket,
                                   "Ticket of the model's ticket folder (default: the queue's)");
    cmd->add_option("--ticket-file", o->ticketFile, "Any ticket file (.jt2)")->excludes(ticket);
    cmd->add_option("--file", o->file, "File to be sent: sets JTFileName and JTDataSize");
    cmd->add_option("--part", o->part, "header (default) or trailer")
        ->check(CLI::IsMember({"header", "trailer"}));
    cmd->add_flag("--folder-style", o->folderStyle,
                  "Header rule of folder output: \"\\n\" only after a non-empty header");
    cmd->callback([&ctx, o] { ctx.exitCode = RunRender(ctx, *o); });
}

}  // namespace quillon::cli
