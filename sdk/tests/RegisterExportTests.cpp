// The register-access exports on an opened MT9M001 camera with an FPGA:
// sensor, FPGA and controller registers, vendor requests, EEPROM, GPIO, snap
// button, watermark and strobe, each checked against the simulated camera's
// own registers, memory and request journal; the driver link's close and
// reopen; and the call-log lines every export writes.
#include <filesystem>
#include <functional>
#include <regex>

#include "SimCamera.h"
#include "ZDQApi.h"
#include "api/ExportFrame.h"
#include "common/Log.h"
#include "platform/WideText.h"
#include "sensors/MT9M001.h"

namespace {

// Every export and simulator call in this file names slot 0, the slot SetUp plugs the camera into
// and opens.
constexpr int kSlot = 0;

// Reads a sensor register straight from the simulated chip rather than through the SDK, so a test
// sees what an export really left on the camera. EXPECT_EQ records a failed read but still
// returns, and the caller then gets back the starting value that the read did not overwrite.
uint16_t SimSensor(uint16_t wAddress) {
    uint16_t wValue = 0xDEAD;
    EXPECT_EQ(mlsim_sensor_read(kSlot, wAddress, &wValue), 1);
    return wValue;
}

// Same direct read for an FPGA register of the simulated camera, used to check what the FPGA, GPIO
// and watermark setters wrote.
uint16_t SimFpga(uint16_t wRegister) {
    uint16_t wValue = 0xDEAD;
    EXPECT_EQ(mlsim_fpga_read(kSlot, wRegister, &wValue), 1);
    return wValue;
}

// Type 1 (an MT9M001 model) with an FPGA and a block EEPROM; the tests give it the FPGA
// capabilities they need after it opened.
class RegisterExportTest : public SimTest {
  protected:
    // The profile must be complete before Plug, and ZDQ_Init then opens the plugged camera. The
    // asserts stop a test before it can touch a null device.
    void SetUp() override {
        SimTest::SetUp();
        MlSimProfile profile = CameraProfile(1, 7, 0x0305);
        profile.fpga_version = 0x1203;
        profile.has_fpga = 1;
        profile.eeprom_kind = 2;  // 16 KiB, with block transfers
        Plug(kSlot, profile);
        ASSERT_EQ(ZDQ_Init(), RET_SUCCESS);
        m_pDevice = FrameGetDevice(kSlot);
        ASSERT_NE(m_pDevice, nullptr);
        // Drops the requests the opening sent, so RequestsSent and VendorJournal count only what
        // the test itself causes.
        mlsim_journal_clear(kSlot);
    }
    // ZDQ_UnInit releases the SDK's hold on the camera before the base fixture's own teardown
    // runs.
    void TearDown() override {
        ZDQ_UnInit();
        SimTest::TearDown();
    }

    // Sets a capability field to 1 in the opened device's own table, so later export calls in the
    // same test see it without reopening the camera.
    void Grant(const CapField& field) { m_pDevice->Capability().Set(field, 1); }
    // Counts the vendor requests journaled since the last mlsim_journal_clear, whether that clear
    // came from SetUp or from the test.
    size_t RequestsSent() const { return VendorJournal(kSlot).size(); }

