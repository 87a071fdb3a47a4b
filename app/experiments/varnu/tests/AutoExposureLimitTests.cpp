// Automatic exposure on the gel/UV page that ends at an end of the camera's
// exposure range, on the simulated gel: the user is told, in the interface's
// language, that the exposure is at the camera's limit; an exposure that
// settles on its target is not told.
#include "EventWait.h"
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "TestStation.h"
#include "VarnuFrame.h"
#include "VarnuTestSupport.h"
#include "Varnu_ImageFrame.h"
#include "camera/ZdqCameraCtrl.h"
#include "controller/CI_MainControl.h"
#include "mlusbimager_control.h"
#include "settings/CamOpts.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kMono1280 = 1;

class AutoExposureLimitTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_station = englishStation(QStringLiteral("ae-limit"));
        s_control = testerController();
    }

    void SetUp() override {
        s_control->machineName = Varnu_320;
        MlSimProfile profile{};
        mlsim_profile_default(kMono1280, &profile);
        profile.content = MLSIM_CONTENT_SCENE;
        profile.timing = MLSIM_TIMING_INSTANT;
        ASSERT_EQ(mlsim_plug(0, &profile), 1);
    }

    void TearDown() override {
        m_page.reset();
        s_control->zdqCameraCtrl->ZDQ_UnInit();
        mlsim_unplug_all();
        EXPECT_TRUE(s_control->changeLanguage(1));
    }

    // The page entered with the stored gain; the preview runs.
    void openPage(int gain) {
        ZdqCamSet& set = s_control->camOpt.zdqCurrentCamSet;
        set = ZdqCamSet();
        set.Exposure = 60;
        set.Gain = gain;
        set.Contrast = 10;
        set.BrightNess = 25;
        ASSERT_TRUE(s_control->camOpt.saveZdqCurrentCamSet());
        m_page = std::make_unique<VarnuFrame>();
        m_page->resize(1024, 643);
        m_page->show();
        QCoreApplication::processEvents();
        m_page->slot_EnterVrFrame();
    }

    // Runs automatic exposure to its end; the settled exposure, and the
    // boxes shown after it (answered).
    std::pair<int, QStringList> runAutoExposure() {
        Varnu_ImageFrame* image = m_page->imageFrame();
        QSignalSpy settled(image, &Varnu_ImageFrame::updateAeTime);
        ModalDriver driver;
        driver.answerMessageBox(QMessageBox::Ok);
        image->autoExposureClickHandle();
        EXPECT_TRUE(waitFor([&] { return settled.count() == 1; }, 30000));
        // A box after the dialog closed comes at once, inside the same turn.
        waitFor([&] { return driver.pendingSteps() == 0; }, 2000);
        return {settled.isEmpty() ? -1 : settled.first().first().toInt(), driver.messages()};
    }

    static TestStation* s_station;
    static CI_MainControl* s_control;
    std::unique_ptr<VarnuFrame> m_page;
};

TestStation* AutoExposureLimitTest::s_station = nullptr;
CI_MainControl* AutoExposureLimitTest::s_control = nullptr;

// On the dim gel (gain 2) the exposure runs into the longest the camera
// takes at 1064 x 850 and stops there short of its target; with gain 16 it
// settles inside the range.
TEST_F(AutoExposureLimitTest, AnExposureThatEndsAtTheCamerasLimitIsTold) {
    struct Case {
        int gain;
        int language;
        int exposure;         // -1: inside the range
        const char* message;  // empty: none
    };
    const Case cases[] = {
        {2, 1, 446,
         "Warning|The exposure is at the camera's limit (446 ms): automatic exposure could not "
         "reach its target."},
        {2, 0, 446, "警告|曝光已达相机极限 (446 毫秒): 自动曝光未能达到目标。"},
        {16, 1, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gain " << c.gain << " language " << c.language);
        ASSERT_TRUE(s_control->changeLanguage(c.language));
        openPage(c.gain);
        const auto [exposure, messages] = runAutoExposure();
        if (c.exposure < 0) {
            EXPECT_GT(exposure, 0);
            EXPECT_LT(exposure, 446);
        } else {
            EXPECT_EQ(exposure, c.exposure);
        }
        const QStringList expected =
            *c.message != '\0' ? QStringList{QString::fromUtf8(c.message)} : QStringList{};
        EXPECT_EQ(messages, expected);
        m_page.reset();
        s_control->zdqCameraCtrl->ZDQ_UnInit();
    }
}

}  // namespace
