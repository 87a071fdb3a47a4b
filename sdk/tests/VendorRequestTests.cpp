// Typed vendor requests against the simulated cameras: what goes on the
// wire, what comes back, and the camera's own register files.
#include <algorithm>
#include <cstring>
#include <functional>

#include "SimCamera.h"

namespace {

// Plugged as the camera's type, set as the transport's identity, and expected back as the type
// from VendorCmd_GetDeviceInformation.
constexpr int kMonoType = 5;

// Each test starts with the camera plugged at slot 0, the transport open, the identity set and the
// journal cleared, so the test sees only the requests it makes itself.
class VendorTest : public SimTest {
  protected:
    // The order matters: the camera must be plugged before Open can find it, and the journal is
    // cleared last so nothing sent while opening is counted by tests that compare the journal.
    void SetUp() override {
        SimTest::SetUp();
        // Serial 9 and firmware 0x0302 are the values VendorCmd_GetDeviceInformation must report
        // in RepliesDecodeIntoTheCamerasValues.
        MlSimProfile profile = CameraProfile(kMonoType, 9, 0x0302);
        profile.eeprom_kind = 1;  // 256 KiB: block requests
        Plug(0, profile);
        ASSERT_EQ(camera.transport.Open(), RET_SUCCESS);
        // Gives the SDK's layers the same type, serial and firmware that the simulated profile
        // carries.
        camera.transport.SetIdentity(DeviceIdentity{kMonoType, 9, 0x0302});
        mlsim_journal_clear(0);
    }
    // Tests search the text of this log for the lines the vendor calls write.
    CameraLayers camera{"vendor.log"};
};

// One typed request and the USB setup packet it must produce on the wire.
struct WireCase {
    const char* pszName;
    // Sends the request through the vendor layer and returns its result code.
    std::function<int(CVendorRequests&)> send;
    // By the USB standard, 0xC0 is a device-to-host vendor request and 0x40 is host-to-device.
    uint8_t byType, byRequest;
    // The expected wValue, wIndex and wLength of the setup packet.
    uint16_t wValue, wIndex, wLength;
};

}  // namespace

