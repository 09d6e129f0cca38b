// Allocation failures inside the component: this program replaces the global allocation
// functions so that a test can make the n-th allocation from now on fail.
#include <cstdlib>
#include <new>

#include "armat_frame/FrameSupport.h"

namespace {

// Only allocations on the thread that set it count down. Example: 3 lets two allocations succeed
// and makes the third throw, leaving the counter at 0.
thread_local long g_failIn = 0;  // 0: never; n: the n-th allocation from now fails

void* Allocate(std::size_t n) {
    // The counter is decremented only while armed; the allocation that brings it to zero fails,
    // and it then stays 0 so every later allocation succeeds.
    if (g_failIn > 0 && --g_failIn == 0) throw std::bad_alloc();
    // A request of zero bytes asks malloc for one byte, so a non-null pointer is still returned.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

// The nothrow forms share the same countdown and report the failure as nullptr instead of
// throwing.
void* AllocateNoThrow(std::size_t n) noexcept {
    try {
        return Allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return AllocateNoThrow(n);
}
// Every replaced operator new takes its memory from malloc, so each delete form hands it back with
// free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace frame_test {
namespace {

TEST(OutOfMemory, EveryFailedCreationGivesOutOfMemoryAndLeavesNothing) {
    const Library& lib = Library::Get();
    ComPtr<IClassFactory> f = lib.Factory();
    int failures = 0;
    // Fails allocation 1, then 2, and so on, until a creation finishes without reaching the armed
    // allocation; by then every allocation creation makes has been failed once.
    for (long n = 1; n < 1000; ++n) {
        ComPtr<IArmature> arm;
        g_failIn = n;
        const HRESULT hr = f->CreateInstance(nullptr, IID_IArmature, arm.PutVoid());
        // The counter reaches zero only if the n-th allocation was attempted, that is, a failure
        // really happened inside this call.
        const bool failed = g_failIn == 0;
        // Disarmed before any assertion, so gtest's own allocations are never failed.
        g_failIn = 0;
        if (!failed) {
            ASSERT_EQ(hr, S_OK);
            break;
        }
        ++failures;
        EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << n;
        EXPECT_FALSE(arm);
        // CanUnloadNow answering S_OK means no object or lock outlived the failed creation.
        EXPECT_EQ(lib.canUnloadNow(), S_OK) << "allocation " << n;
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(lib.canUnloadNow(), S_OK);
}

TEST(OutOfMemory, AdviseThatCannotStoreTheSinkIsRefused) {
    ComPtr<IArmature> arm = Library::Get().Create();
    ComPtr<IConnectionPointContainer> cpc;
    ASSERT_EQ(arm->QueryInterface(IID_IConnectionPointContainer, cpc.PutVoid()), S_OK);
    ComPtr<IConnectionPoint> cp;
    ASSERT_EQ(cpc->FindConnectionPoint(DIID__IArmatureEvents, cp.Put()), S_OK);
    auto sink = RecordingSink::Create();
    std::uint32_t cookie = 5;
    // The very next allocation fails, which is the one Advise makes to store the sink.
    g_failIn = 1;
    EXPECT_EQ(cp->Advise(sink.Get(), &cookie), CONNECT_E_ADVISELIMIT);
    g_failIn = 0;
    // After the refusal the cookie is 0 and the sink's count is back at its own single reference,
    // so Advise kept no reference.
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(sink->refs, 1u);
    // The point still works afterwards.
    EXPECT_EQ(cp->Advise(sink.Get(), &cookie), S_OK);
    EXPECT_EQ(arm->Validate(Bstr("A")), S_OK);
    EXPECT_EQ(sink->names, std::vector<std::string>{"A"});
}

TEST(OutOfMemory, EventsAndEnumeratorsSurviveFailedAllocations) {
    ComPtr<IArmature> arm = Library::Get().Create();
    ComPtr<IConnectionPointContainer> cpc;
    ASSERT_EQ(arm->QueryInterface(IID_IConnectionPointContainer, cpc.PutVoid()), S_OK);
    ComPtr<IConnectionPoint> cp;
    ASSERT_EQ(cpc->FindConnectionPoint(DIID__IArmatureEvents, cp.Put()), S_OK);
    auto a = RecordingSink::Create(), b = RecordingSink::Create();
    std::uint32_t cookie = 0;
    ASSERT_EQ(cp->Advise(a.Get(), &cookie), S_OK);
    ASSERT_EQ(cp->Advise(b.Get(), &cookie), S_OK);

    // Each round fails a later allocation across the three calls; the loop stops at the first
    // round in which no allocation failed.
    for (long n = 1; n < 50; ++n) {
        ComPtr<IEnumConnections> conns;
        ComPtr<IEnumConnectionPoints> points;
        g_failIn = n;
        const HRESULT h1 = cp->EnumConnections(conns.Put());
        const HRESULT h2 = cpc->EnumConnectionPoints(points.Put());
        const HRESULT h3 = arm->Validate(Bstr("X"));
        const bool failed = g_failIn == 0;
        g_failIn = 0;
        for (HRESULT hr : {h1, h2, h3})
            EXPECT_TRUE(hr == S_OK || hr == E_OUTOFMEMORY) << n;
        // An enumerator pointer is set exactly when its call returned S_OK.
        EXPECT_EQ(h1 == S_OK, static_cast<bool>(conns));
        EXPECT_EQ(h2 == S_OK, static_cast<bool>(points));
        if (!failed) break;
    }
    // Each sink holds its own reference plus the one Advise took, 1 + 1 = 2; failed enumerations
    // or event deliveries must neither leak nor drop one.
    EXPECT_EQ(a->refs, 2u);
    EXPECT_EQ(b->refs, 2u);
}

}  // namespace
}  // namespace frame_test
