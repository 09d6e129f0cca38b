// fields and defaults: a model description's record layout and default record, as the
// component lays them out for a model version.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "armat/Armature.h"
#include "armat/ArmatureLayout.h"
#include "armat/ComPtr.h"
#include "armat/Text.h"
#include "armat/XmlDocument.h"
#include "cli/CliContext.h"
#include "core/platform/ComponentActivation.h"
#include "core/platform/XmlLoad.h"
#include "core/tickets/ModelBinding.h"

namespace quillon::cli {

using namespace armat;
using quillon::MessageIcon;

namespace {

// dataItem is set only through the fields subcommand's --dataitem option, so defaults always
// attaches with an empty data item.
struct ModelOptions {
    std::string file;
    std::string version;
    std::string dataItem;
};

// Formats an HRESULT as 0x and eight uppercase hex digits. The 16-byte buffer holds those ten
// characters and the terminator.
std::string Hex(HRESULT hr) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

// Message sink for loading the XML. It ignores the icon and writes the text to stderr.
void PrintMessage(MessageIcon, const std::string& text) {
    std::cerr << text << "\n";
}

// Loads the description and lays it out the way the program attaches a model: XMLDOM,
// SetVersion, AttachItems("/JTDescription", data item). Prints the reason and gives
// nothing on failure.
ComPtr<IArmature> AttachModel(const ModelOptions& o) {
    ComPtr<IXmlDocument> doc = quillon::LoadXmlDocument(o.file, PrintMessage);
    if (!doc) return nullptr;
    ComPtr<IArmature> armature;
    std::string why;
    const HRESULT hr =
        quillon::CreateInstance(CLSID_Armature, IID_IArmature, armature.PutVoid(), &why);
    if (FAILED(hr)) {
        std::cerr << "cannot create the Armature component (" << Hex(hr) << "): " << why << "\n";
        return nullptr;
    }
    // Each step runs only if the one before it succeeded, so the code printed below belongs to the
    // first step that failed.
    HRESULT step = armature->put_XMLDOM(doc.Get());
    if (SUCCEEDED(step)) step = armature->SetVersion(Bstr(o.version));
    if (SUCCEEDED(step)) step = armature->AttachItems(Bstr("/JTDescription"), Bstr(o.dataItem));
    if (FAILED(step)) {
        std::cerr << o.file << ": the component could not lay out the description (" << Hex(step)
                  << ")\n";
        return nullptr;
    }
    // S_FALSE passes the FAILED test above, so it is checked separately and treated as a missing
    // /JTDescription element.
    if (step == S_FALSE) {
        std::cerr << o.file << ": no /JTDescription element\n";
        return nullptr;
    }
    return armature;
}

// Attaches the model and gets the layout interface from the same component. Each field is printed
// through the EnumFields callback in the order the component gives them, followed by the record
// size.
int PrintFields(const ModelOptions& o) {
    ComPtr<IArmature> armature = AttachModel(o);
    if (!armature) return 1;
    ComPtr<IArmatureLayout> layout;
    if (FAILED(armature.As(IID_IArmatureLayout, &layout))) {
        std::cerr << "the Armature component does not describe its layout\n";
        return 1;
    }
    layout->EnumFields(
        [](void*, const FieldLayout& f) {
            std::cout << f.name << '\t' << f.kind << '\t' << f.offset << '\t' << f.elementSize
                      << '\t' << f.elementCount << '\n';
            return true;
        },
        nullptr);
    std::int32_t size = 0;
    armature->GetSize(&size);
    std::cout << "size\t" << size << '\n';
    return 0;
}

int PrintDefaults(const ModelOptions& o) {
    ComPtr<IArmature> armature = AttachModel(o);
    if (!armature) return 1;
    std::int32_t size = 0;
    armature->GetSize(&size);
    // A record larger than kMaxRecordBytes is refused before any buffer is allocated.
    if (size > quillon::kMaxRecordBytes) {
        std::cerr << o.file << ": the record of " << size << " bytes is larger than "
                  << quillon::kMaxRecordBytes << " bytes\n";
        return 1;
    }
    // The buffer holds size bytes plus one, all zeroed. A negative size is clamped to zero, so the
    // buffer always has at least one byte.
    std::vector<std::uint8_t> record(static_cast<std::size_t>(std::max(size, 0)) + 1, 0);
    armature->GetDefaultData(record.data());

    // The text form is only written by appending to an existing file.
    std::string name =
        (std::filesystem::temp_directory_path() / "quillon-defaults-XXXXXX").string();
    // mkstemp creates and opens the file. Closing it at once leaves an empty file that already
    // exists, which SaveToTXTFile can append to.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        std::cerr << "cannot create a temporary file\n";
        return 1;
    }
    ::close(fd);
    const HRESULT hr = armature->SaveToTXTFile(Bstr(name));
    int status = 0;
    if (FAILED(hr)) {
        std::cerr << "cannot write the default record (" << Hex(hr) << ")\n";
        status = 1;
    } else {
        // Copies the saved text to stdout unchanged. The temporary file is removed whether or not
        // the save succeeded.
        std::ifstream in(name, std::ios::binary);
        std::cout << in.rdbuf();
        std::cout.flush();
    }
    std::remove(name.c_str());
    return status;
}

void AddModelOptions(CLI::App* cmd, ModelOptions& o) {
    cmd->add_option("MODEL.xml", o.file, "Model description file")->required();
    cmd->add_option("--version", o.version, "Model version, such as 3.0")->required();
}

}  // namespace

// The option structs are static so the later callbacks can reach them after this function returns.
// ctx is captured by reference, so it must outlive command-line parsing.
void AddArmatCommands(CLI::App& app, CliContext& ctx) {
    static ModelOptions fields, defaults;
    CLI::App* f = app.add_subcommand(
        "fields",
        "Print the record layout: one line per field in FieldTable order (name, kind code, "
        "offset, element size, element count, tab-separated), then the record size");
    AddModelOptions(f, fields);
    f->add_option("--dataitem", fields.dataItem, "DataItem name (default: the first)");
    // The subcommand's result reaches the caller only through ctx.exitCode.
    f->callback([&ctx] { ctx.exitCode = PrintFields(fields); });

    CLI::App* d =
        app.add_subcommand("defaults", "Print the default record in the text form of ticket files");
    AddModelOptions(d, defaults);
    d->callback([&ctx] { ctx.exitCode = PrintDefaults(defaults); });
}

}  // namespace quillon::cli