TEST_F(VendorTest, EachRequestPutsItsSetupPacketOnTheWire) {
    uint16_t w = 0;
    uint8_t b = 0;
    int n = 0;
    uint8_t block[4] = {};
    const uint8_t lut[3] = {1, 2, 3};
    const uint16_t gamma[2] = {0x1234, 0x0FFF};
    // These capability bits open the gated requests in the table; without them those calls are
    // refused unsent, as GatesRefuseWithoutTraffic checks.
    camera.capability.Set(FpgaCap::bmLutDownload, 1);
    camera.capability.Set(FpgaCap::bmGammaLutDownload, 1);
    camera.capability.Set(FirmwareCap::bmResetDevice, 1);
    camera.capability.Set(FirmwareCap::bmSendPktEnd, 1);
    camera.capability.Set(FirmwareCap::bmReconnect, 1);
    camera.capability.Set(FirmwareCap::bmGetVersionStatus, 1);
    // Some mappings the table pins down. RdSensor(0x1203) sends only the low byte, 0x03, as
    // wValue, while RdSensorX(0x0009) sends all 16 bits. RdEEPROMExEx(0x10, 4) sends address
    // 0x00000010 with its high half in wValue (0) and its low half in wIndex (0x10). WriteGammaLut
    // with 2 entries asks for 4 bytes, two per entry. WriteLut with 3 entries asks for 3 bytes.
    // ResetFpga(5) becomes wValue 0, wIndex 1 and no data stage.
    const WireCase kCases[] = {
        {"RdSensor", [&](CVendorRequests& v) { return v.VendorCmd_RdSensor(0x1203, &w); }, 0xC0,
         0xC2, 0x03, 0, 3},
        {"RdSensorX", [&](CVendorRequests& v) { return v.VendorCmd_RdSensorX(0x0009, &w); }, 0xC0,
         0xC2, 0x0009, 0, 3},
        {"WrSensor", [&](CVendorRequests& v) { return v.VendorCmd_WrSensor(0x109, 0x0400); }, 0xC0,
         0xC3, 0x09, 0x0400, 3},
        {"WrSensorX", [&](CVendorRequests& v) { return v.VendorCmd_WrSensorX(0x0009, 0x0400); },
         0xC0, 0xC3, 0x0009, 0x0400, 3},
        {"RdFpga", [&](CVendorRequests& v) { return v.VendorCmd_RdFpga(0x89, &w); }, 0xC0, 0x2A,
         0x89, 0, 3},
        {"RdFpgaVersion", [&](CVendorRequests& v) { return v.VendorCmd_RdFpga(128, &w); }, 0xC0,
         0x2A, 128, 0, 3},
        {"WrFpga", [&](CVendorRequests& v) { return v.VendorCmd_WrFpga(9, 0xBEEF); }, 0xC0, 0x2B, 9,
         0xBEEF, 3},
        {"ResetFpga", [&](CVendorRequests& v) { return v.VendorCmd_ResetFpga(5); }, 0x40, 0x29, 0,
         1, 0},
        {"ResetFx2", [&](CVendorRequests& v) { return v.VendorCmd_ResetFx2(false); }, 0x40, 0xA0,
         0xE600, 0, 1},
        {"RdFx2Reg", [&](CVendorRequests& v) { return v.VendorCmd_RdFx2Reg(0xE601, &b); }, 0xC0,
         0xC0, 0xE601, 0, 2},
        {"WrFx2Reg", [&](CVendorRequests& v) { return v.VendorCmd_WrFx2Reg(0xE601, 0x5A); }, 0xC0,
         0xC1, 0xE601, 0x5A, 1},
        {"RdFx2Sfr", [&](CVendorRequests& v) { return v.VendorCmd_RdFx2Sfr(0xB0, &b); }, 0xC0, 0xCA,
         0xB0, 0, 2},
        {"WrFx2Sfr", [&](CVendorRequests& v) { return v.VendorCmd_WrFx2Sfr(0xB5, 0x0F); }, 0xC0,
         0xCB, 0xB5, 0x0F, 1},
        {"RdEEPROM", [&](CVendorRequests& v) { return v.VendorCmd_RdEEPROM(0x0123, &b); }, 0xC0,
         0xC4, 0x0123, 0, 2},
        {"WrEEPROM", [&](CVendorRequests& v) { return v.VendorCmd_WrEEPROM(0x0123, 0x77); }, 0xC0,
         0xC5, 0x0123, 0x77, 1},
        {"RdEEPROMEx", [&](CVendorRequests& v) { return v.VendorCmd_RdEEPROMEx(0x1234, &b); }, 0xC0,
         0xD2, 0, 0x1234, 2},
        {"WrEEPROMEx", [&](CVendorRequests& v) { return v.VendorCmd_WrEEPROMEx(0x1234, 0x66); },
         0x40, 0xD3, 0, 0x66, 4},
        {"RdEEPROMExEx",
         [&](CVendorRequests& v) { return v.VendorCmd_RdEEPROMExEx(0x10, 4, block); }, 0xC0, 0xD4,
         0, 0x10, 4},
        {"WrEEPROMExEx",
         [&](CVendorRequests& v) { return v.VendorCmd_WrEEPROMExEx(0x10, block, 4); }, 0x40, 0xD5,
         0, 0x10, 4},
        {"SetWorkingMode", [&](CVendorRequests& v) { return v.VendorCmd_SetWorkingMode(0x1000); },
         0xC0, 0xCE, 0x1000, 0, 1},
        {"GetWorkingMode", [&](CVendorRequests& v) { return v.VendorCmd_GetWorkingMode(&w); }, 0xC0,
         0xCF, 0, 0, 3},
        {"SetTriggerDelay", [&](CVendorRequests& v) { return v.VendorCmd_SetTriggerDelay(300); },
         0xC0, 0xD6, 300, 0, 1},
        {"GetTriggerDelay", [&](CVendorRequests& v) { return v.VendorCmd_GetTriggerDelay(&w); },
         0xC0, 0xD8, 0, 0, 3},
        {"StartFrame", [&](CVendorRequests& v) { return v.VendorCmd_StartFrame(); }, 0xC0, 0xC8, 0,
         0, 1},
        {"StartAcq", [&](CVendorRequests& v) { return v.VendorCmd_StartAcq(); }, 0xC0, 0xEC, 0, 0,
         1},
        {"StopAcq", [&](CVendorRequests& v) { return v.VendorCmd_StopAcq(); }, 0xC0, 0xED, 0, 0, 1},
        {"GetDeviceInformation",
         [&](CVendorRequests& v) { return v.VendorCmd_GetDeviceInformation(&n, nullptr, &w); },
         0xC0, 0xC9, 0, 0, 5},
        {"UsbState", [&](CVendorRequests& v) { return v.VendorCmd_UsbState(&n); }, 0xC0, 0xEE, 0, 0,
         2},
        {"ResetDevice", [&](CVendorRequests& v) { return v.VendorCmd_ResetDevice(); }, 0xC0, 0xDB,
         0, 0, 1},
        {"SendPktEnd", [&](CVendorRequests& v) { return v.VendorCmd_SendPktEnd(); }, 0xC0, 0xE2, 0,
         0, 1},
        {"ReconnectDevice", [&](CVendorRequests& v) { return v.VendorCmd_ReconnectDevice(); }, 0xC0,
         0xE8, 0, 0, 1},
        {"WriteLut", [&](CVendorRequests& v) { return v.VendorCmd_WriteLut(64, lut, 3); }, 0x40,
         0xDD, 64, 0, 3},
        {"WriteGammaLut",
         [&](CVendorRequests& v) { return v.VendorCmd_WriteGammaLut(32, gamma, 2); }, 0x40, 0xE9,
         32, 0, 4},
        {"WrAD9923AReg",
         [&](CVendorRequests& v) { return v.VendorCmd_WrAD9923AReg(0x0012, 0x00ABCDEF); }, 0x40,
         0x27, 0, 0, 6},
        {"VendorCmdEx", [&](CVendorRequests& v) { return v.VendorCmdEx(0xC9, 1, 2, 5, block); },
         0xC0, 0xC9, 1, 2, 5},
    };
    // Each case clears the journal and zeroes the block, so one case's traffic or reply bytes
    // cannot leak into the next.
    for (const WireCase& c : kCases) {
        mlsim_journal_clear(0);
        std::memset(block, 0, sizeof(block));
        uint8_t wide[8] = {};
        // VendorCmdEx asks for 5 reply bytes and the shared block holds only 4, so this case is
        // sent with the 8-byte buffer instead of its lambda.
        if (std::strcmp(c.pszName, "VendorCmdEx") == 0) {
            EXPECT_EQ(camera.vendor.VendorCmdEx(0xC9, 1, 2, 5, wide), RET_SUCCESS);
        } else {
            EXPECT_EQ(c.send(camera.vendor), RET_SUCCESS) << c.pszName;
        }
        // Exactly one entry is required, so a call that retried or sent an extra request would
        // fail here.
        const std::vector<MlSimJournalEntry> sent = VendorJournal(0);
        ASSERT_EQ(sent.size(), 1u) << c.pszName;
        EXPECT_EQ(sent[0].request_type, c.byType) << c.pszName;
        EXPECT_EQ(sent[0].request, c.byRequest) << c.pszName;
        EXPECT_EQ(sent[0].value, c.wValue) << c.pszName;
        EXPECT_EQ(sent[0].index, c.wIndex) << c.pszName;
        EXPECT_EQ(sent[0].length, c.wLength) << c.pszName;
    }
}

