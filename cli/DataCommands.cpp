// models, queues, queue add/remove, tickets, ticket add/show: the program's data without a
// screen, through the same core functions the main window uses.
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "armat/Text.h"
#include "cli/CliContext.h"
#include "core/platform/Folders.h"
#include "core/platform/PathNames.h"
#include "core/queues/QueueChecks.h"
#include "core/queues/QueueListFile.h"
#include "core/tickets/ModelBinding.h"
#include "core/tickets/ModelDescription.h"
#include "core/tickets/TicketFiles.h"

namespace quillon::cli {

namespace {

const MessageSink kStderr = [](MessageIcon, const std::string& text) { std::cerr << text << "\n"; };

int Fail(const std::string& text) {
    std::cerr << text << "\n";
    return 1;
}

bool Refuse(const std::string& text) {
    std::cerr << text << "\n";
    return false;
}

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

CPrintQueue* FindQueue(std::vector<CPrintQueue>& queues, const std::string& name) {
    for (CPrintQueue& q : queues) {
        if (q.name == name) return &q;
    }
    return nullptr;
}

// Everything a ticket command works on: the folders, the queue list, the queue and its model
// attached to a component.
struct TicketSession {
    Folders folders;
    std::vector<CPrintQueue> queues;
    CPrintQueue* queue = nullptr;
    std::filesystem::path ticketFolder;
    ModelBinding binding;
    CJobTicket ticket;
};

// Resolves the folders, finds the queue and attaches its model; prints the reason and gives
// false on failure.
bool OpenTicketSession(const CliContext& ctx, const std::string& queueName, TicketSession& s) {
    auto folders = ResolveFolders(ctx.installDir, ctx.userDir, kStderr);
    if (!folders) return false;
    s.folders = *folders;
    s.queues = LoadQueueList(s.folders.QueueListFile(), kStderr).queues;
    s.queue = FindQueue(s.queues, queueName);
    if (!s.queue) return Refuse("No queue is named \"" + queueName + "\".");
    const PathResult model = s.folders.ModelFile(s.queue->model);
    if (!model) return Refuse(model.error);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(model.path, ec))
        return Refuse("The model description " + model.path.string() + " does not exist.");
    const PathResult folder = s.folders.ModelTicketFolder(s.queue->model);
    if (!folder) return Refuse(folder.error);
    s.ticketFolder = folder.path;
    if (!s.binding.AttachModel(model.path, s.queue->version, &s.ticket, kStderr)) {
        if (s.binding.Component())
            Refuse("The model \"" + s.queue->model + "\" has no job ticket record for version \"" +
                   s.queue->version + "\".");
        return false;
    }
    return true;
}

// --- models, queues -------------------------------------------------------------------------

int RunModels(const CliContext& ctx) {
    auto folders = ResolveFolders(ctx.installDir, ctx.userDir, kStderr);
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
    auto folders = ResolveFolders(ctx.installDir, ctx.userDir, kStderr);
    if (!folders) return 1;
    for (const CPrintQueue& q : LoadQueueList(folders->QueueListFile(), kStderr).queues) {
        const char* type = TypeName(q.type);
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
    std::optional<int> port;
    std::optional<std::string> queue;
    std::optional<std::string> folder;
    std::string model;
    std::optional<std::string> version;
    std::string description;
    std::string ticket;
};

int RunQueueAdd(const CliContext& ctx, const QueueAddOptions& o) {
    auto folders = ResolveFolders(ctx.installDir, ctx.userDir, kStderr);
    if (!folders) return 1;
    std::vector<CPrintQueue> queues = LoadQueueList(folders->QueueListFile(), kStderr).queues;

    QueueDialogValues v;
    v.name = o.name;
    v.description = o.description;
    v.type = o.type == "lpr" ? kQueueLpr : o.type == "folder" ? kQueueFolder : kQueueRaw;
    v.port = v.type == kQueueLpr ? 515 : 9100;
    if (o.port) {
        if (*o.port < 0 || *o.port > 65535) return Fail("The Port Number value is invalid !");
        v.port = static_cast<std::uint16_t>(*o.port);
    }
    if (o.queue && v.type != kQueueLpr) return Fail("--queue applies to LPR queues only.");
    if (o.folder && v.type != kQueueFolder) return Fail("--folder applies to folder queues only.");
    v.queueOrFolder = v.type == kQueueLpr ? o.queue.value_or("") : o.folder.value_or("");
    if (!o.address.empty() && !ParseIpAddress(o.address, &v.ipAddress))
        return Fail("The IP address is invalid !");

    // A model counts as chosen only when the model list holds it.
    const std::vector<std::string> models = ListModels(folders->modelsFolder);
    if (std::find(models.begin(), models.end(), o.model) != models.end()) {
        v.model = o.model;
        const PathResult file = folders->ModelFile(o.model);
        if (!file) return Fail(file.error);
        const std::vector<ModelVersionEntry> versions =
            SortedVersionList(ListModelVersions(file.path));
        if (o.version) {
            auto it = std::find_if(versions.begin(), versions.end(),
                                   [&](const auto& e) { return e.minVersion == *o.version; });
            if (it == versions.end())
                return Fail("The model \"" + o.model + "\" has no version range beginning with \"" +
                            *o.version + "\".");
            v.versionText = it->displayText;
        } else if (const auto first = PreselectedVersion(versions, "")) {
            // Without --version the dialog's choice for a new queue: the first entry.
            v.versionText = versions[*first].displayText;
        }
    }
    if (auto problem = CheckQueueDialog(v, queues, nullptr)) return Fail(*problem);
    if (!o.ticket.empty()) {
        if (auto err = CheckPathName(o.ticket, "job ticket")) return Fail(*err);
    }
    CPrintQueue record;
    ApplyQueueDialog(v, record);
    record.ticketName = o.ticket;
    queues.push_back(std::move(record));
    return SaveQueueList(folders->QueueListFile(), queues, kStderr) ? 0 : 1;
}

int RunQueueRemove(const CliContext& ctx, const std::string& name) {
    auto folders = ResolveFolders(ctx.installDir, ctx.userDir, kStderr);
    if (!folders) return 1;
    std::vector<CPrintQueue> queues = LoadQueueList(folders->QueueListFile(), kStderr).queues;
    const auto it = std::find_if(queues.begin(), queues.end(),
                                 [&](const CPrintQueue& q) { return q.name == name; });
    if (it == queues.end()) return Fail("No queue is named \"" + name + "\".");
    queues.erase(it);
    return SaveQueueList(folders->QueueListFile(), queues, kStderr) ? 0 : 1;
}

// --- tickets, ticket add / show -------------------------------------------------------------

int RunTickets(const CliContext& ctx, const std::string& queueName) {
    TicketSession s;
    if (!OpenTicketSession(ctx, queueName, s)) return 1;
    for (const TicketRow& row :
         ListTicketRows(s.ticketFolder, s.queue->model, s.queue->version, kStderr))
        std::cout << row.name << "\t" << row.description << "\n";
    return 0;
}

struct TicketAddOptions {
    std::string queue;
    std::string name;
    std::string description;
    std::string from;
    std::vector<std::string> sets;
    bool attach = false;
};

// FIELD=VALUE or FIELD[index]=VALUE, written as text through FieldValue.
int SetField(armat::IArmature* component, const std::string& assignment) {
    const auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0)
        return Fail("--set takes FIELD=VALUE, not \"" + assignment + "\".");
    std::string field = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);
    std::uint16_t index = 0;
    if (const auto open = field.find('['); open != std::string::npos && field.back() == ']') {
        const std::string digits = field.substr(open + 1, field.size() - open - 2);
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(digits) > 65535)
            return Fail("The element index of \"" + field + "\" is not a number from 0 to 65535.");
        index = static_cast<std::uint16_t>(std::stoul(digits));
        field.resize(open);
    }
    // An unknown name leaves the kind untouched, and a write to it would do nothing.
    std::uint16_t kind = 0xFFFF;
    component->GetFieldType(armat::Bstr(field), &kind);
    if (kind == 0xFFFF) return Fail("The model has no field named \"" + field + "\".");
    const armat::HRESULT hr = component->put_FieldValue(
        armat::Bstr(field), index, armat::Variant::Str(armat::Utf8ToUtf16(value)));
    if (armat::FAILED(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        return Fail("Cannot set " + field + " to \"" + value + "\" (" + code + ").");
    }
    return 0;
}

