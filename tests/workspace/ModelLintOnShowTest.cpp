// A queue's model is linted the first time the queue is shown; its errors are reported once and
// never keep the model from loading.
#include "WorkspaceSupport.h"
#include "core/workspace/WorkspaceTexts.h"

namespace quillon::test {
namespace {

// Two errors the component tolerates: a field of an unknown type (laid out as a text) and a
// released version outside the range.
constexpr char kFlawedModel[] =
    R"(<JTDescription xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<Miscellaneous><Model>Flawed</Model></Miscellaneous>
<Version MinVersion="3.0" MaxVersion="3.9" ReleasedVersions="3.0,4.0"><Data><JTData><DataItem name="JobTicket"><Field name="JTCopies" xsi:type="WordField" length="2" defaultValue="7"/><Field name="JTNote" xsi:type="NoteField" length="8"/></DataItem></JTData></Data></Version>
</JTDescription>)";

TEST_F(WorkspaceTest, AFlawedModelIsReportedOnceAndStillLoads) {
    WriteBytes(folders_.modelsFolder / "Flawed.xml", kFlawedModel);
    WriteQueues({Queue("A", "Flawed"), Queue("B", "Mini"), Queue("C", "Flawed")});
    Workspace& ws = Start();
    for (int row : {0, 1, 2, 0})
        ws.ShowQueueTickets(row);
    ASSERT_EQ(prompt_.told.size(), 1u);
    EXPECT_EQ(prompt_.told[0].second, text::ModelLintProblems(2));
    EXPECT_EQ(prompt_.told[0].second, "the model description has 2 problems; run quillon-cli lint");
    EXPECT_EQ(prompt_.told[0].first, MessageIcon::Warning);
    EXPECT_EQ(Copies(), 7);
}

}  // namespace
}  // namespace quillon::test
