// A vendor request the driver leaves pending is cancelled before its call
// returns, as the driver writes the request's completion record, which
// lives in the call's frame. A cancel fails when another thread closes the
// link meanwhile; that close completes the request, perhaps only after
// other operations of the link, and the call must wait for it. This binary
// stands between the SDK and the driver's open (for the handle) and cancel
// (to have the close begin just before it), so it runs on its own.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "SimCamera.h"

namespace {

constexpr int kMonoType = 5;  // MT9M001 with an FPGA

// The handle of the last open, and what runs once before the next cancel.
std::atomic<MlUsbHandle> g_hOpened{nullptr};
std::mutex g_hookMutex;
std::function<void()> g_beforeCancel;

template <typename Function>
Function Real(const char* pszName) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, pszName));
}

// A flag threads wait for, each wait bounded.
class Flag {
  public:
    void Set() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bSet = true;
        m_changed.notify_all();
    }
    bool Wait(std::chrono::milliseconds bound) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, bound, [this] { return m_bSet; });
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bSet = false;
};

// The completion of the test's own request: it holds the close that runs
// it until it is released.
struct Hold {
    Flag entered;
    Flag released;
};

void HoldTheClose(void* pContext) {
    Hold& hold = *static_cast<Hold*>(pContext);
    hold.entered.Set();
    hold.released.Wait(std::chrono::seconds(10));
}

}  // namespace

extern "C" MlUsbHandle mlusb_open(const char* path) {
    static const auto real = Real<MlUsbHandle (*)(const char*)>("mlusb_open");
    MlUsbHandle hDevice = real(path);
    if (hDevice != nullptr) {
        g_hOpened = hDevice;
    }
    return hDevice;
}

extern "C" int mlusb_cancel_io(MlUsbHandle handle) {
    static const auto real = Real<int (*)(MlUsbHandle)>("mlusb_cancel_io");
    std::function<void()> before;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        before.swap(g_beforeCancel);
    }
    if (before) {
        before();
    }
    return real(handle);
}

namespace {

using VendorCancelTest = SimTest;

// The link's first pending operation is the test's request, whose completion
// holds the close; the call's request is second. The close begins just
// before the call cancels, so the cancel finds the handle closed while the
// call's request is still pending: the call returns only once the close has
// completed it.
TEST_F(VendorCancelTest, ARequestWhoseCancelMeetsACloseReturnsOnceTheCloseCompletedIt) {
    Plug(0, CameraProfile(kMonoType));
    CameraLayers camera;
    ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
    const MlUsbHandle hDevice = g_hOpened;
    ASSERT_NE(hDevice, nullptr);
    const SetupPacket packet{0xC0, 0xC2, 1, 0, 3};
    mlsim_fault_add(0, MLSIM_FAULT_PENDING, packet.bRequest, 0, 2, 0);

    Hold hold;
    uint8_t first[3] = {};
    uint8_t record[MLUSB_VENDOR_REQUEST_SIZE];
    BuildVendorRequest(packet, first, record);
    MlUsbOverlapped overlapped{};
    overlapped.on_complete = HoldTheClose;
    overlapped.context = &hold;
    uint32_t nReturned = 0;
    ASSERT_EQ(mlusb_ioctl(hDevice, MLUSB_IOCTL_VENDOR_REQUEST, record, sizeof(record), nullptr, 0,
                          &nReturned, &overlapped),
              0);
    ASSERT_EQ(mlusb_get_last_error(), MLUSB_ERROR_IO_PENDING);

    std::thread closer;
    Flag cancelling;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        g_beforeCancel = [&] {
            closer = std::thread([&] { camera.transport.ReleaseLostDevice(); });
            hold.entered.Wait(std::chrono::seconds(10));
            cancelling.Set();
        };
    }
    std::atomic<bool> bReturned{false};
    int nRet = 0;
    std::thread caller([&] {
        uint8_t reply[3] = {};
        nRet = camera.transport.VendorCmd(packet, reply);
        bReturned = true;
    });
    EXPECT_TRUE(cancelling.Wait(std::chrono::seconds(10))) << "the call cancels its request";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(bReturned) << "the call returned while its request was still pending";
    hold.released.Set();
    caller.join();
    if (closer.joinable()) {
        closer.join();
    }
    EXPECT_EQ(nRet, RET_FAIL);
    EXPECT_FALSE(camera.transport.IsOpen());
}

}  // namespace