int RunTicketAdd(const CliContext& ctx, const TicketAddOptions& o) {
    TicketSession s;
    if (!OpenTicketSession(ctx, o.queue, s)) return 1;
    std::vector<std::string> existing;
    for (const TicketRow& row :
         ListTicketRows(s.ticketFolder, s.queue->model, s.queue->version, kStderr))
        existing.push_back(row.name);
    if (auto problem = CheckNewTicketName(o.name, existing)) return Fail(problem->text);
    const std::string name = CutTicketName(o.name);
    // A file of that name holding a ticket of another version is not listed; keep it too.
    if (TicketFileExists(s.ticketFolder, name))
        return Fail("A job ticket with this name already exists !");

    if (!o.from.empty() && !LoadTicket(o.from, s.ticket, s.binding, s.ticketFolder, {}, kStderr))
        return Fail("The job ticket \"" + o.from + "\" cannot be loaded.");
    for (const std::string& assignment : o.sets) {
        if (SetField(s.binding.Component(), assignment) != 0) return 1;
    }
    s.ticket.name = name;
    s.ticket.description = o.description;
    s.ticket.model = s.queue->model;
    s.ticket.version = s.queue->version;
    s.ticket.dataSize = s.binding.RecordSize();
    if (!SaveTicket(s.ticket, s.binding, s.folders, s.ticketFolder, {}, kStderr)) return 1;
    if (o.attach) {
        s.queue->ticketName = name;
        if (!SaveQueueList(s.folders.QueueListFile(), s.queues, kStderr)) return 1;
    }
    return 0;
}