    // The device object in kSlot, fetched once after opening. The close-and-reopen test checks
    // that the slot still holds this same pointer.
    CDevice* m_pDevice = nullptr;
};

TEST_F(RegisterExportTest, SensorRegistersAndRawVendorRequestsReachTheChip) {
    // The write goes through the export and is checked on the chip side with SimSensor, not read
    // back through the SDK.
    EXPECT_EQ(ZDQ_WrSensorReg(kSlot, CMT9M001::Green1Gain, 0x0025), RET_SUCCESS);
    EXPECT_EQ(SimSensor(CMT9M001::Green1Gain), 0x0025);

    // The order is reversed here: the chip is set directly, and the export must report what the
    // chip holds.
    ASSERT_EQ(mlsim_sensor_write(kSlot, CMT9M001::VerticalBlank, 0x0123), 1);
    unsigned short wValue = 0;
    EXPECT_EQ(ZDQ_RdSensorReg(kSlot, CMT9M001::VerticalBlank, &wValue), RET_SUCCESS);
    EXPECT_EQ(wValue, 0x0123);
    // A null out pointer is refused as a parameter error.
    EXPECT_EQ(ZDQ_RdSensorReg(kSlot, CMT9M001::VerticalBlank, nullptr), RET_PARAMERROR);

    // The sensor read request as the caller spells it: status, then the
    // value high byte first.
    mlsim_journal_clear(kSlot);
    // The packet carries 0xC2 as its request and the register address as its value, as the journal
    // checks below confirm. Its last field asks for three bytes, the size of reply.
    SetupPacket packet{0xC0, 0xC2, CMT9M001::VerticalBlank, 0, 3};
    // Filled with 0xFF so that a zero status byte proves the camera's answer was copied in.
    unsigned char reply[3] = {0xFF, 0xFF, 0xFF};
    EXPECT_EQ(ZDQ_VendorCmd(kSlot, &packet, reply), RET_SUCCESS);
    EXPECT_EQ(reply[0], 0);
    // The two value bytes are joined high byte first: 0x01 and 0x23 give 0x0123.
    EXPECT_EQ((reply[1] << 8) | reply[2], 0x0123);
    const auto journal = VendorJournal(kSlot);
    // Exactly one journaled request shows that ZDQ_VendorCmd passes the packet on as a single
    // request.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].request, 0xC2);
    EXPECT_EQ(journal[0].value, CMT9M001::VerticalBlank);
}

TEST_F(RegisterExportTest, FpgaRegistersFollowTheirCapabilitiesAndLeaveTheShadows) {
    // Without the colour-mode capabilities nothing is sent.
    unsigned short wValue = 0xFFFF;
    // Register 9 is gated by the colour-mode capabilities, which this fixture does not grant, so
    // both directions are refused.
    EXPECT_EQ(ZDQ_WrFpgaReg(kSlot, 9, 0x0101), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_RdFpgaReg(kSlot, 9, &wValue), RET_NOTSUPPORT);
    // The refusals happen before any request reaches the camera.
    EXPECT_EQ(RequestsSent(), 0u);
    // The null pointer is reported as a parameter error even while the register is unsupported.
    EXPECT_EQ(ZDQ_RdFpgaReg(kSlot, 9, nullptr), RET_PARAMERROR);

    // Setting and getting are separate capabilities, and each direction needs its own.
    Grant(FpgaCap::bmSetColorMode);
    Grant(FpgaCap::bmGetColorMode);
    EXPECT_EQ(ZDQ_WrFpgaReg(kSlot, 9, 0x0101), RET_SUCCESS);
    EXPECT_EQ(SimFpga(9), 0x0101);
    // The device's FPGA shadow still holds colour mode 0 while the chip holds 0x0101.
    EXPECT_EQ(m_pDevice->Fpga().ShadowCopy().ColorMode, 0) << "the export keeps the shadow";
    // Changing the chip behind the SDK shows that the read fetches from the camera and not from
    // the shadow.
    ASSERT_EQ(mlsim_fpga_write(kSlot, 9, 0x0A07), 1);
    EXPECT_EQ(ZDQ_RdFpgaReg(kSlot, 9, &wValue), RET_SUCCESS);
    EXPECT_EQ(wValue, 0x0A07);

    // An FPGA that answers 0 frames per transfer means one.
    Grant(FpgaCap::bmGetMultiFramesNum);
    // Register 8 is gated by bmGetMultiFramesNum. The chip holds 0 here, and the read must turn
    // that into 1.
    ASSERT_EQ(mlsim_fpga_write(kSlot, 8, 0), 1);
    EXPECT_EQ(ZDQ_RdFpgaReg(kSlot, 8, &wValue), RET_SUCCESS);
    EXPECT_EQ(wValue, 1);

    // The Ex forms reach any register as numbered.
    EXPECT_EQ(ZDQ_WrFpgaRegEx(kSlot, 70, 0x5A5A), RET_SUCCESS);
    EXPECT_EQ(SimFpga(70), 0x5A5A);
    ASSERT_EQ(mlsim_fpga_write(kSlot, 71, 0x1234), 1);
    EXPECT_EQ(ZDQ_RdFpgaRegEx(kSlot, 71, &wValue), RET_SUCCESS);
    EXPECT_EQ(wValue, 0x1234);
}

TEST_F(RegisterExportTest, EepromBytesAndBlocksMatchTheCameraMemory) {
    int nType = -1;
    // The type reported equals the bmE2PRomType field of the device's capability table.
    EXPECT_EQ(ZDQ_EEPROMTypeGet(kSlot, &nType), RET_SUCCESS);
    EXPECT_EQ(nType, static_cast<int>(m_pDevice->Capability().Get(HardwareCap::bmE2PRomType)));
    EXPECT_EQ(ZDQ_EEPROMTypeGet(kSlot, nullptr), RET_PARAMERROR);

    // A single byte written through the export must land at 0x0102 of the simulated EEPROM, which
    // is read back through the simulator.
    EXPECT_EQ(ZDQ_WrEEPROM(kSlot, 0x0102, 0xA5), RET_SUCCESS);
    uint8_t byStored = 0;
    ASSERT_EQ(mlsim_eeprom_read(kSlot, 0x0102, &byStored, 1), 1);
    EXPECT_EQ(byStored, 0xA5);

    // A block across a page boundary, written by the camera's side.
    std::vector<uint8_t> block(300);
    // i * 7 + 3 is cut to 8 bits, so neighbouring bytes differ and a shifted or repeated page
    // would show up. For example, i = 40 gives 283, which is stored as 27.
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    // The block spans 0x01F0 to 0x031B, so the block read below has to cross both 0x0200 and
    // 0x0300.
    ASSERT_EQ(mlsim_eeprom_write(kSlot, 0x01F0, block.data(), block.size()), 1);
    std::vector<uint8_t> read(block.size(), 0);
    EXPECT_EQ(ZDQ_RdEEPROMExEx(kSlot, 0x01F0, read.size(), read.data()), RET_SUCCESS);
    EXPECT_EQ(read, block);
    // A zero length with a null buffer still succeeds.
    EXPECT_EQ(ZDQ_RdEEPROMExEx(kSlot, 0x01F0, 0, nullptr), RET_SUCCESS) << "nothing to read";
    unsigned char byValue = 0;
    // 0x01F0 + 20 is 0x0204, past the first boundary, and block[20] is 20 * 7 + 3 = 143.
    EXPECT_EQ(ZDQ_RdEEPROM(kSlot, 0x01F0 + 20, &byValue), RET_SUCCESS);
    EXPECT_EQ(byValue, block[20]);
}

TEST_F(RegisterExportTest, GpioAndSnapButtonOnTheFpgaRegisters) {
    // bmIoFilter is what opens filter register 31; the device-log test shows a write to 31 refused
    // without it.
    Grant(FpgaCap::bmGpioNormal);
    Grant(FpgaCap::bmIoFilter);
    // The output level can be set only once the output mode is 1.
    EXPECT_EQ(ZDQ_GpioOutStatusSet(kSlot, 1), RET_ILLEGALOPERATION) << "output mode is not 1";
    EXPECT_EQ(ZDQ_GpioOutModeSet(kSlot, 1), RET_SUCCESS);
    // The output mode sits in bits 8 and 9 of FPGA register 29.
    EXPECT_EQ((SimFpga(29) >> 8) & 3, 1);
    EXPECT_EQ(ZDQ_GpioOutStatusSet(kSlot, 1), RET_SUCCESS);
    // Level 1 sets bit 8 of register 30; the other bits are not checked.
    EXPECT_EQ(SimFpga(30) & 0x0100, 0x0100);
    EXPECT_EQ(ZDQ_GpioFilterSet(kSlot, 0x0321), RET_SUCCESS);
    // The filter value is stored in register 31 unchanged and is read back as is.
    EXPECT_EQ(SimFpga(31), 0x0321);
    unsigned short wFilter = 0;
    EXPECT_EQ(ZDQ_GpioFilterGet(kSlot, &wFilter), RET_SUCCESS);
    EXPECT_EQ(wFilter, 0x0321);

    ASSERT_EQ(mlsim_set_gpio_input(kSlot, 1), 1);
    unsigned char byStatus = 0;
    EXPECT_EQ(ZDQ_GpioInStatusGet(kSlot, &byStatus), RET_SUCCESS);
    // Both levels are packed into one status byte, so a high input and a high output give 3.
    EXPECT_EQ(byStatus, 3) << "input level high, output level high";

    // The snap button is read through the GPIO input once its mode is 1.
    ASSERT_EQ(mlsim_set_gpio_input(kSlot, 0), 1);
    int nPressed = -1;
    // The input mode is not 1 yet, so the button cannot be read.
    EXPECT_EQ(ZDQ_SnapButtonStatus(kSlot, &nPressed), RET_ILLEGALOPERATION);
    EXPECT_EQ(ZDQ_GpioInModeSet(kSlot, 1), RET_SUCCESS);
    // The input mode sits in bits 0 and 1 of the same register 29 that holds the output mode in
    // bits 8 and 9.
    EXPECT_EQ(SimFpga(29) & 3, 1);
    EXPECT_EQ(ZDQ_SnapButtonStatus(kSlot, &nPressed), RET_SUCCESS);
    // With the GPIO input set low just above, the button reads as not pressed.
    EXPECT_EQ(nPressed, 0);
    ASSERT_EQ(mlsim_set_snap_button(kSlot, 1), 1);
    EXPECT_EQ(ZDQ_SnapButtonStatus(kSlot, &nPressed), RET_SUCCESS);
    EXPECT_EQ(nPressed, 1);
    EXPECT_EQ(ZDQ_SnapButtonStatus(kSlot, nullptr), RET_PARAMERROR);
}

// Without the FPGA's I/O registers the GPIO exports use the controller's
// port D pins 2 and 3, and the snap button its pin 0 of the layout (pin 2).
TEST_F(RegisterExportTest, GpioAndSnapButtonOnTheControllersPortPins) {
    // Clears every other port layout, so bmPD2_3, granted below, is the one the GPIO exports use.
    for (const CapField* pLayout :
         {&HardwareCap::bmPD0_7, &HardwareCap::bmPD0_3, &HardwareCap::bmPE0_3,
          &HardwareCap::bmPD2_5, &HardwareCap::bmPD2_7, &HardwareCap::bmPD6}) {
        m_pDevice->Capability().Set(*pLayout, 0);
    }
    // Likewise clears every snap-pin capability, so the first snap query finds no pin.
    for (const CapField* pSnap :
         {&HardwareCap::bmSnapIo0, &HardwareCap::bmSnapPC2, &HardwareCap::bmSnapPA1}) {
        m_pDevice->Capability().Set(*pSnap, 0);
    }
    Grant(HardwareCap::bmIo);
    Grant(HardwareCap::bmPD2_3);

    // Direction 2 is bit 1 of the export's value, and it lands as 0x08, bit 3, in the SFR read at
    // 0xB5. The bit for pin 2 stays 0.
    EXPECT_EQ(ZDQ_GpioSetDirection(kSlot, 2), RET_SUCCESS);
    unsigned char bySfr = 0;
    EXPECT_EQ(ZDQ_RdFx2Sfr(kSlot, 0xB5, &bySfr), RET_SUCCESS);
    EXPECT_EQ(bySfr, 0x08) << "direction bit 1 on pin 3 of port D";
    unsigned char byDirection = 0;
    EXPECT_EQ(ZDQ_GpioGetDirection(kSlot, &byDirection), RET_SUCCESS);
    // The getter maps 0x08 back to 2.
    EXPECT_EQ(byDirection, 2);

    ASSERT_EQ(mlsim_set_port_input(kSlot, 0xB0, 0x04), 1);  // pin 2 high, the rest low
    EXPECT_EQ(ZDQ_GpioSetStatus(kSlot, 2), RET_SUCCESS);    // output pin 3 high
    unsigned char byStatus = 0;
    EXPECT_EQ(ZDQ_GpioGetStatus(kSlot, &byStatus), RET_SUCCESS);
    // Input pin 2 high gives bit 0 and output pin 3 high gives bit 1, so the status is 1 + 2 = 3.
    EXPECT_EQ(byStatus, 3);
    // On port pins the FPGA forms of the GPIO exports are turned away: the input status as
    // unsupported, the output level as illegal.
    EXPECT_EQ(ZDQ_GpioInStatusGet(kSlot, &byStatus), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_GpioOutStatusSet(kSlot, 1), RET_ILLEGALOPERATION);

    int nPressed = -1;
    EXPECT_EQ(ZDQ_SnapButtonStatus(kSlot, &nPressed), RET_NOTSUPPORT) << "no snap pin";
    // bmSnapIo0 puts the button on pin 0 of the layout, which is pin 2 of port D.
    Grant(HardwareCap::bmSnapIo0);
    EXPECT_EQ(ZDQ_SnapButtonStatus(kSlot, &nPressed), RET_SUCCESS);
    EXPECT_EQ(nPressed, 0) << "pin 2 reads 1";
    ASSERT_EQ(mlsim_set_port_input(kSlot, 0xB0, 0x00), 1);
    // The button reads as pressed when its pin is low: pin 2 at 1 gave 0, and pin 2 at 0 gives 1.
    EXPECT_EQ(ZDQ_SnapButtonStatus(kSlot, &nPressed), RET_SUCCESS);
    EXPECT_EQ(nPressed, 1);
}

TEST_F(RegisterExportTest, WatermarkSwitchAndModeShareRegister34) {
    // Register 34 is gated by bmWaterMarkMode.
    EXPECT_EQ(ZDQ_WaterMarkSetEnable(kSlot, 1), RET_NOTSUPPORT);
    Grant(FpgaCap::bmWaterMarkMode);
    // A non-zero enable is stored as bit 0 and is read back as 1, not 5.
    EXPECT_EQ(ZDQ_WaterMarkSetEnable(kSlot, 5), RET_SUCCESS);
    EXPECT_EQ(ZDQ_WaterMarkSetMode(kSlot, 6), RET_SUCCESS);
    EXPECT_EQ(SimFpga(34), 0x0005) << "bit 0 on, mode 6 & 3 = 2 in bits 1-2";
    unsigned char bEnable = 0;
    int nMode = -1;
    EXPECT_EQ(ZDQ_WaterMarkGetEnable(kSlot, &bEnable), RET_SUCCESS);
    EXPECT_EQ(ZDQ_WaterMarkGetMode(kSlot, &nMode), RET_SUCCESS);
    EXPECT_EQ(bEnable, 1);
    EXPECT_EQ(nMode, 2);
    // No frame was read, so there is no watermark to report.
    unsigned short wNumber = 0;
    // While the watermark is enabled but no frame has been read, the info query fails with
    // RET_FAIL; the null outs are accepted.
    EXPECT_EQ(ZDQ_WaterMarkGetInfo(kSlot, &wNumber, nullptr, nullptr), RET_FAIL);

    mlsim_journal_clear(kSlot);
    // Mode 2 is what register 34 already holds, so the setter compares the values before writing.
    EXPECT_EQ(ZDQ_WaterMarkSetMode(kSlot, 2), RET_SUCCESS);
    EXPECT_EQ(RequestsSent(), 0u) << "an unchanged register is not written again";
    EXPECT_EQ(ZDQ_WaterMarkSetEnable(kSlot, 0), RET_SUCCESS);
    // Disabling clears bit 0 alone: 0x0005 becomes 0x0004, and mode 2 stays.
    EXPECT_EQ(SimFpga(34), 0x0004);
    // Once the watermark is disabled, the info query is refused as unsupported rather than
    // failing.
    EXPECT_EQ(ZDQ_WaterMarkGetInfo(kSlot, &wNumber, nullptr, nullptr), RET_NOTSUPPORT);
}

TEST_F(RegisterExportTest, StrobeEnableIsReadModeBit9AndTheSensorHasNoPolarityOrMode) {
    // The starting ReadMode1 value, so the checks below can show that only bit 9 (0x0200) changes.
    const uint16_t wReadMode = SimSensor(CMT9M001::ReadMode1);
    EXPECT_EQ(ZDQ_FlashEnableSet(kSlot, 1), RET_SUCCESS);
    EXPECT_EQ(SimSensor(CMT9M001::ReadMode1), wReadMode | 0x0200);
    unsigned char bEnable = 0;
    EXPECT_EQ(ZDQ_FlashEnableGet(kSlot, &bEnable), RET_SUCCESS);
    EXPECT_EQ(bEnable, 1);
    // Unlike the other getters here, this enable query treats a null out pointer as no error.
    EXPECT_EQ(ZDQ_FlashEnableGet(kSlot, nullptr), RET_SUCCESS);

    // Polarity and mode are not offered: RET_NOTSUPPORT with nothing sent
    // and the outs cleared.
    mlsim_journal_clear(kSlot);
    // Sentinels that the refused getters must overwrite with 0.
    unsigned char bInvert = 0xFF;
    int nMode = -1;
    EXPECT_EQ(ZDQ_FlashInvertSet(kSlot, 1), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_FlashInvertGet(kSlot, &bInvert), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_FlashSetMode(kSlot, 1), RET_NOTSUPPORT);
    EXPECT_EQ(ZDQ_FlashGetMode(kSlot, &nMode), RET_NOTSUPPORT);
    EXPECT_EQ(bInvert, 0);
    EXPECT_EQ(nMode, 0);
    EXPECT_EQ(RequestsSent(), 0u);

    // The combined setter succeeds on the enable alone; the combined query
    // reports the enable state but fails for the missing mode.
    EXPECT_EQ(ZDQ_FlashControlSet(kSlot, 0, 1, 2), RET_SUCCESS);
    EXPECT_EQ(SimSensor(CMT9M001::ReadMode1), wReadMode & ~0x0200);
    // Refilled so that each out visibly gets written.
    bEnable = bInvert = 0xFF;
    nMode = -1;
    // The result is RET_NOTSUPPORT even though the enable was read, because polarity and mode are
    // missing.
    EXPECT_EQ(ZDQ_FlashControlGet(kSlot, &bEnable, &bInvert, &nMode), RET_NOTSUPPORT);
    EXPECT_EQ(bEnable, 0);
    EXPECT_EQ(bInvert, 0);
    EXPECT_EQ(nMode, 0);
    EXPECT_EQ(ZDQ_FlashEnableSet(kSlot, 1), RET_SUCCESS);
    // The invert and mode outs may be null, and the enable is still filled.
    EXPECT_EQ(ZDQ_FlashControlGet(kSlot, &bEnable, nullptr, nullptr), RET_NOTSUPPORT);
    EXPECT_EQ(bEnable, 1);

    // A failed enable write is the combined setter's result.
    mlsim_fault_add(kSlot, MLSIM_FAULT_STATUS, MLSIM_MATCH_ANY, 0, 1, 1);
    EXPECT_NE(ZDQ_FlashControlSet(kSlot, 0, 0, 0), RET_SUCCESS);
    // Bit 9 is still set by the enable written just above, so the failed write changed nothing on
    // the chip.
    EXPECT_EQ(SimSensor(CMT9M001::ReadMode1), wReadMode | 0x0200);
    bEnable = 0;
    // The enable query reports the kept 1, agreeing with the chip.
    EXPECT_EQ(ZDQ_FlashEnableGet(kSlot, &bEnable), RET_SUCCESS);
    EXPECT_EQ(bEnable, 1) << "the shadow keeps the value the camera has";
}

TEST_F(RegisterExportTest, FrameRestartNeedsItsCapability) {
    // Without bmFrameRestart the restart is refused before anything is sent.
    EXPECT_EQ(ZDQ_FrameRestart(kSlot), RET_NOTSUPPORT);
    EXPECT_EQ(RequestsSent(), 0u);
    Grant(SensorCap::bmFrameRestart);
    // With the capability granted, exactly one request goes out.
    EXPECT_EQ(ZDQ_FrameRestart(kSlot), RET_SUCCESS);
    const auto journal = VendorJournal(kSlot);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].request, 0xC3) << "a sensor register write";
    EXPECT_EQ(journal[0].value, 11) << "the sensor's restart register";
    EXPECT_EQ(journal[0].index, 1);
}

