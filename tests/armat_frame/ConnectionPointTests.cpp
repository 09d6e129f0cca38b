/*
 * Tests the single connection point an Armature exposes for _IArmatureEvents, through its
 * container, its enumerators and the cookies Advise hands out. The fixture creates an object and
 * keeps its container and point, and Connections() snapshots the current sinks by enumeration.
 * RecordingSink counts its references, records each name it receives and can run a callback
 * mid-event. That lets tests check that advising or unadvising during a Validate event, or
 * dropping the object's last reference inside one, leaves the point consistent and the library
 * unloadable.
 */
#include "FrameSupport.h"
#include "core/platform/FieldChangedSink.h"

namespace frame_test {
namespace {

class EventsPoint : public ::testing::Test {
protected:
    void SetUp() override {
        arm_ = Library::Get().Create();
        ASSERT_TRUE(arm_);
        ASSERT_EQ(arm_->QueryInterface(IID_IConnectionPointContainer, cpc_.PutVoid()), S_OK);
        ASSERT_EQ(cpc_->FindConnectionPoint(DIID__IArmatureEvents, cp_.Put()), S_OK);
    }

    std::uint32_t Advise(RecordingSink* sink) {
        std::uint32_t cookie = 0;
        EXPECT_EQ(cp_->Advise(sink, &cookie), S_OK);
        // A successful Advise must give a nonzero cookie; 0 is what a refused Advise writes back.
        EXPECT_NE(cookie, 0u);
        return cookie;
    }

    // Each enumerated connection carries its own reference on the sink, which is released at once
    // so refs in the tests reflects only the point's hold. The unk pointers returned are kept for
    // identity comparison only.
    std::vector<ConnectData> Connections() {
        ComPtr<IEnumConnections> e;
        EXPECT_EQ(cp_->EnumConnections(e.Put()), S_OK);
        std::vector<ConnectData> out;
        ConnectData d{};
        // Fetching one item with a null count is allowed; Next returns S_FALSE once the snapshot
        // is used up.
        while (e->Next(1, &d, nullptr) == S_OK) {
            out.push_back(d);
            d.unk->Release();
        }
        return out;
    }

