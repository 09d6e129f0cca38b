/*
 * Tests the class object and the Armature instances it makes. It covers which class and interface
 * ids getClassObject and CreateInstance accept, that aggregation is allowed only when IUnknown is
 * requested, and that every interface an object answers for shares one identity. Outer is a
 * minimal aggregating object that sends all but IUnknown to its inner object. The Module test
 * tallies what keeps canUnloadNow at S_FALSE: live objects, enumerators and LockServer locks, but
 * not a held factory.
 */
#include "FrameSupport.h"
#include "armat/ArmatureLayout.h"
#include "armat/RegistryFile.h"

namespace frame_test {
namespace {

const IID kUnknownIid = {0x12345678, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Returns the IUnknown pointer COM identity is judged by. The reference QueryInterface added is
// dropped at once, so the pointer is only good while p's object lives.
IUnknown* Identity(IUnknown* p) {
    IUnknown* id = nullptr;
    EXPECT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&id)), S_OK);
    id->Release();
    return id;
}

TEST(ClassFactory, RefusesOtherClassesAndInterfaces) {
    const Library& lib = Library::Get();
    // Points at itself so the test can see a refusal overwrite it with null.
    void* out = &out;
    EXPECT_EQ(lib.getClassObject(kUnknownIid, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    out = &out;
    EXPECT_EQ(lib.getClassObject(CLSID_Armature, IID_IArmature, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(lib.getClassObject(CLSID_Armature, IID_IClassFactory, nullptr), E_POINTER);

    ComPtr<IClassFactory> f = lib.Factory();
    ComPtr<IUnknown> unk;
    EXPECT_EQ(lib.getClassObject(CLSID_Armature, IID_IUnknown, unk.PutVoid()), S_OK);
    // The class object asked for as IUnknown is the same object as the factory.
    EXPECT_EQ(static_cast<void*>(unk.Get()), static_cast<void*>(f.Get()));
    EXPECT_EQ(f->CreateInstance(nullptr, kUnknownIid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST(ClassFactory, AggregationMustAskForIUnknown) {
    ComPtr<IClassFactory> f = Library::Get().Factory();
    auto outer = RecordingSink::Create();  // any object will do as the outer
    for (const IID* iid : {&IID_IArmature, &IID_IDispatch, &IID_IConnectionPointContainer}) {
        void* out = &out;
        // With an outer object, only IUnknown may be requested. Each other IID is refused with a
        // null output, no reference is left on the outer, and no object stays alive.
        EXPECT_EQ(f->CreateInstance(outer.Get(), *iid, &out), CLASS_E_NOAGGREGATION);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(outer->refs, 1u);
    EXPECT_EQ(Library::Get().canUnloadNow(), S_OK);
}

// An outer object that aggregates an Armature and exposes its interfaces as its own.
class Outer final : public IUnknown {
public:
    ComPtr<IUnknown> inner;
    ULONG refs = 1;
    // Answers IUnknown itself and passes every other request to the inner object's non-delegating
    // IUnknown, the pointer CreateInstance put into inner.
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (iid == IID_IUnknown) {
            *out = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return ++refs; }
    // Never deletes, since the object lives on the test's stack; the count is only checked.
    ULONG Release() override { return --refs; }  // lives on the stack
};

TEST(ClassFactory, AggregatedObjectDelegatesToItsOuter) {
    Outer outer;
    ASSERT_EQ(Library::Get().Factory()->CreateInstance(&outer, IID_IUnknown, outer.inner.PutVoid()),
              S_OK);
    EXPECT_EQ(outer.refs, 1u);  // the inner holds no reference on its outer

    ComPtr<IArmature> arm;
    ASSERT_EQ(outer.QueryInterface(IID_IArmature, arm.PutVoid()), S_OK);
    // The inner's interfaces forward AddRef to the outer, so the new reference shows on
    // outer.refs.
    EXPECT_EQ(outer.refs, 2u);  // the reference is counted by the outer
    // Asking the inner's interface for IUnknown yields the outer, so identity is the outer's.
    EXPECT_EQ(Identity(arm.Get()), &outer);
    ComPtr<IConnectionPointContainer> cpc;
    ASSERT_EQ(arm->QueryInterface(IID_IConnectionPointContainer, cpc.PutVoid()), S_OK);
    EXPECT_EQ(Identity(cpc.Get()), &outer);
    cpc.Reset();
    arm.Reset();
    EXPECT_EQ(outer.refs, 1u);

    EXPECT_EQ(Library::Get().canUnloadNow(), S_FALSE);
    outer.inner.Reset();  // the non-delegating release destroys the inner object
    EXPECT_EQ(Library::Get().canUnloadNow(), S_OK);
}

TEST(ArmatureObject, AnswersForItsInterfacesWithOneIdentity) {
    ComPtr<IArmature> arm = Library::Get().Create();
    ASSERT_TRUE(arm);
    IUnknown* id = Identity(arm.Get());
    struct Case {
        const IID* iid;
        HRESULT hr;
    };
    const Case cases[] = {
        {&IID_IUnknown, S_OK},
        {&IID_IDispatch, S_OK},
        {&IID_IArmature, S_OK},
        {&IID_ISupportErrorInfo, S_OK},
        {&IID_IConnectionPointContainer, S_OK},
        {&IID_IArmatureLayout, S_OK},
        {&IID_IConnectionPoint, E_NOINTERFACE},
        {&IID_IClassFactory, E_NOINTERFACE},
        {&DIID__IArmatureEvents, E_NOINTERFACE},
        {&kUnknownIid, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GuidToString(*c.iid));
        ComPtr<IUnknown> p;
        EXPECT_EQ(arm->QueryInterface(*c.iid, p.PutVoid()), c.hr);
        // Each success returns a non-null pointer whose identity matches the object's; each
        // refusal leaves the output null.
        EXPECT_EQ(static_cast<bool>(p), c.hr == S_OK);
        if (p) {
            EXPECT_EQ(Identity(p.Get()), id);
        }
    }
    // IDispatch is the dual interface itself.
    ComPtr<IDispatch> disp;
    ASSERT_EQ(arm->QueryInterface(IID_IDispatch, disp.PutVoid()), S_OK);
    // The same pointer, because IArmature is a dual interface rather than a separate IDispatch.
    EXPECT_EQ(static_cast<void*>(disp.Get()), static_cast<void*>(arm.Get()));
    // A null output pointer is refused with E_POINTER.
    EXPECT_EQ(arm->QueryInterface(IID_IArmature, nullptr), E_POINTER);
}

TEST(ArmatureObject, ReportsErrorInformationForIArmatureOnly) {
    ComPtr<IArmature> arm = Library::Get().Create();
    ComPtr<ISupportErrorInfo> sei;
    ASSERT_EQ(arm->QueryInterface(IID_ISupportErrorInfo, sei.PutVoid()), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IID_IArmature), S_OK);
    // Every interface other than IArmature answers S_FALSE.
    for (const IID* iid :
         {&IID_IDispatch, &IID_IUnknown, &IID_IConnectionPointContainer, &DIID__IArmatureEvents})
        EXPECT_EQ(sei->InterfaceSupportsErrorInfo(*iid), S_FALSE);
}

TEST(Module, CanUnloadOnlyWithoutObjectsEnumeratorsOrLocks) {
    const Library& lib = Library::Get();
    ASSERT_EQ(lib.canUnloadNow(), S_OK);
    ComPtr<IClassFactory> f = lib.Factory();
    EXPECT_EQ(lib.canUnloadNow(), S_OK);  // holding the factory is not a lock

    ComPtr<IArmature> a = lib.Create(), b = lib.Create();
    EXPECT_EQ(lib.canUnloadNow(), S_FALSE);
    a.Reset();
    EXPECT_EQ(lib.canUnloadNow(), S_FALSE);

    // An enumerator keeps the library even after its object is gone.
    ComPtr<IConnectionPointContainer> cpc;
    ASSERT_EQ(b->QueryInterface(IID_IConnectionPointContainer, cpc.PutVoid()), S_OK);
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(cpc->EnumConnectionPoints(points.Put()), S_OK);
    ComPtr<IConnectionPoint> cp;
    ASSERT_EQ(cpc->FindConnectionPoint(DIID__IArmatureEvents, cp.Put()), S_OK);
    ComPtr<IEnumConnections> conns;
    ASSERT_EQ(cp->EnumConnections(conns.Put()), S_OK);
    cp.Reset();
    cpc.Reset();
    b.Reset();
    // Enumerating connection points keeps b alive after the test's own references to it are
    // released.
    EXPECT_EQ(lib.canUnloadNow(), S_FALSE);  // the points enumerator holds the object
    points.Reset();
    EXPECT_EQ(lib.canUnloadNow(), S_FALSE);  // the connections enumerator holds a lock
    conns.Reset();
    EXPECT_EQ(lib.canUnloadNow(), S_OK);

    // Locks nest: two LockServer(true) calls need two LockServer(false) calls before canUnloadNow
    // returns S_OK.
    EXPECT_EQ(f->LockServer(true), S_OK);
    EXPECT_EQ(f->LockServer(true), S_OK);
    EXPECT_EQ(lib.canUnloadNow(), S_FALSE);
    EXPECT_EQ(f->LockServer(false), S_OK);
    EXPECT_EQ(lib.canUnloadNow(), S_FALSE);
    EXPECT_EQ(f->LockServer(false), S_OK);
    EXPECT_EQ(lib.canUnloadNow(), S_OK);
}

}  // namespace
}  // namespace frame_test