TEST_F(RegisterExportTest, CloseReleasesTheCameraAndOpenClaimsItAgain) {
    // Closing releases the camera, but the device object stays in its slot.
    EXPECT_EQ(ZDQ_Close(kSlot), RET_SUCCESS);
    unsigned short wValue = 0;
    // Both a getter and a setter report RET_DEVICECLOSED, and neither sends anything.
    EXPECT_EQ(ZDQ_RdSensorReg(kSlot, CMT9M001::RowStart, &wValue), RET_DEVICECLOSED);
    EXPECT_EQ(ZDQ_FlashEnableSet(kSlot, 1), RET_DEVICECLOSED);
    EXPECT_EQ(RequestsSent(), 0u);
    // Reopening claims the camera again. The chip-side write after it shows that reads reach the
    // camera once more.
    EXPECT_EQ(ZDQ_Open(kSlot), RET_SUCCESS);
    ASSERT_EQ(mlsim_sensor_write(kSlot, CMT9M001::RowStart, 0x000C), 1);
    EXPECT_EQ(ZDQ_RdSensorReg(kSlot, CMT9M001::RowStart, &wValue), RET_SUCCESS);
    EXPECT_EQ(wValue, 0x000C);
    EXPECT_EQ(m_pDevice, FrameGetDevice(kSlot)) << "the device object stays in its slot";
}