// Each value is written through the SDK, checked in the simulator's register file, then read back
// through the SDK, so both encoding and decoding are covered.
TEST_F(VendorTest, RepliesDecodeIntoTheCamerasValues) {
    // Sensor and FPGA values are big-endian, working mode and delay
    // little-endian: each read must match the simulator's register file.
    ASSERT_EQ(camera.vendor.VendorCmd_WrSensor(0x09, 0x0321), RET_SUCCESS);
    uint16_t wSim = 0;
    ASSERT_EQ(mlsim_sensor_read(0, 0x09, &wSim), 1);
    EXPECT_EQ(wSim, 0x0321);
    uint16_t wValue = 0;
    EXPECT_EQ(camera.vendor.VendorCmd_RdSensor(0x09, &wValue), RET_SUCCESS);
    EXPECT_EQ(wValue, 0x0321);
    ASSERT_EQ(camera.vendor.VendorCmd_WrFpga(4, 0x1234), RET_SUCCESS);
    ASSERT_EQ(mlsim_fpga_read(0, 4, &wSim), 1);
    EXPECT_EQ(wSim, 0x1234);
    // WrFpga(4) writes register 4, and reading it back takes the address with bit 7 set: 4 | 0x80
    // = 0x84.
    EXPECT_EQ(camera.vendor.VendorCmd_RdFpga(4 | 0x80, &wValue), RET_SUCCESS);
    EXPECT_EQ(wValue, 0x1234);
    ASSERT_EQ(camera.vendor.VendorCmd_SetWorkingMode(0x1012), RET_SUCCESS);
    // The working mode set above lands in FPGA register 0.
    ASSERT_EQ(mlsim_fpga_read(0, 0, &wSim), 1);
    EXPECT_EQ(wSim, 0x1012);
    EXPECT_EQ(camera.vendor.VendorCmd_GetWorkingMode(&wValue), RET_SUCCESS);
    EXPECT_EQ(wValue, 0x1012);
    ASSERT_EQ(camera.vendor.VendorCmd_SetTriggerDelay(0x0203), RET_SUCCESS);
    EXPECT_EQ(camera.vendor.VendorCmd_GetTriggerDelay(&wValue), RET_SUCCESS);
    EXPECT_EQ(wValue, 0x0203);
    int nType = 0;
    int nSerial = 0;
    uint16_t wFirmware = 0;
    // The three values come from the profile and identity given in SetUp.
    EXPECT_EQ(camera.vendor.VendorCmd_GetDeviceInformation(&nType, &nSerial, &wFirmware),
              RET_SUCCESS);
    EXPECT_EQ(nType, kMonoType);
    EXPECT_EQ(nSerial, 9);
    EXPECT_EQ(wFirmware, 0x0302);
    ASSERT_EQ(camera.vendor.VendorCmd_WrFx2Sfr(0xB5, 0x0F), RET_SUCCESS);
    uint8_t byValue = 0;
    EXPECT_EQ(camera.vendor.VendorCmd_RdFx2Sfr(0xB5, &byValue), RET_SUCCESS);
    EXPECT_EQ(byValue, 0x0F);
    // The front-end register takes a 24-bit value, and the simulator stores 0x00ABCDEF whole at
    // address 0x12.
    ASSERT_EQ(camera.vendor.VendorCmd_WrAD9923AReg(0x0012, 0x00ABCDEF), RET_SUCCESS);
    uint32_t nFrontEnd = 0;
    ASSERT_EQ(mlsim_ad9923a_read(0, 0x0012, &nFrontEnd), 1);
    EXPECT_EQ(nFrontEnd, 0x00ABCDEFu);
    // ResetFx2(true) puts the simulated CPU in reset (state 1), and ResetFx2(false) releases it
    // (state 0).
    ASSERT_EQ(camera.vendor.VendorCmd_ResetFx2(true), RET_SUCCESS);
    EXPECT_EQ(mlsim_cpu_reset_state(0), 1);
    ASSERT_EQ(camera.vendor.VendorCmd_ResetFx2(false), RET_SUCCESS);
    EXPECT_EQ(mlsim_cpu_reset_state(0), 0);
    // Gamma LUT writes are gated, so the bit is set first. The simulator's table has 4096 entries,
    // and an offset of 100 fills entries 100 and 101.
    camera.capability.Set(FpgaCap::bmGammaLutDownload, 1);
    const uint16_t gamma[2] = {0x1234, 0x0FFF};
    ASSERT_EQ(camera.vendor.VendorCmd_WriteGammaLut(100, gamma, 2), RET_SUCCESS);
    std::vector<uint16_t> table(4096);
    ASSERT_EQ(mlsim_gamma_lut_read(0, table.data()), 1);
    EXPECT_EQ(table[100], 0x1234);
    EXPECT_EQ(table[101], 0x0FFF);
    // The log gives the address and the value in both hex and decimal; 0x0321 is 801.
    EXPECT_NE(camera.LogText().find("ZDQAPI::--VendorCmd_RdSensor Success. ( Address = "
                                    "0x09(009), Value = 0x0321(00801)"),
              std::string::npos);
}

