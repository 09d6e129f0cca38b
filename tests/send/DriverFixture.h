// A submission as the main window would run it: a small model attached for a queue, its
// ticket record, the sniffer plug-ins of this build, and a scripted person who chooses files.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BuiltComponent.h"
#include "armat/RegistryFile.h"
#include "armat/Text.h"
#include "armat/VariantConvert.h"
#include "core/platform/HostIdentity.h"
#include "core/queues/PrintQueue.h"
#include "core/submit/LprJobNumbers.h"
#include "core/submit/SubmitDriver.h"
#include "core/tickets/ModelBinding.h"
#include "send/Peers.h"
#include "send/ScriptedSubmitUI.h"

namespace quillon::test {

// The scripted person of the transport tests, who also chooses files and can press Abort while
// a wait on the printer makes no progress.
class DriverUI : public ScriptedSubmitUI {
public:
    std::vector<std::string> files;
    bool confirm = true;
    int abortAfterIdlePumps = -1;  // Abort once this many pumps passed without a block

    bool ChooseFiles(std::vector<std::string>& paths) override {
        log.push_back("choose");
        paths = files;
        return confirm;
    }
    void PumpMessages() override {
        ScriptedSubmitUI::PumpMessages();
        if (blocks != lastBlocks_) {
            lastBlocks_ = blocks;
            idlePumps_ = 0;
        } else if (abortAfterIdlePumps > 0 && ++idlePumps_ >= abortAfterIdlePumps) {
            RequestAbort();
        }
    }
    // The log entries that begin with prefix.
    std::vector<std::string> Entries(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& e : log)
            if (e.rfind(prefix, 0) == 0) out.push_back(e.substr(prefix.size()));
        return out;
    }

private:
    int lastBlocks_ = 0;
    int idlePumps_ = 0;
};

// A model with the four fields the driver fills, a header "BEGIN <name> <size>" and a trailer
// "END <name>", and sniffers for emulation 1 (PDF) and 2 (TIFF) from the library dll.
inline std::string DriverModelXml(const std::string& dll = "signature.so") {
    return R"(<?xml version="1.0"?>
<JTDescription xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<Miscellaneous><Model>Test</Model></Miscellaneous>
<Version MinVersion="1.0" MaxVersion="1.9">
<Data><JTData><DataItem name="T">
<Field name="JTEmulation" xsi:type="LongField" length="4" defaultValue="1"/>
<Field name="JTFileName" xsi:type="StringField" length="64" defaultValue=""/>
<Field name="JTDataSize" xsi:type="LongField" length="4" defaultValue="0"/>
<Field name="JTIPAddress" xsi:type="StringField" length="16" defaultValue=""/>
</DataItem></JTData></Data>
<JobTickets><JTCommandSet>
<Begin><Format PositionStart="true" Description="BEGIN %JTFileName% %JTDataSize%"/></Begin>
<End><Format Description="END %JTFileName%"/></End>
</JTCommandSet></JobTickets>
<SnifferList><Sniffer DLLName=")" +
           dll +
           R"("><Emulation Name="PDF" Value="1"/><Signature hexData="255044462D"/></Sniffer><Sniffer DLLName=")" +
           dll +
           R"("><Emulation Name="TIFF" Value="2"/><Signature hexData="49492A00"/></Sniffer></SnifferList>
</Version>
</JTDescription>
)";
}

inline std::string Pdf(const std::string& body) {
    return "%PDF-1.4\n" + body;
}

// A queue with the test model attached and a ticket selected, as the main window lends it.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltComponent();
        ASSERT_FALSE(dir.Path().empty());
        AttachModel(DriverModelXml());
        queue.name = "Q";
        queue.model = "Test";
        queue.version = "1.0";
        queue.ticketName = "T1";
        queue.ipAddress = 0x7F000001;
        state.currentQueue = &queue;
        state.takeLprJobNumber = [this] { return TakeLprJobNumber(jobNumberFile(), {}); };
        state.sniffersFolder = std::string(QUILLON_BIN_DIR) + "/Sniffers";
        // Long enough for the real peers on a busy machine; the tests of a timeout shorten it.
        state.timeouts.connect = std::chrono::seconds(20);
        state.timeouts.idle = std::chrono::seconds(20);
    }

    void AttachModel(const std::string& xml) {
        const std::string path = dir / "Test.xml";
        WriteBytes(path, xml);
        binding.DetachModel(nullptr);
        ASSERT_TRUE(binding.AttachModel(path, "1.0", nullptr, {}));
        state.model = &binding;
    }

    void SetEmulation(std::int32_t value) {
        binding.Component()->put_FieldValue(armat::Bstr("JTEmulation"), 0,
                                            armat::Variant::I4(value));
    }
    std::string FieldText(const char* name) {
        armat::Variant v;
        binding.Component()->get_FieldValue(armat::Bstr(name), 0, &v);
        std::string text;
        armat::VariantToUtf8(v, &text);
        return text;
    }

    std::filesystem::path jobNumberFile() const { return dir / "LprJobNumber"; }
    // The number the next LPR job will take.
    int NextJobNumber() const { return std::stoi(ReadBytes(jobNumberFile())); }

    // A file in the scratch folder; its full path.
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = dir / name;
        WriteBytes(path, bytes);
        return path;
    }

    // What the test model renders around a file; a command after the first of the file
    // starts on a new line.
    static std::string Framed(const std::string& name, const std::string& bytes) {
        return "BEGIN " + name + " " + std::to_string(bytes.size()) + "\n" + bytes + "\r\nEND " +
               name;
    }

    PlainTempDir dir;
    ModelBinding binding;
    CPrintQueue queue;
    SubmitState state;
    DriverUI ui;
};

// A folder queue, so that what is sent can be seen without a peer.
class FolderDriverTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        queue.type = kQueueFolder;
        queue.queueOrFolder = dir / "out";
        std::filesystem::create_directory(queue.queueOrFolder);
    }
};

}  // namespace quillon::test
