// Every sensor unit, driven through its device: a setter whose register
// write fails reports the failure and changes nothing, neither the value read
// back nor the exposure a later line-time change applies again.
#include <cmath>
#include <string>

#include "SimCamera.h"
#include "ZDQApi.h"
#include "api/ExportFrame.h"
#include "capability/DeviceType.h"

namespace {

// One device type of each sensor unit.
constexpr int kTypes[] = {0,  1,  3,  8,   28,  13,  46,  56,  58,  62,  86, 88,
                          94, 96, 98, 102, 108, 111, 113, 115, 117, 119, 17};

class SensorWriteFailureTest : public SimTest, public ::testing::WithParamInterface<int> {
  protected:
    void TearDown() override {
        ZDQ_UnInit();
        SimTest::TearDown();
    }

    CDevice* OpenType() {
        Plug(0, CameraProfile(GetParam()));
        EXPECT_EQ(ZDQ_Init(), RET_SUCCESS);
        return FrameGetDevice(0);
    }

    // Every vendor request from here on fails in transfer.
    static void FailEveryRequest() {
        ASSERT_EQ(mlsim_fault_add(0, MLSIM_FAULT_TRANSFER, MLSIM_MATCH_ANY, 0, -1, 0), 1);
    }
};

std::string TypeName(const ::testing::TestParamInfo<int>& info) {
    return "Type" + std::to_string(info.param) + "_" + SensorUnitName(SensorUnitOf(info.param));
}

TEST_P(SensorWriteFailureTest, AFailedExposureWriteKeepsTheExposureAndTheRequest) {
    CDevice* pDevice = OpenType();
    ASSERT_NE(pDevice, nullptr);
    float fMin = 0.0f, fMax = 0.0f;
    if (pDevice->SensorGetExposureTimeRange(&fMin, &fMax) == RET_NOTSUPPORT) {
        GTEST_SKIP() << "no exposure in this unit";
    }
    // A quarter and three quarters into the range: both inside it and far
    // apart in lines.
    const float fGoodMs = fMin + (fMax - fMin) / 4;
    const float fFailedMs = fMin + (fMax - fMin) * 3 / 4;
    ASSERT_EQ(pDevice->SensorSetExposureTime(fGoodMs), RET_SUCCESS);
    float fBefore = 0.0f;
    ASSERT_EQ(pDevice->SensorGetExposureTime(&fBefore), RET_SUCCESS);
    const float fRequestedBefore = pDevice->Sensor().fRequestedExposureTime;

    FailEveryRequest();
    EXPECT_NE(pDevice->SensorSetExposureTime(fFailedMs), RET_SUCCESS);
    mlsim_fault_clear(0);

    float fAfter = 0.0f;
    ASSERT_EQ(pDevice->SensorGetExposureTime(&fAfter), RET_SUCCESS);
    EXPECT_FLOAT_EQ(fAfter, fBefore);
    EXPECT_FLOAT_EQ(pDevice->Sensor().fRequestedExposureTime, fRequestedBefore)
        << "the failed request would be applied again later";

    // A line-time change applies the kept request again: the exposure stays
    // near the good one, far from the failed one.
    int nBlank = 0;
    if (pDevice->SensorGetHorizontalBlank(&nBlank) == RET_SUCCESS &&
        pDevice->SensorSetHorizontalBlank(nBlank + 100) == RET_SUCCESS) {
        ASSERT_EQ(pDevice->SensorGetExposureTime(&fAfter), RET_SUCCESS);
        EXPECT_LT(std::fabs(fAfter - fBefore), std::fabs(fFailedMs - fBefore) / 2)
            << "re-applied " << fAfter << " ms";
    }
}

TEST_P(SensorWriteFailureTest, AFailedGainWriteReportsTheFailureAndKeepsTheGain) {
    CDevice* pDevice = OpenType();
    ASSERT_NE(pDevice, nullptr);
    // The ends of the range, so that every colour's clamp keeps them apart.
    int nGoodGain = 0, nFailedGain = 0;
    if (pDevice->SensorGetGainRange(&nGoodGain, &nFailedGain) == RET_NOTSUPPORT) {
        GTEST_SKIP() << "no gains in this unit";
    }
    const struct {
        const char* pszColour;
        int (CDevice::*set)(int);
        int (CDevice::*get)(int*);
    } kColours[] = {
        {"red", &CDevice::SensorSetRedGain, &CDevice::SensorGetRedGain},
        {"green", &CDevice::SensorSetGreenGain, &CDevice::SensorGetGreenGain},
        {"blue", &CDevice::SensorSetBlueGain, &CDevice::SensorGetBlueGain},
    };
    for (const auto& colour : kColours) {
        SCOPED_TRACE(colour.pszColour);
        const int nGood = (pDevice->*colour.set)(nGoodGain);
        if (nGood == RET_NOTSUPPORT) {
            continue;
        }
        ASSERT_EQ(nGood, RET_SUCCESS);
        int nBefore = -1;
        ASSERT_EQ((pDevice->*colour.get)(&nBefore), RET_SUCCESS);

        FailEveryRequest();
        EXPECT_NE((pDevice->*colour.set)(nFailedGain), RET_SUCCESS);
        mlsim_fault_clear(0);

        int nAfter = -1;
        ASSERT_EQ((pDevice->*colour.get)(&nAfter), RET_SUCCESS);
        EXPECT_EQ(nAfter, nBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(EverySensorUnit, SensorWriteFailureTest, ::testing::ValuesIn(kTypes),
                         TypeName);

}  // namespace