// Each status request must report RET_FAIL when the simulator answers it with a non-zero status.
TEST_F(VendorTest, NonZeroStatusFailsEveryStatusRequestWriteFpgaIncluded) {
    uint16_t w = 0;
    uint8_t b = 0;
    const struct {
        uint8_t byRequest;
        std::function<int()> send;
    } kCases[] = {
        {0xC2, [&] { return camera.vendor.VendorCmd_RdSensor(1, &w); }},
        {0xC3, [&] { return camera.vendor.VendorCmd_WrSensor(1, 2); }},
        {0x2A, [&] { return camera.vendor.VendorCmd_RdFpga(0x89, &w); }},
        {0x2B, [&] { return camera.vendor.VendorCmd_WrFpga(9, 2); }},
        {0xC4, [&] { return camera.vendor.VendorCmd_RdEEPROM(1, &b); }},
        {0xCF, [&] { return camera.vendor.VendorCmd_GetWorkingMode(&w); }},
        {0xEC, [&] { return camera.vendor.VendorCmd_StartAcq(); }},
        {0xC9,
         [&] { return camera.vendor.VendorCmd_GetDeviceInformation(nullptr, nullptr, nullptr); }},
    };
    for (const auto& c : kCases) {
        // Faults are cleared before each case, so only the current request is faulted.
        mlsim_fault_clear(0);
        mlsim_fault_add(0, MLSIM_FAULT_STATUS, c.byRequest, 0, 1, 3);
        EXPECT_EQ(c.send(), RET_FAIL) << std::hex << int(c.byRequest);
    }
    // The refused FPGA write left the register as it was.
    uint16_t wSim = 0xFFFF;
    // The 0xFFFF preset means the read must really store 0 for the check to pass.
    ASSERT_EQ(mlsim_fpga_read(0, 9, &wSim), 1);
    EXPECT_EQ(wSim, 0);
}