// The user-call log while it is on: an entry line with the index and a leave
// line with the result for every export, also when the export fails.
TEST_F(RegisterExportTest, EveryExportWritesItsCallLogLines) {
    // The log goes to a scratch file that is removed first, so lines from an earlier run cannot
    // match.
    const std::string logPath = ScratchPath("register-export-calls.log");
    std::remove(logPath.c_str());
    // While g_pLog is set, every export writes its entry and leave lines to this file.
    g_pLog = new CLog(plat::WideFromUtf8(logPath));
    unsigned short w = 0;
    unsigned char b = 0;
    int n = 0;
    // Each entry pairs an export with the raw result that the log prints in Ret(...). The same
    // calls elsewhere in this file tie 1 to RET_SUCCESS, -3 to RET_NOTSUPPORT, -1 to
    // RET_PARAMERROR and -17 to RET_DEVICECLOSED.
    const struct {
        const char* name;
        // std::function lets lambdas that capture the out variables share one table with lambdas
        // that capture nothing.
        std::function<int()> call;
        int nExpected;
    } kCalls[] = {
        {"ZDQ_WrSensorReg", [] { return ZDQ_WrSensorReg(kSlot, CMT9M001::RedGain, 8); }, 1},
        {"ZDQ_RdSensorReg", [&] { return ZDQ_RdSensorReg(kSlot, CMT9M001::RedGain, &w); }, 1},
        {"ZDQ_RdFpgaReg", [&] { return ZDQ_RdFpgaReg(kSlot, 9, &w); }, -3},
        {"ZDQ_FrameRestart", [] { return ZDQ_FrameRestart(kSlot); }, -3},
        {"ZDQ_EEPROMTypeGet", [&] { return ZDQ_EEPROMTypeGet(kSlot, &n); }, 1},
        {"ZDQ_EEPROMTypeGet", [] { return ZDQ_EEPROMTypeGet(kSlot, nullptr); }, -1},
        {"ZDQ_RdEEPROM", [&] { return ZDQ_RdEEPROM(kSlot, 0, &b); }, 1},
        {"ZDQ_GpioOutModeGet", [&] { return ZDQ_GpioOutModeGet(kSlot, &n); }, 1},
        {"ZDQ_SnapButtonStatus", [&] { return ZDQ_SnapButtonStatus(kSlot, &n); }, -3},
        {"ZDQ_WaterMarkGetMode", [&] { return ZDQ_WaterMarkGetMode(kSlot, &n); }, 1},
        {"ZDQ_FlashEnableSet", [] { return ZDQ_FlashEnableSet(kSlot, 1); }, 1},
        {"ZDQ_FlashEnableGet", [&] { return ZDQ_FlashEnableGet(kSlot, &b); }, 1},
        {"ZDQ_FlashInvertSet", [] { return ZDQ_FlashInvertSet(kSlot, 1); }, -3},
        {"ZDQ_FlashInvertGet", [&] { return ZDQ_FlashInvertGet(kSlot, &b); }, -3},
        {"ZDQ_FlashSetMode", [] { return ZDQ_FlashSetMode(kSlot, 1); }, -3},
        {"ZDQ_FlashGetMode", [&] { return ZDQ_FlashGetMode(kSlot, &n); }, -3},
        {"ZDQ_FlashControlSet", [] { return ZDQ_FlashControlSet(kSlot, 1, 0, 0); }, 1},
        {"ZDQ_FlashControlGet", [&] { return ZDQ_FlashControlGet(kSlot, &b, &b, &n); }, -3},
        {"ZDQ_Close", [] { return ZDQ_Close(kSlot); }, 1},
        {"ZDQ_RdSensorReg", [&] { return ZDQ_RdSensorReg(kSlot, 1, &w); }, -17},
        {"ZDQ_Open", [] { return ZDQ_Open(kSlot); }, 1},
    };
    std::vector<std::string> expected;
    // The calls run in table order, and for each one the two lines it should log are queued in
    // that order: "ZDQAPI::++", the name and "(0)." for slot 0, then "ZDQAPI::--", the name and
    // the result.
    for (const auto& c : kCalls) {
        EXPECT_EQ(c.call(), c.nExpected) << c.name;
        expected.push_back(std::string("ZDQAPI::++") + c.name + "(0).");
        expected.push_back(std::string("ZDQAPI::--") + c.name + ". Ret(" +
                           std::to_string(c.nExpected) + ")");
    }
    // The logger is deleted and cleared before the file is read, so no later export can add lines.
    delete g_pLog;
    g_pLog = nullptr;

    std::ifstream file(logPath, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    std::vector<std::string> lines;
    // Each line is a date-and-time stamp followed by ": " and the text. Only the ++ and -- lines
    // of ZDQ_ exports are captured, so any other lines in the file are skipped.
    const std::regex line(
        R"(\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}-\d{4}: (ZDQAPI::(\+\+|--)ZDQ_[^\n]*)\n)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
        lines.push_back((*it)[1].str());
    }
    // Comparing the whole vectors checks both count and order, so a missing, extra or swapped line
    // fails the test.
    EXPECT_EQ(lines, expected);
}

// The same camera with its device log on, which the FPGA layer writes its
// refusals to.
class RegisterExportDeviceLogTest : public RegisterExportTest {
  protected:
    // The folder is emptied and the log turned on before the base SetUp opens the camera, so the
    // opening's own lines land there too.
    void SetUp() override {
        m_logFolder = ScratchPath("register-export-device-log");
        std::filesystem::remove_all(m_logFolder);
        g_bLogEnable = 1;
        SetLogFolder(plat::WideFromUtf8(m_logFolder).c_str());
        RegisterExportTest::SetUp();
    }
    // Logging is switched off only after the base TearDown has released the SDK, and then the
    // folder setting is reset to empty.
    void TearDown() override {
        RegisterExportTest::TearDown();
        g_bLogEnable = 0;
        SetLogFolder(L"");
    }

    // Joins the contents of every file in the log folder into one string.
    std::string DeviceLogText() const {
        std::string text;
        for (const auto& entry : std::filesystem::directory_iterator(m_logFolder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream content;
            content << file.rdbuf();
            text += content.str();
        }
        return text;
    }

    std::string m_logFolder;
};

TEST_F(RegisterExportDeviceLogTest, RefusedFpgaAccessesSendNothingAndLogTheirRegister) {
    // The fixed frame rate can be set but not read back: the read refuses
    // and leaves the camera's register as it is.
    Grant(FpgaCap::bmSetTriggerFixFrameRate);
    // The chip holds 55 so that it can be checked again after all the refusals.
    ASSERT_EQ(mlsim_fpga_write(kSlot, 28, 55), 1);
    unsigned short w = 0xFFFF;
    // Each refusal pairs a call with the device-log line it must add.
    const struct {
        std::function<int()> call;
        const char* line;
    } kRefusals[] = {
        {[&] { return ZDQ_RdFpgaReg(kSlot, 9, &w); },
         "ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_COLOR_MODE! )"},
        {[] { return ZDQ_WrFpgaReg(kSlot, 31, 4); },
         "ZDQAPI::--Fpga_WrReg. ( Not Support FPGAREG_IO_FILTER! )"},
        {[&] { return ZDQ_RdFpgaReg(kSlot, 28, &w); },
         "ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_FIXED_FRAME_RATE! )"},
        {[&] { return ZDQ_RdFpgaReg(kSlot, 66, &w); },
         "ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_CAP_XXX setting! )"},
        {[] { return ZDQ_WrFpgaReg(kSlot, 67, 4); },
         "ZDQAPI::--Fpga_RdReg. ( Not Support FPGAREG_CAP_XXX setting! )"},
    };
    for (const auto& refusal : kRefusals) {
        // Only what the call adds counts: the opening logs refusals too.
        const size_t nBefore = DeviceLogText().size();
        EXPECT_EQ(refusal.call(), RET_NOTSUPPORT) << refusal.line;
        EXPECT_NE(DeviceLogText().find(refusal.line, nBefore), std::string::npos) << refusal.line;
    }
    EXPECT_EQ(RequestsSent(), 0u);
    EXPECT_EQ(SimFpga(28), 55);

    // A fixed frame rate of 0 is sent as 1 unless the FPGA takes the wide
    // range.
    EXPECT_EQ(ZDQ_WrFpgaReg(kSlot, 28, 0), RET_SUCCESS);
    EXPECT_EQ(SimFpga(28), 1);
    Grant(FpgaCap::bmFixFrameRateWide);
    // Granted after the first write, bmFixFrameRateWide changes the result of the same call from 1
    // to 0.
    EXPECT_EQ(ZDQ_WrFpgaReg(kSlot, 28, 0), RET_SUCCESS);
    EXPECT_EQ(SimFpga(28), 0);
}

}  // namespace