    ComPtr<IArmature> arm_;
    ComPtr<IConnectionPointContainer> cpc_;
    ComPtr<IConnectionPoint> cp_;
};

TEST_F(EventsPoint, IsTheOnlyPointOfItsContainer) {
    ComPtr<IConnectionPoint> other;
    // Any IID other than the events interface gets CONNECT_E_NOCONNECTION and a null output.
    EXPECT_EQ(cpc_->FindConnectionPoint(IID_IDispatch, other.Put()), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(other);
    IID iid{};
    EXPECT_EQ(cp_->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(iid == DIID__IArmatureEvents);
    ComPtr<IConnectionPointContainer> back;
    EXPECT_EQ(cp_->GetConnectionPointContainer(back.Put()), S_OK);
    EXPECT_EQ(back.Get(), cpc_.Get());

    ComPtr<IEnumConnectionPoints> e;
    ASSERT_EQ(cpc_->EnumConnectionPoints(e.Put()), S_OK);
    IConnectionPoint* got[2] = {};
    // Seeded with a wrong value to prove Next writes the real count.
    ULONG fetched = 9;
    // Two are asked for but only one point exists, so the result is S_FALSE with a fetched count
    // of 1.
    EXPECT_EQ(e->Next(2, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(got[0], cp_.Get());
    got[0]->Release();
    EXPECT_EQ(e->Reset(), S_OK);
    // Skipping past the end also gives S_FALSE.
    EXPECT_EQ(e->Skip(2), S_FALSE);
    ComPtr<IEnumConnectionPoints> clone;
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Clone(clone.Put()), S_OK);
    EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);
    got[0]->Release();
    EXPECT_EQ(clone->Next(2, got, nullptr), E_POINTER);  // several items need a count
}

TEST_F(EventsPoint, AdviseRefusesWhatIsNotAnEventSink) {
    auto plain = RecordingSink::Create();
    // A sink that does not answer for the events interface is turned away.
    plain->offersEvents = false;
    std::uint32_t cookie = 77;
    EXPECT_EQ(cp_->Advise(plain.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    // The cookie is cleared to 0, and the refused sink keeps only its own reference.
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(plain->refs, 1u);
    EXPECT_EQ(cp_->Advise(nullptr, &cookie), E_POINTER);
    EXPECT_TRUE(Connections().empty());
}

TEST_F(EventsPoint, CookiesIdentifySinksUntilUnadvised) {
    auto a = RecordingSink::Create(), b = RecordingSink::Create();
    const std::uint32_t ca = Advise(a.Get()), cb = Advise(b.Get());
    EXPECT_NE(ca, cb);
    // 2 here means the test's own reference plus the one Advise took.
    EXPECT_EQ(a->refs, 2u);  // the point holds one reference

    auto conns = Connections();
    ASSERT_EQ(conns.size(), 2u);
    // Connections come back in the order they were advised.
    EXPECT_EQ(conns[0].cookie, ca);
    EXPECT_EQ(conns[0].unk, static_cast<IUnknown*>(a.Get()));
    EXPECT_EQ(conns[1].cookie, cb);

    // A cookie that was never issued is refused.
    EXPECT_EQ(cp_->Unadvise(cb + ca + 100), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(cp_->Unadvise(ca), S_OK);
    // A second Unadvise of the same cookie fails, and the point's reference on a was released only
    // once.
    EXPECT_EQ(cp_->Unadvise(ca), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(a->refs, 1u);
    // A new sink never gets a cookie that was handed out before.
    auto c = RecordingSink::Create();
    const std::uint32_t cc = Advise(c.Get());
    EXPECT_NE(cc, ca);
    EXPECT_NE(cc, cb);
    conns = Connections();
    ASSERT_EQ(conns.size(), 2u);
    EXPECT_EQ(conns[0].cookie, cb);
    EXPECT_EQ(conns[1].cookie, cc);
}

TEST_F(EventsPoint, EnumeratorIsASnapshotWithItsOwnReferences) {
    auto a = RecordingSink::Create(), b = RecordingSink::Create();
    const std::uint32_t ca = Advise(a.Get());
    Advise(b.Get());
    ComPtr<IEnumConnections> e;
    ASSERT_EQ(cp_->EnumConnections(e.Put()), S_OK);
    // Unadvising after the enumerator exists does not change its contents; the snapshot took its
    // own reference on each sink.
    EXPECT_EQ(cp_->Unadvise(ca), S_OK);
    EXPECT_EQ(a->refs, 2u);  // still held by the snapshot

    ConnectData d[3] = {};
    ULONG fetched = 0;
    EXPECT_EQ(e->Skip(1), S_OK);
    ComPtr<IEnumConnections> clone;
    // Cloned after Skip(1), so the clone starts at the same position as the original.
    ASSERT_EQ(e->Clone(clone.Put()), S_OK);
    // Only b is left after the skip, so asking for three gives one item and S_FALSE.
    EXPECT_EQ(e->Next(3, d, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(d[0].unk, static_cast<IUnknown*>(b.Get()));
    d[0].unk->Release();
    EXPECT_EQ(clone->Next(1, d, &fetched), S_OK);  // the clone kept the position
    EXPECT_EQ(d[0].unk, static_cast<IUnknown*>(b.Get()));
    d[0].unk->Release();
    e.Reset();
    clone.Reset();
    // Releasing both enumerators drops their references on a, leaving only the test's own.
    EXPECT_EQ(a->refs, 1u);
}

TEST_F(EventsPoint, FieldChangedReachesEverySinkWithItsOwnCopy) {
    auto a = RecordingSink::Create(), b = RecordingSink::Create(), c = RecordingSink::Create();
    a->answer = E_FAIL;  // a failing sink does not stop the others nor reach the caller
    Advise(a.Get());
    Advise(b.Get());
    Advise(c.Get());
    // Validate with a field name raises one FieldChanged per sink with that name. a's E_FAIL
    // answer does not stop b and c, and Validate still returns S_OK.
    EXPECT_EQ(arm_->Validate(Bstr("JTDuplex")), S_OK);
    for (auto* s : {a.Get(), b.Get(), c.Get()})
        EXPECT_EQ(s->names, std::vector<std::string>{"JTDuplex"});
    // An empty name raises no event, so b keeps its single entry.
    EXPECT_EQ(arm_->Validate(Bstr("")), S_OK);  // an empty name raises nothing
    EXPECT_EQ(b->names.size(), 1u);
}

TEST_F(EventsPoint, SinksMayUnadviseDuringTheEvent) {
    auto a = RecordingSink::Create(), b = RecordingSink::Create(), c = RecordingSink::Create();
    const std::uint32_t ca = Advise(a.Get());
    Advise(b.Get());
    const std::uint32_t cc = Advise(c.Get());
    // a removes itself and c; b adds d, which joins only the next event.
    auto d = RecordingSink::Create();
    // a removes c before c's turn, so c never hears X. d is added during X and first hears Y.
    // Delivery therefore skips sinks removed mid-event and leaves sinks added mid-event for the
    // next one.
    a->onEvent = [&] {
        EXPECT_EQ(cp_->Unadvise(ca), S_OK);
        EXPECT_EQ(cp_->Unadvise(cc), S_OK);
    };
    b->onEvent = [&] {
        // Only during the first event, so d is advised just once.
        if (b->names.size() == 1) Advise(d.Get());
    };
    EXPECT_EQ(arm_->Validate(Bstr("X")), S_OK);
    EXPECT_EQ(a->names.size(), 1u);
    EXPECT_EQ(b->names.size(), 1u);
    EXPECT_TRUE(c->names.empty());
    EXPECT_TRUE(d->names.empty());
    EXPECT_EQ(arm_->Validate(Bstr("Y")), S_OK);
    EXPECT_EQ(a->names.size(), 1u);
    EXPECT_EQ(b->names, (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(d->names, std::vector<std::string>{"Y"});
    // Only b and d remain after a and c unadvised.
    EXPECT_EQ(Connections().size(), 2u);
}

TEST_F(EventsPoint, HostMayReleaseTheObjectInsideTheEvent) {
    auto a = RecordingSink::Create();
    const std::uint32_t ca = Advise(a.Get());
    // Kept as a raw pointer because arm_ is released inside the callback.
    IArmature* raw = arm_.Get();
    a->onEvent = [&] {
        cp_->Unadvise(ca);
        cp_.Reset();
        cpc_.Reset();
        arm_.Reset();  // the host's last reference goes while Validate runs
    };
    // Validate must still finish and return S_OK after the object's last outside reference is
    // dropped during its own event. Afterward nothing is left keeping the library loaded.
    EXPECT_EQ(raw->Validate(Bstr("Z")), S_OK);
    EXPECT_EQ(a->names.size(), 1u);
    EXPECT_EQ(Library::Get().canUnloadNow(), S_OK);
}

TEST_F(EventsPoint, HostConnectionHelperDeliversNamesUntilDisconnected) {
    std::vector<std::string> seen;
    {
        quillon::FieldChangedConnection conn;
        // FieldChangedConnection advises a sink on Connect and hands each event's name to the
        // callback as UTF-8.
        ASSERT_EQ(conn.Connect(arm_.Get(), [&](const std::string& n) { seen.push_back(n); }), S_OK);
        EXPECT_TRUE(conn.Connected());
        EXPECT_EQ(Connections().size(), 1u);
        arm_->Validate(Bstr("JTStaple"));
        // Moving hands the connection over, so names keep arriving, including non-ASCII ones.
        // Destroying moved at the end of the scope removes the sink, so "after" is never seen.
        quillon::FieldChangedConnection moved = std::move(conn);
        arm_->Validate(Bstr("Ünïcode"));
    }
    EXPECT_TRUE(Connections().empty());
    arm_->Validate(Bstr("after"));
    EXPECT_EQ(seen, (std::vector<std::string>{"JTStaple", "Ünïcode"}));
    quillon::FieldChangedConnection none;
    // A null object is refused with E_POINTER.
    EXPECT_EQ(none.Connect(nullptr, nullptr), E_POINTER);
}

}  // namespace
}  // namespace frame_test