// Gated calls return RET_NOTSUPPORT when their capability bit is off, and a null output pointer
// returns RET_PARAMERROR. None of them reaches the wire.
TEST_F(VendorTest, GatesRefuseWithoutTraffic) {
    // 65 entries is one more than the 64 that is accepted at the end of the test.
    const uint8_t lut[65] = {};
    // The non-zero preset shows the refused FPGA reads still cleared their output.
    uint16_t w = 0xAAAA;
    const struct {
        const char* pszName;
        std::function<int()> send;
        int nExpected;
    } kCases[] = {
        {"ResetDevice", [&] { return camera.vendor.VendorCmd_ResetDevice(); }, RET_NOTSUPPORT},
        {"SendPktEnd", [&] { return camera.vendor.VendorCmd_SendPktEnd(); }, RET_NOTSUPPORT},
        {"Reconnect", [&] { return camera.vendor.VendorCmd_ReconnectDevice(); }, RET_NOTSUPPORT},
        {"FrameAck", [&] { return camera.vendor.VendorCmd_FrameAck(); }, RET_NOTSUPPORT},
        {"WriteLut", [&] { return camera.vendor.VendorCmd_WriteLut(0, lut, 1); }, RET_NOTSUPPORT},
        {"Version", [&] { return camera.vendor.VendorCmd_RdFpga(128, &w); }, RET_NOTSUPPORT},
        {"VersionEx", [&] { return camera.vendor.VendorCmd_RdFpga(241, &w); }, RET_NOTSUPPORT},
        {"NullOut", [&] { return camera.vendor.VendorCmd_RdSensor(1, nullptr); }, RET_PARAMERROR},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.send(), c.nExpected) << c.pszName;
    }
    EXPECT_EQ(w, 0);  // the FPGA read clears its output first
    // With this bit set, even an ordinary FPGA register read is refused.
    camera.capability.Set(FirmwareCap::bmReadFpgaDead, 1);
    EXPECT_EQ(camera.vendor.VendorCmd_RdFpga(0x89, &w), RET_NOTSUPPORT);
    // With LUT download enabled the gate passes, but 65 entries is refused as a parameter error.
    camera.capability.Set(FpgaCap::bmLutDownload, 1);
    EXPECT_EQ(camera.vendor.VendorCmd_WriteLut(0, lut, 65), RET_PARAMERROR);
    // Neither a refused gate nor a parameter error sent any request.
    EXPECT_TRUE(VendorJournal(0).empty());
    EXPECT_NE(camera.LogText().find("ZDQAPI::--VendorCmd_ResetDevice Success. ( Not Support! )"),
              std::string::npos);
    // After Close both calls return RET_DEVICECLOSED. The LUT write uses 64 entries, so its length
    // is not the one refused above.
    camera.transport.Close();
    EXPECT_EQ(camera.vendor.VendorCmd_WriteLut(0, lut, 64), RET_DEVICECLOSED);
    EXPECT_EQ(camera.vendor.VendorCmd_ResetFx3(), RET_DEVICECLOSED);
}

