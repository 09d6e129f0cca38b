// Sniffer lists of hostile descriptions, through AttachModel: signatures that are not
// hexadecimal or too long, numbers beyond 32 bits, and library names that point out of the
// sniffers folder, which are never loaded.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostileSupport.h"
#include "core/submit/SnifferPlugin.h"
#include "core/tickets/ModelBinding.h"

namespace quillon::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HostileSniffers, SignaturesAndNamesFromAHostileList) {
    RegisterBuiltComponent();
    const std::string longest(2 * 65533, 'a');  // the longest signature there may be
    const std::string tooLong(2 * 65534, 'a');
    const std::string sniffers =
        "<SnifferList>"
        "<Sniffer DLLName='pcl.so'><E Name='PCL' Value='99999999999'/>"
        "<S hexData='1b4'/><S hexData='zz'/><S hexData='1B45'/><S hexData=' 1b'/>"
        "<S hexData='" +
        tooLong + "'/><S hexData='" + longest +
        "'/><S/></Sniffer>"
        "<Sniffer DLLName='../../../bin/sh'><E Name='X' Value='-99999999999'/></Sniffer>"
        "<Sniffer DLLName='/tmp/evil.so'/>"
        "<Sniffer DLLName='t.so'>text first<S hexData='41'/></Sniffer>"
        "</SnifferList>";
    TempDir dir;
    WriteBytes(dir / "Model.xml",
               Description("<Field name='F' xsi:type='ByteField' length='1'/>", sniffers));
    ModelBinding binding;
    RecordingSink rec;
    ASSERT_TRUE(binding.AttachModel(dir / "Model.xml", "1.0", nullptr, rec.sink()));
    EXPECT_TRUE(rec.messages.empty());

    const auto& entries = binding.Sniffers().Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].dllName, "pcl.so");
    EXPECT_EQ(entries[0].name, "PCL");
    EXPECT_EQ(entries[0].value, INT_MAX);
    // An odd final digit is dropped; texts with other characters, or too long, are left out.
    ASSERT_EQ(entries[0].signatures.size(), 4u);
    EXPECT_EQ(entries[0].signatures[0], (Bytes{0x00, 0x01, 0x1B}));
    EXPECT_EQ(entries[0].signatures[1], (Bytes{0x00, 0x02, 0x1B, 0x45}));
    Bytes longestBytes(2 + 65533, 0xAA);
    longestBytes[0] = 0xFF;
    longestBytes[1] = 0xFD;
    EXPECT_EQ(entries[0].signatures[2], longestBytes);
    EXPECT_EQ(entries[0].signatures[3], (Bytes{0x00, 0x00}));

    EXPECT_EQ(entries[1].dllName, "../../../bin/sh");
    EXPECT_EQ(entries[1].value, INT_MIN);
    EXPECT_TRUE(entries[1].signatures.empty());

    // A text node as first child gives an entry without name or value.
    EXPECT_EQ(entries[2].dllName, "t.so");
    EXPECT_EQ(entries[2].name, "");
    EXPECT_EQ(entries[2].value, 0);
    EXPECT_EQ(entries[2].signatures, (std::vector<Bytes>{{0x00, 0x01, 0x41}}));

    // Names that leave the sniffers folder are never handed to the loader.
    for (const char* name : {"../../../bin/sh", "/tmp/evil.so", "..", "a/b.so"}) {
        SnifferPlugin plugin;
        std::string reason;
        EXPECT_EQ(plugin.Load(dir.path().string(), name, &reason),
                  SnifferPlugin::LoadResult::NotLoadable)
            << name;
        EXPECT_FALSE(plugin.IsLoaded());
    }
}

}  // namespace
}  // namespace quillon::test