int RunTicketShow(const CliContext& ctx, const std::string& queueName, const std::string& name) {
    TicketSession s;
    if (!OpenTicketSession(ctx, queueName, s)) return 1;
    if (!LoadTicket(name, s.ticket, s.binding, s.ticketFolder, {}, kStderr))
        return Fail("The job ticket \"" + name + "\" of the model \"" + s.queue->model +
                    "\" cannot be loaded.");
    const auto text = TicketFileText(s.ticket, s.binding.Component(), kStderr);
    if (!text) return 1;
    std::cout << *text;
    return 0;
}

}  // namespace

void AddDataCommands(CLI::App& app, CliContext& ctx) {
    app.add_subcommand("models", "List every version range of every model description")
        ->callback([&ctx] { ctx.exitCode = RunModels(ctx); });
    app.add_subcommand("queues", "List the print queues in their order")->callback([&ctx] {
        ctx.exitCode = RunQueues(ctx);
    });

    CLI::App* queue = app.add_subcommand("queue", "Add or remove a print queue");
    queue->require_subcommand(1);
    auto add = std::make_shared<QueueAddOptions>();
    CLI::App* qa = queue->add_subcommand("add", "Append a print queue and save the queue list");
    qa->add_option("NAME", add->name, "Queue name")->required();
    qa->add_option("--type", add->type, "Transport")
        ->required()
        ->check(CLI::IsMember({"raw", "lpr", "folder"}));
    qa->add_option("--address", add->address, "Printer IPv4 address, A.B.C.D");
    qa->add_option("--port", add->port, "TCP port (default 9100 for raw, 515 for lpr)");
    qa->add_option("--queue", add->queue, "LPR queue name");
    qa->add_option("--folder", add->folder, "Output folder");
    qa->add_option("--model", add->model, "Model name")->required();
    qa->add_option("--version", add->version,
                   "MinVersion of the model's version range (default: the first range)");
    qa->add_option("--description", add->description, "Description");
    qa->add_option("--ticket", add->ticket, "Name of the attached job ticket");
    qa->callback([&ctx, add] { ctx.exitCode = RunQueueAdd(ctx, *add); });

    auto removeName = std::make_shared<std::string>();
    CLI::App* qr = queue->add_subcommand("remove", "Remove a print queue and save the queue list");
    qr->add_option("NAME", *removeName, "Queue name")->required();
    qr->callback([&ctx, removeName] { ctx.exitCode = RunQueueRemove(ctx, *removeName); });

    auto listQueue = std::make_shared<std::string>();
    CLI::App* tl =
        app.add_subcommand("tickets", "List the job tickets of a queue's model and version");
    tl->add_option("QUEUE", *listQueue, "Queue name")->required();
    tl->callback([&ctx, listQueue] { ctx.exitCode = RunTickets(ctx, *listQueue); });

    CLI::App* ticket = app.add_subcommand("ticket", "Create or show a job ticket");
    ticket->require_subcommand(1);
    auto tadd = std::make_shared<TicketAddOptions>();
    CLI::App* ta = ticket->add_subcommand("add", "Save a new job ticket for a queue's model");
    ta->add_option("QUEUE", tadd->queue, "Queue name")->required();
    ta->add_option("NAME", tadd->name, "Ticket name")->required();
    ta->add_option("--description", tadd->description, "Description");
    ta->add_option("--from", tadd->from, "Start from this ticket's values instead of the defaults");
    ta->add_option("--set", tadd->sets, "FIELD=VALUE or FIELD[index]=VALUE, written as text")
        ->allow_extra_args(false);
    ta->add_flag("--attach", tadd->attach, "Make it the queue's ticket");
    ta->callback([&ctx, tadd] { ctx.exitCode = RunTicketAdd(ctx, *tadd); });

    auto show = std::make_shared<std::pair<std::string, std::string>>();
    CLI::App* ts = ticket->add_subcommand("show", "Print a job ticket file as it would be saved");
    ts->add_option("QUEUE", show->first, "Queue name")->required();
    ts->add_option("NAME", show->second, "Ticket name")->required();
    ts->callback([&ctx, show] { ctx.exitCode = RunTicketShow(ctx, show->first, show->second); });
}

}  // namespace quillon::cli