// EEPROM blocks are split at 0x100-byte pages. For example, 0x1F0 with length 0x30 becomes 0x10
// bytes up to 0x200, then 0x20 bytes. 0x2FF with length 0x202 becomes 1 + 0x100 + 0x100 + 1 bytes.
TEST_F(VendorTest, EepromBlocksSplitAtPageBoundaries) {
    const struct {
        uint32_t nAddress, nLength;
        std::vector<std::pair<uint32_t, uint16_t>> requests;  // address, length
    } kCases[] = {
        {0x1F0, 0x30, {{0x1F0, 0x10}, {0x200, 0x20}}},
        {0x200, 0x100, {{0x200, 0x100}}},
        {0x200, 0x101, {{0x200, 0x100}, {0x300, 1}}},
        {0x2FF, 0x202, {{0x2FF, 1}, {0x300, 0x100}, {0x400, 0x100}, {0x500, 1}}},
    };
    for (const auto& c : kCases) {
        std::vector<uint8_t> data(c.nLength);
        // The i*7+1 pattern (taken mod 256) gives each byte its own value, so a shifted or
        // misplaced byte shows in the compare.
        for (uint32_t i = 0; i < c.nLength; ++i) {
            data[i] = static_cast<uint8_t>(i * 7 + 1);
        }
        // The write runs first, so the read that follows must return exactly what was written.
        for (bool bWrite : {true, false}) {
            mlsim_journal_clear(0);
            std::vector<uint8_t> readBack(c.nLength);
            const int nRet =
                bWrite
                    ? camera.vendor.VendorCmd_WrEEPROMExEx(c.nAddress, data.data(), c.nLength)
                    : camera.vendor.VendorCmd_RdEEPROMExEx(c.nAddress, c.nLength, readBack.data());
            EXPECT_EQ(nRet, RET_SUCCESS);
            std::vector<std::pair<uint32_t, uint16_t>> seen;
            for (const MlSimJournalEntry& entry : VendorJournal(0)) {
                // Rebuilds each request's 32-bit address from wValue (the high half) and wIndex
                // (the low half).
                seen.emplace_back(uint32_t(entry.value) << 16 | entry.index, entry.length);
            }
            EXPECT_EQ(seen, c.requests) << std::hex << c.nAddress << " " << c.nLength;
            if (!bWrite) {
                EXPECT_EQ(readBack, data);
            }
        }
        std::vector<uint8_t> stored(c.nLength);
        // The simulator's EEPROM must hold the data at the block's own address.
        ASSERT_EQ(mlsim_eeprom_read(0, c.nAddress, stored.data(), c.nLength), 1);
        EXPECT_EQ(stored, data);
    }
}

