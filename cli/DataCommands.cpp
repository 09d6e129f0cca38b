// models, queues, queue add/remove, tickets, ticket add/show: the program's data without a
// screen, through the workspace that the main window uses.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "armat/Text.h"
#include "cli/CliContext.h"
#include "cli/CliWorkspace.h"
#include "core/platform/PathNames.h"
#include "core/tickets/FieldText.h"
#include "core/tickets/ModelDescription.h"
#include "core/workspace/WorkspaceTexts.h"

namespace quillon::cli {

namespace {

namespace fs = std::filesystem;

// Maps the four known type codes to the names --type accepts. Any other code gives null, and
// RunQueues then prints the number.
const char* TypeName(std::int16_t type) {
    switch (type) {
        case kQueueRaw:
            return "raw";
        case kQueueIpp:
            return "ipp";
        case kQueueLpr:
            return "lpr";
        case kQueueFolder:
            return "folder";
        default:
            return nullptr;
    }
}

// --- models, queues -------------------------------------------------------------------------

int RunModels(const CliContext& ctx) {
    // Only the folders are needed here, so no workspace or queue list is opened. Each version
    // range of each model prints as one line, and no models means no output.
    StderrPrompt prompt;
    auto folders = ResolveFolders(ctx.installDir, ctx.userDir, prompt.Sink());
    if (!folders) return 1;
    for (const std::string& name : ListModels(folders->modelsFolder)) {
        const PathResult file = folders->ModelFile(name);
        if (!file) continue;  // a declared name that is no file name cannot be opened
        for (const ModelVersionEntry& e : ListModelVersions(file.path))
            std::cout << name << "\t" << e.displayText << "\n";
    }
    return 0;
}

int RunQueues(const CliContext& ctx) {
    StderrPrompt prompt;
    auto ws = OpenWorkspace(ctx, prompt, Access::Read);
    if (!ws) return 1;
    // A read-only list exits with 1 without a message from this function.
    if (ws->QueueListReadOnly()) return 1;
    for (const CPrintQueue& q : ws->Queues()) {
        const char* type = TypeName(q.type);
        // The columns are name, type, address, port, queue or folder, model, version, ticket name
        // and description.
        std::cout << q.name << "\t" << (type ? type : std::to_string(q.type)) << "\t"
                  << FormatIpAddress(q.ipAddress) << "\t" << q.port << "\t" << q.queueOrFolder
                  << "\t" << q.model << "\t" << q.version << "\t" << q.ticketName << "\t"
                  << q.description << "\n";
    }
    return 0;
}

// --- queue add / remove ---------------------------------------------------------------------

struct QueueAddOptions {
    std::string name;
    std::string type;
    std::string address;
    // Left unset, the port stays whatever ClickType put in the dialog.
    std::optional<int> port;
    std::optional<std::string> queue;
    // Given but empty, the folder leaves queueOrFolder as the dialog has it (see the empty() test
    // below).
    std::optional<std::string> folder;
    std::optional<std::string> uri;
    std::string model;
    std::optional<std::string> version;
    std::string description;
    std::optional<std::string> ticket;
};

// A model the dialog lists but whose queue could never show a ticket: its description is
// not the file the program opens for it, or it has no version range.
std::optional<std::string> UnusableModel(const Folders& folders, const std::string& model) {
    // Returns the reason as text, or nullopt when the model can be used.
    const PathResult file = folders.ModelFile(model);
    if (!file) return file.error;
    std::error_code ec;
    // The file must exist and name this very model. A file that is present but declares another
    // model is refused.
    if (!fs::is_regular_file(file.path, ec) || ReadModelName(file.path) != model)
        return "The model \"" + model + "\" is declared by a description file of another name; " +
               "a queue's model is read only from " + file.path.string() + ".";
    // A description with no version range is refused too, since the queue could never show a
    // ticket.
    if (ListModelVersions(file.path).empty())
        return "The model description " + file.path.string() +
               " has no Version range, so a queue of it could never show a ticket.";
    return std::nullopt;
}

// Fills the queue dialog as a person would and presses OK once.
bool FillQueueDialog(const QueueAddOptions& o, const Folders& folders, QueueDialogModel& m,
                     const std::function<std::optional<std::string>()>& ok) {
    // ClickType runs before the port, URI, queue and folder options are applied, so anything they
    // give overrides what the click put in the dialog.
    m.values.name = o.name;
    m.values.description = o.description;
    // IsMember has already limited --type to four names, so the raw fallback is reached only for
    // "raw".
    m.ClickType(o.type == "lpr"      ? kQueueLpr
                : o.type == "folder" ? kQueueFolder
                : o.type == "ipp"    ? kQueueIpp
                                     : kQueueRaw);
    // IPP queues take host and port from the URI, so --address or --port with --type ipp is
    // refused.
    if (m.values.type == kQueueIpp && (o.port || !o.address.empty()))
        return Refuse("--address and --port do not apply to IPP queues: the URI names both.");
    if (o.uri && m.values.type != kQueueIpp) return Refuse("--uri applies to IPP queues only.");
    if (o.uri) m.values.queueOrFolder = *o.uri;
    if (o.port) {
        // The option is parsed as an int, so the range is checked here. For example, 70000 is
        // refused with the dialog's own message.
        if (*o.port < 0 || *o.port > 65535) return Refuse("The Port Number value is invalid !");
        m.values.port = static_cast<std::uint16_t>(*o.port);
    }
    if (o.queue && m.values.type != kQueueLpr) return Refuse("--queue applies to LPR queues only.");
    if (o.folder && m.values.type != kQueueFolder)
        return Refuse("--folder applies to folder queues only.");
    if (o.queue) m.values.queueOrFolder = *o.queue;
    // The folder browser gives full paths.
    if (o.folder && !o.folder->empty()) m.values.queueOrFolder = fs::absolute(*o.folder).string();
    // ParseIpAddress writes into the dialog value; an empty --address leaves the dialog's value.
    if (!o.address.empty() && !ParseIpAddress(o.address, &m.values.ipAddress))
        return Refuse("The IP address is invalid !");

    // A model counts as chosen only when the model list holds it.
    const auto& models = m.Models();
    // A model that is not in the list stays unpicked, and the OK check below judges that.
    if (std::find(models.begin(), models.end(), o.model) != models.end()) {
        if (auto why = UnusableModel(folders, o.model)) return Refuse(*why);
        m.PickModel(o.model);
        if (o.version) {
            const auto& versions = m.Versions();
            // The version is matched against the exact MinVersion text of each range.
            auto it = std::find_if(versions.begin(), versions.end(),
                                   [&](const auto& e) { return e.minVersion == *o.version; });
            if (it == versions.end())
                return Refuse("The model \"" + o.model +
                              "\" has no version range beginning with \"" + *o.version + "\".");
            m.PickVersion(static_cast<std::size_t>(it - versions.begin()));
        } else if (!m.Versions().empty()) {
            // Without --version, the first range is picked when there is one; with no ranges,
            // nothing is picked.
            m.PickVersion(0);  // the dialog's choice for a new queue: the first entry
        }
    }
    // ok() returns the problem text the dialog would show; nullopt means the dialog accepted.
    if (auto problem = ok()) return Refuse(*problem);
    return true;
}

int RunQueueAdd(const CliContext& ctx, const QueueAddOptions& o) {
    StderrPrompt prompt;
    auto ws = OpenWorkspace(ctx, prompt, Access::Change);
    if (!ws) return 1;
    if (o.ticket) {
        // The ticket name is checked as a path name before AddQueue, so a bad --ticket fails
        // before the queue is added.
        if (auto err = CheckPathName(*o.ticket, "job ticket")) return Fail(*err);
    }
    bool refused = false;
    // AddQueue hands the lambda the dialog model and the OK callback. Returning false cancels the
    // addition.
    const bool added = ws->AddQueue([&](QueueDialogModel& m, const auto& ok) {
        refused = !FillQueueDialog(o, ws->folders(), m, ok);
        return !refused;
    });
    // Any refusal has already written its reason.
    if (!added) return 1;
    // The new queue shows its tickets as the window shows them: --ticket picks one of them.
    if (o.ticket && !PickTicket(*ws, *o.ticket)) return 1;
    // SaveQueues is reached only when --ticket, if given, was picked.
    return ws->SaveQueues() ? 0 : 1;
}

int RunQueueRemove(const CliContext& ctx, const std::string& name) {
    StderrPrompt prompt;
    // The agreement must be registered before DeleteQueue asks. It must match the question text
    // exactly to be answered Yes.
    prompt.Agree(text::kDeleteQueue);
    auto ws = OpenWorkspace(ctx, prompt, Access::Change);
    if (!ws || !ShowQueue(*ws, name)) return 1;
    // Because of &&, the list is saved only when the deletion went ahead.
    return ws->DeleteQueue() && ws->SaveQueues() ? 0 : 1;
}

// --- tickets, ticket add / show -------------------------------------------------------------

int RunTickets(const CliContext& ctx, const std::string& queueName) {
    StderrPrompt prompt;
    auto ws = OpenWorkspace(ctx, prompt, Access::Read);
    // Ticket rows belong to the queue's model and version, so the model must be attached before
    // listing.
    if (!ws || !ShowQueue(*ws, queueName) || !RequireModel(*ws)) return 1;
    for (const TicketRow& row : ws->TicketRows())
        std::cout << row.name << "\t" << row.description << "\n";
    return 0;
}

// An empty from starts the ticket from the model's defaults. The --set assignments apply in the
// order given, so a later one overwrites an earlier one for the same field.
struct TicketAddOptions {
    std::string queue;
    std::string name;
    std::string description;
    std::string from;
    std::vector<std::string> sets;
    bool attach = false;
};

int RunTicketAdd(const CliContext& ctx, const TicketAddOptions& o) {
    StderrPrompt prompt;
    // --attach changes the queue list: hold it from load to save.
    auto ws = OpenWorkspace(ctx, prompt, o.attach ? Access::Change : Access::Read);
    if (!ws || !ShowQueue(*ws, o.queue) || !RequireModel(*ws)) return 1;
    // The starting values are either the defaults or the values loaded from a listed ticket.
    if (o.from.empty())
        ws->ResetTicketToDefaults();
    else if (!PickTicket(*ws, o.from))
        return 1;
    // The assignments change the model's component before AddTicket, so the saved ticket carries
    // them. The first bad one ends the command before anything is saved.
    for (const std::string& assignment : o.sets)
        if (!SetField(ws->Model().Component(), assignment)) return 1;

    const AddTicketResult r =
        ws->AddTicket([&](const TicketNameCheck& check) -> std::optional<TicketEntry> {
            if (auto problem = check(o.name)) {
                Refuse(problem->text);
                return std::nullopt;
            }
            return TicketEntry{o.name, o.description};
        });
    if (!r.added) return 1;
    // A shortened name or description is reported on stderr, but the command still succeeds.
    if (r.nameCut)
        std::cerr << "The name was cut to fit a file name: the job ticket is saved as \"" << r.name
                  << "\".\n";
    if (r.descriptionCut)
        std::cerr << "The description was cut to its first " << kMaxTicketDescriptionChars
                  << " characters.\n";
    // Without --attach the queue list was not changed, so there is nothing to save.
    if (!o.attach) return 0;
    return ws->SaveQueues() ? 0 : 1;
}

int RunTicketShow(const CliContext& ctx, const std::string& queueName, const std::string& name) {
    StderrPrompt prompt;
    auto ws = OpenWorkspace(ctx, prompt, Access::Read);
    if (!ws || !ShowQueue(*ws, queueName) || !RequireModel(*ws)) return 1;
    if (!PickTicket(*ws, name)) return 1;
    // The ticket is written as TicketFileText renders it, with no line feed added.
    const auto text = TicketFileText(ws->CurrentTicket(), ws->Model().Component(), prompt.Sink());
    if (!text) return 1;
    std::cout << *text;
    return 0;
}

}  // namespace

// Each options object lives in a shared_ptr captured by its callback, so the storage that CLI11
// fills outlives this function. ctx is captured by reference and must outlive app.
void AddDataCommands(CLI::App& app, CliContext& ctx) {
    app.add_subcommand("models",
                       "Print every version range of every model description: model, tab, "
                       "\"MinVersion - MaxVersion ReleasedVersions\"")
        ->callback([&ctx] { ctx.exitCode = RunModels(ctx); });
    app.add_subcommand("queues",
                       "Print the print queues in their order, one tab-separated line each")
        ->callback([&ctx] { ctx.exitCode = RunQueues(ctx); });

    CLI::App* queue = app.add_subcommand("queue", "Add or remove a print queue");
    // Exactly one of add or remove must follow "queue".
    queue->require_subcommand(1);
    auto add = std::make_shared<QueueAddOptions>();
    CLI::App* qa = queue->add_subcommand(
        "add",
        "Check the queue as the queue dialog does, append it to the queue list and save the "
        "list; the queue gets the ticket the window would show for it (--ticket picks another)");
    qa->add_option("NAME", add->name, "Queue name (at most 40 characters)")->required();
    qa->add_option("--type", add->type, "Transport: raw (TCP), lpr, ipp or folder")
        ->required()
        ->check(CLI::IsMember({"raw", "lpr", "ipp", "folder"}));
    qa->add_option("--address", add->address, "Printer IPv4 address, A.B.C.D (raw, lpr)");
    // Parsed as an int; the range is checked in FillQueueDialog.
    qa->add_option("--port", add->port, "TCP port (default 9100 for raw; lpr needs 515)");
    qa->add_option("--queue", add->queue, "LPR queue name (lpr)");
    qa->add_option("--uri", add->uri,
                   "Printer URI, ipp://HOST[:PORT]/PATH or ipps://HOST[:PORT]/PATH (ipp)");
    qa->add_option("--folder", add->folder, "Output folder (folder), stored as an absolute path");
    qa->add_option("--model", add->model, "Model name, as `models` lists it")->required();
    qa->add_option("--version", add->version,
                   "MinVersion of the model's version range (default: the first range)");
    qa->add_option("--description", add->description, "Description (at most 255 characters)");
    qa->add_option("--ticket", add->ticket,
                   "A listed job ticket of the model and version to attach to the queue");
    qa->callback([&ctx, add] { ctx.exitCode = RunQueueAdd(ctx, *add); });

    auto removeName = std::make_shared<std::string>();
    CLI::App* qr = queue->add_subcommand(
        "remove", "Remove the first queue of that name and save the queue list");
    qr->add_option("NAME", *removeName, "Queue name")->required();
    qr->callback([&ctx, removeName] { ctx.exitCode = RunQueueRemove(ctx, *removeName); });

    auto listQueue = std::make_shared<std::string>();
    CLI::App* tl = app.add_subcommand(
        "tickets", "Print the job tickets of a queue's model and version: name, tab, description");
    tl->add_option("QUEUE", *listQueue, "Queue name")->required();
    tl->callback([&ctx, listQueue] { ctx.exitCode = RunTickets(ctx, *listQueue); });

    CLI::App* ticket = app.add_subcommand("ticket", "Create or show a job ticket");
    // Exactly one of add or show must follow "ticket".
    ticket->require_subcommand(1);
    auto tadd = std::make_shared<TicketAddOptions>();
    CLI::App* ta = ticket->add_subcommand(
        "add",
        "Save a new job ticket of a queue's model and version, from the model's defaults or "
        "another ticket's values; never replaces an existing ticket file");
    ta->add_option("QUEUE", tadd->queue, "Queue name")->required();
    ta->add_option("NAME", tadd->name,
                   "Ticket name; cut to fit a file name (NAME.jt2 in 255 bytes), said on stderr")
        ->required();
    ta->add_option("--description", tadd->description,
                   "Description; cut to 255 characters, said on stderr");
    ta->add_option("--from", tadd->from, "Start from this listed ticket's values");
    ta->add_option("--set", tadd->sets,
                   "FIELD=VALUE or FIELD[index]=VALUE, written as text; may be repeated")
        ->allow_extra_args(false);
    ta->add_flag("--attach", tadd->attach, "Make it the queue's ticket and save the queue list");
    ta->callback([&ctx, tadd] { ctx.exitCode = RunTicketAdd(ctx, *tadd); });

    auto show = std::make_shared<std::pair<std::string, std::string>>();
    CLI::App* ts = ticket->add_subcommand(
        "show", "Print a listed job ticket loaded over the model's defaults, as its file is saved");
    ts->add_option("QUEUE", show->first, "Queue name")->required();
    ts->add_option("NAME", show->second, "Ticket name")->required();
    ts->callback([&ctx, show] { ctx.exitCode = RunTicketShow(ctx, show->first, show->second); });
}

}  // namespace quillon::cli