// Blocks at the end of the 32-bit address space: one that ends at the last
// address is sent as such (also one of no bytes), one that runs past it is
// refused unsent. The caller's buffer is never gone past.
TEST_F(VendorTest, EepromBlocksAtTheEndOfTheAddressSpace) {
    // A block that runs past 0xFFFFFFFF is refused with no request sent. For example, 0xFFFFFF00
    // with length 0x200. A block that ends exactly at the top, such as 0xFFFFFE80 with length
    // 0x100, is split at 0xFFFFFF00 into two 0x80-byte requests.
    const struct {
        uint32_t nAddress, nLength;
        int nExpected;
        std::vector<std::pair<uint32_t, uint16_t>> requests;  // address, length
    } kCases[] = {
        {0xFFFFFFFF, 2, RET_PARAMERROR, {}},
        {0xFFFFFF00, 0x200, RET_PARAMERROR, {}},
        {0xFFFFFE80, 0x100, RET_SUCCESS, {{0xFFFFFE80, 0x80}, {0xFFFFFF00, 0x80}}},
        {0xFFFFFF00, 0x100, RET_SUCCESS, {{0xFFFFFF00, 0x100}}},
        {0xFFFFFFFF, 1, RET_SUCCESS, {{0xFFFFFFFF, 1}}},
        {0xFFFFFF01, 0x10, RET_SUCCESS, {{0xFFFFFF01, 0x10}}},
        {0xFFFFFFFF, 0, RET_SUCCESS, {{0xFFFFFFFF, 0}}},
    };
    // Guard bytes follow the first nLength bytes of the buffer, so a read that stored past the
    // requested length would change them.
    constexpr uint8_t kGuard = 0xA5;
    constexpr size_t kGuardBytes = 4096;
    for (const auto& c : kCases) {
        for (bool bWrite : {true, false}) {
            mlsim_journal_clear(0);
            // nLength is at most 0x200, so this size cannot overflow.
            std::vector<uint8_t> buffer(c.nLength + kGuardBytes, kGuard);
            const int nRet =
                bWrite ? camera.vendor.VendorCmd_WrEEPROMExEx(c.nAddress, buffer.data(), c.nLength)
                       : camera.vendor.VendorCmd_RdEEPROMExEx(c.nAddress, c.nLength, buffer.data());
            EXPECT_EQ(nRet, c.nExpected) << std::hex << c.nAddress << " " << c.nLength;
            std::vector<std::pair<uint32_t, uint16_t>> seen;
            for (const MlSimJournalEntry& entry : VendorJournal(0)) {
                seen.emplace_back(uint32_t(entry.value) << 16 | entry.index, entry.length);
            }
            EXPECT_EQ(seen, c.requests) << std::hex << c.nAddress << " " << c.nLength;
            EXPECT_TRUE(std::all_of(buffer.begin() + c.nLength, buffer.end(),
                                    [](uint8_t b) { return b == kGuard; }))
                << std::hex << c.nAddress << " " << c.nLength;
        }
    }
}

TEST_F(VendorTest, EepromBlockStopsAtTheFirstFailedPage) {
    std::vector<uint8_t> data(0x30, 0x5C);
    std::vector<uint8_t> before(0x30);
    // A snapshot of the area taken before the failing write, used to show which pages the write
    // left untouched.
    ASSERT_EQ(mlsim_eeprom_read(0, 0x1F0, before.data(), 0x30), 1);
    // The fault makes the write of the second page fail.
    mlsim_fault_add(0, MLSIM_FAULT_TRANSFER, 0xD5, 1, 1, 0);
    EXPECT_EQ(camera.vendor.VendorCmd_WrEEPROMExEx(0x1F0, data.data(), 0x30), RET_FAIL);
    std::vector<uint8_t> after(0x30);
    ASSERT_EQ(mlsim_eeprom_read(0, 0x1F0, after.data(), 0x30), 1);
    // Only the first page's 0x10 bytes, up to the 0x200 boundary, hold the new data. The remaining
    // 0x20 bytes are as they were.
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 0x10, data.begin()));
    EXPECT_TRUE(std::equal(after.begin() + 0x10, after.end(), before.begin() + 0x10));
    mlsim_fault_clear(0);
    // When the first read page fails, the journal holds just that one request, so no later page
    // was tried.
    mlsim_fault_add(0, MLSIM_FAULT_TRANSFER, 0xD4, 0, 1, 0);
    mlsim_journal_clear(0);
    EXPECT_EQ(camera.vendor.VendorCmd_RdEEPROMExEx(0x1F0, 0x30, after.data()), RET_FAIL);
    EXPECT_EQ(VendorJournal(0).size(), 1u);
}
