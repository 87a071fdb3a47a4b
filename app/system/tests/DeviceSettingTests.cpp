// Device settings: the set-up on every show from the stored options and the
// experiment type (no prompt, no write-back, no audit row), the default
// storage path, re-checked and audited changes, and the light auto-close
// command seen by the dark-room simulator.

#include "DarkroomSimProcess.h"
#include "DeviceSettingFrame.h"
#include "SystemTestSupport.h"
#include "controller/CI_MainControl.h"
#include "serial/ASyncSerialPortThread.h"
#include "settings/StoragePathDefault.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>

#include "QtPrinters.h"

#include <memory>

namespace {

// The options SetUp deletes from the ini before every case. A deleted key is absent, not zero, so
// the page has to show its built-in default for it, such as 15 minutes for shutDownTime.
const char* const kKeys[] = {"WbMarker",           "shutDownTime",   "imageShowMode",
                             "sampleImageBkColor", "isAddWaterMark", "isCheckLogin",
                             "storagePath"};

// Fixture for the device-settings page. Each case starts from a file where only storagePath and
// isCheckLogin are set. The page is built later, in openPage, so a test can first change options,
// the account and the experiment type.
class DeviceSettingTest : public SystemPageTest {
  protected:
    void SetUp() override {
        SystemPageTest::SetUp();
        // Each QSettings is a temporary on the same ini file. It is destroyed, and so synced,
        // before the next key is removed, so the file on disk no longer holds any of these keys
        // under UserOption.
        for (const char* key : kKeys) {
            QSettings(s_station->filePath("Ini/userOption.ini"), QSettings::IniFormat)
                .remove(QString("UserOption/") + key);
        }
        // A known path lets every case compare the line edit with one value. isCheckLogin 0 makes
        // radioButton_AddCheckLogin the checked one, because a stored 1 selects NoCheckLogin, as
        // the second case below shows.
        s_station->setUserOption("storagePath", "/srv/pictures");
        s_station->setUserOption("isCheckLogin", 0);
    }
    void openPage() {
        // Assigning a new page destroys the one from an earlier call. Options and expType must be
        // set before this call, because the page takes them when it is shown.
        m_page = std::make_unique<DeviceSettingFrame>(nullptr);
        m_page->show();
    }
    template <typename T>
    T* child(const char* name) {
        // Searches all descendants by object name. It returns nullptr when no widget of type T has
        // that name.
        return m_page->findChild<T*>(QString::fromLatin1(name));
    }
    // Visible groups in their order from the top, and the checked radios.
    QString layout() {
        QList<QGroupBox*> groups;
        for (QGroupBox* group : m_page->findChildren<QGroupBox*>()) {
            if (group->isVisible())
                groups << group;
        }
        // Sorting by y() puts the names in order from the top. std::sort is not stable, so two
        // groups at the same height have no fixed order.
        std::sort(groups.begin(), groups.end(),
                  [](QGroupBox* a, QGroupBox* b) { return a->y() < b->y(); });
        QStringList names;
        for (int i = 0; i < groups.size(); ++i) {
            names << groups[i]->objectName();
            // Each pair is checked once, j always below i. Any two visible groups that overlap
            // fail with the name of the lower group in the list.
            for (int j = 0; j < i; ++j) {
                EXPECT_FALSE(groups[i]->geometry().intersects(groups[j]->geometry()))
                    << groups[i]->objectName().toStdString();
            }
        }
        return names.join(",");
    }
    QString checkedRadios() {
        QStringList names;
        for (QRadioButton* radio : m_page->findChildren<QRadioButton*>()) {
            // mid(12) drops "radioButton_", which is 12 characters, so radioButton_NoWaterMark is
            // listed as NoWaterMark.
            if (radio->isChecked())
                names << radio->objectName().mid(12);
        }
        // Sorting makes the result independent of child order. For example, the defaults read
        // "AddCheckLogin,AddWaterMark,Center,White,Yes".
        names.sort();
        return names.join(",");
    }
    QString fileText() {
        // The raw bytes, key order included, let a test prove that a visit rewrote nothing. If the
        // open fails, readAll yields an empty string.
        QFile file(s_station->filePath("Ini/userOption.ini"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    std::unique_ptr<DeviceSettingFrame> m_page;
};

// Each case sets the type, the account and some stored options, then checks what the page shows
// after being built and shown twice. It also checks that nothing was written or audited.
TEST_F(DeviceSettingTest, SetUpShowsStoredValuesForEachExperimentTypeWithoutActing) {
    // groups and radios are the strings layout() and checkedRadios() must return. minutes is the
    // value spinBox_Time must show.
    struct Case {
        int expType;
        const char* user;
        QVariantMap stored;
        const char* groups;
        const char* radios;
        int minutes;
    };
    // Layout for experiment types 0 and 2. It has no light auto-close, image-show, marker or
    // background group.
    const char* gel = "groupBox_Language,groupBox,groupBox_AddWaterMark,groupBox_2";
    // Layout for type 1, which adds the light auto-close, image show mode, marker and sample
    // background groups.
    const char* blot =
        "groupBox_Language,groupBox,groupBox_LightAutoClose,groupBox_AddWaterMark,groupBox_2,"
        "groupBox_ImageShowMode,groupBox_Marker,groupBox_SampleImageBackColor";
    // The first case stores nothing and gets the defaults, including 15 minutes. The second stores
    // the opposite of every default, and its shutDownTime 0 shows as 0, so 0 counts as stored
    // rather than missing. imageShowMode 2 leaves neither Center nor Fill checked. isAddWaterMark
    // 1 selects NoWaterMark. The viewer account does not see groupBox_2.
    const Case cases[] = {
        {0, "tarsk", {}, gel, "AddCheckLogin,AddWaterMark,Center,White,Yes", 15},
        {1,
         "tarsk",
         {{"WbMarker", true},
          {"shutDownTime", 0},
          {"imageShowMode", 1},
          {"sampleImageBkColor", 1},
          {"isAddWaterMark", 1},
          {"isCheckLogin", 1}},
         blot,
         "Black,Fill,No,NoCheckLogin,NoWaterMark",
         0},
        {1,
         "tarsk",
         {{"imageShowMode", 2}, {"shutDownTime", 42}},
         blot,
         "AddCheckLogin,AddWaterMark,White,Yes",
         42},
        {2,
         "tarsk",
         {{"isAddWaterMark", 1}},
         gel,
         "AddCheckLogin,Center,NoWaterMark,White,Yes",
         15},
        {0,
         "viewer",
         {},
         "groupBox_Language,groupBox,groupBox_AddWaterMark",
         "AddCheckLogin,AddWaterMark,Center,White,Yes",
         15},
    };
    // Added before the loop so the last case can log in as that account.
    addAccount("viewer");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.expType) + " " + c.user);
        // Called by hand because the fixture's own SetUp runs once for the whole test. Each pass
        // must start again from the same cleared file.
        SetUp();
        logInAs(c.user);
        // Stored before openPage so the very first show already reads them.
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            s_station->setUserOption(it.key(), it.value());
        s_control->expType = c.expType;
        // Both snapshots come before the page is built. Anything written by construction or by
        // either show is therefore caught below.
        const int before = lastAuditId();
        const QString beforeVisit = fileText();
        openPage();
        // Shown again with another type: the groups follow the type.
        m_page->hide();
        m_page->show();
        EXPECT_EQ(layout(), c.groups);
        EXPECT_EQ(checkedRadios(), c.radios);
        EXPECT_EQ(child<QSpinBox>("spinBox_Time")->value(), c.minutes);
        EXPECT_EQ(child<QLineEdit>("lineEdit_StoragePath")->text(), "/srv/pictures");
        EXPECT_FALSE(child<QLineEdit>("lineEdit_StoragePath")->isEnabled());
        // No case sets LanguageID, and the page shows index 1. In ChoosingALanguageSwitchesAtOnce,
        // index 1 is the one with English titles.
        EXPECT_EQ(child<QComboBox>("comboBox_Language")->currentIndex(), 1);
        EXPECT_TRUE(auditRowsAfter(before).isEmpty());
        // A missing time shows as 15 and stays missing: a visit writes nothing.
        EXPECT_EQ(fileText(), beforeVisit);
        // QVariantMap::value of a missing key is an invalid QVariant. A key the case never stored
        // must therefore still read back as missing.
        EXPECT_EQ(s_station->userOption("shutDownTime"), c.stored.value("shutDownTime"));
        EXPECT_EQ(s_station->userOption("imageShowMode"), c.stored.value("imageShowMode"));
        EXPECT_EQ(s_station->userOption("isAddWaterMark"), c.stored.value("isAddWaterMark"));
    }
}

TEST_F(DeviceSettingTest, AnEmptyStoragePathTakesTheDefault) {
    // An empty string is treated as no path at all.
    s_station->setUserOption("storagePath", "");
    LogLines log;
    openPage();
    // Built from this machine's fixed drives and desktop by the same function the page uses, so
    // the test holds on any host.
    const QString expected = defaultStoragePath(fixedDriveRoots(), desktopLocation());
    EXPECT_EQ(child<QLineEdit>("lineEdit_StoragePath")->text(), expected);
    // The default is only shown. The stored option stays empty.
    EXPECT_EQ(s_station->userOption("storagePath").toString(), "");
    // The page logs the path it settled on, in this exact format.
    EXPECT_TRUE(log.contains("mainCtrl->userOpt.storagePath:" + expected));
}

// The defaults belong to the station's start: a visit to a station whose
// settings folder cannot be written (and whose file lacks them) warns of
// nothing and leaves the file as it was.
TEST_F(DeviceSettingTest, AVisitToAnUnwritableStationWithoutDefaultsTellsAndWritesNothing) {
    s_station->setUserOption("storagePath", "");
    const QString folder = s_station->filePath("Ini");
    // A checksum of the file as it stands, compared after the visit.
    const QByteArray before = fileChecksum(s_station->filePath("Ini/userOption.ini"));
    // Where the folder cannot be locked, any change is undone and the test is skipped.
    if (!makeUnwritable(folder)) {
        makeWritable(folder);
        GTEST_SKIP() << "this file system cannot make a folder unwritable";
    }
    // None expected; answered should any come (the time and the path, on
    // building and on each show).
    ModalDriver driver;
    // Eight Ok answers are queued so that an unexpected box cannot stall the test. The check on
    // messages() below still fails if even one appeared.
    for (int box = 0; box < 8; ++box) {
        driver.answerMessageBox(QMessageBox::Ok);
    }
    openPage();
    m_page->hide();
    m_page->show();
    // Lets work queued by construction and the two shows run while the folder is still locked.
    QCoreApplication::processEvents();
    // Writability comes back before any expectation, so a failing check does not leave the folder
    // locked for later tests.
    makeWritable(folder);
    EXPECT_TRUE(driver.messages().isEmpty());
    EXPECT_EQ(child<QSpinBox>("spinBox_Time")->value(), 15);
    EXPECT_EQ(child<QLineEdit>("lineEdit_StoragePath")->text(),
              defaultStoragePath(fixedDriveRoots(), desktopLocation()));
    EXPECT_EQ(fileChecksum(s_station->filePath("Ini/userOption.ini")), before);
    // Hidden files are listed too. Exactly one entry containing "userOption" means nothing was
    // left beside the ini.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter("userOption"),
              QStringList{"userOption.ini"});
}

// The rule: with at most one fixed drive the path is UserImages on the desktop. With two or more,
// it is UserImages on the second drive, so C:/ and D:/ give D:/UserImages, and so does adding E:/.
TEST(StoragePathDefault, ByTheFixedDrives) {
    const QString desktop = "/home/user/Desktop";
    const std::pair<QStringList, QString> cases[] = {
        {{"/"}, "/home/user/Desktop/UserImages"}, {{}, "/home/user/Desktop/UserImages"},
        {{"C:/", "D:/"}, "D:/UserImages"},        {{"C:/", "D:/", "E:/"}, "D:/UserImages"},
        {{"/", "/data"}, "/data/UserImages"},
    };
    for (const auto& [drives, expected] : cases) {
        EXPECT_EQ(defaultStoragePath(drives, desktop), expected) << drives.join(" ").toStdString();
    }
    // On this host "/" is the only fixed drive, so the page tests above expect the desktop
    // default.
    EXPECT_EQ(fixedDriveRoots(), QStringList{"/"});
}

// A refused re-check puts each guarded group back and writes nothing; a
// passed one stores and audits, also for the button already selected.
TEST_F(DeviceSettingTest, GuardedGroupsAskAgainAndAuditTheirChanges) {
    // radio is clicked, and key is the option it writes. restored is the radio checked after a
    // refused re-check. audit holds the rows expected once the re-check passes.
    struct Case {
        const char* radio;
        const char* key;
        const char* restored;
        QStringList audit;
    };
    // The second case clicks AddWaterMark while it is already checked. The re-check is still asked
    // and, once passed, audited as Open, with isAddWaterMark left at 0.
    const Case cases[] = {
        {"radioButton_NoWaterMark",
         "isAddWaterMark",
         "radioButton_AddWaterMark",
         {"0|系统|tarsk|水印设置: 关闭", "1|SystemPage|tarsk|Watermark Set: Close"}},
        {"radioButton_AddWaterMark",
         "isAddWaterMark",
         "radioButton_AddWaterMark",
         {"0|系统|tarsk|水印设置: 打开", "1|SystemPage|tarsk|Watermark Set: Open"}},
        {"radioButton_NoCheckLogin",
         "isCheckLogin",
         "radioButton_AddCheckLogin",
         {"0|系统|tarsk|电子签名: 关闭", "1|SystemPage|tarsk|Electronic Signature: Close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        SetUp();
        // Stored as 0, so the Add radios start checked.
        s_station->setUserOption(c.key, 0);
        openPage();
        const int before = lastAuditId();
        {
            ModalDriver driver;
            // A refused re-check is queued. pendingSteps() of 0 below shows the dialog really
            // appeared and was answered.
            refuseRecheck(driver);
            child<QRadioButton>(c.radio)->click();
            EXPECT_EQ(driver.pendingSteps(), 0);
        }
        // After the refusal the radio matching the stored 0 is checked again.
        EXPECT_TRUE(child<QRadioButton>(c.restored)->isChecked());
        EXPECT_EQ(s_station->userOption(c.key).toInt(), 0);
        EXPECT_TRUE(auditRowsAfter(before).isEmpty());
        {
            ModalDriver driver;
            passRecheck(driver, "tarsk");
            child<QRadioButton>(c.radio)->click();
            EXPECT_EQ(driver.pendingSteps(), 0);
        }
        EXPECT_TRUE(child<QRadioButton>(c.radio)->isChecked());
        // The No radios store 1 and the Add radios store 0: the stored value is inverted against
        // the button name.
        EXPECT_EQ(s_station->userOption(c.key).toInt(),
                  QString(c.radio).startsWith("radioButton_No") ? 1 : 0);
        // Two rows, Chinese then English, in the form auditRowsAfter returns them.
        EXPECT_EQ(auditRowsAfter(before), c.audit);
    }
}

TEST_F(DeviceSettingTest, StoragePathIsChosenAfterTheRecheckAndAuditedLiterally) {
    // The name holds "%1" and "%". If the path went through QString::arg or a format string it
    // would change, so the stored value and the audit must show it unchanged.
    const QString chosen = QDir(s_station->path()).filePath("pics %1 100%");
    QDir().mkpath(chosen);
    openPage();
    const int before = lastAuditId();
    {
        ModalDriver driver;
        refuseRecheck(driver);
        // After a refusal no file dialog may open: none is scripted, and pendingSteps() must still
        // reach 0.
        child<QPushButton>("pushButton_GetExistDir")->click();
        EXPECT_EQ(driver.pendingSteps(), 0);
    }
    {
        ModalDriver driver;
        passRecheck(driver, "tarsk");
        // A rejected dialog is a cancel: the stored path and the audit stay untouched.
        driver.onDialog([](QDialog* d) { d->reject(); });  // cancelled: nothing
        child<QPushButton>("pushButton_GetExistDir")->click();
        EXPECT_EQ(driver.pendingSteps(), 0);
    }
    EXPECT_EQ(s_station->userOption("storagePath").toString(), "/srv/pictures");
    EXPECT_TRUE(auditRowsAfter(before).isEmpty());
    {
        ModalDriver driver;
        passRecheck(driver, "tarsk");
        QString caption;
        driver.onDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            caption = dialog->windowTitle();
            dialog->setDirectory(chosen);
            // The name field as a user types it: the chosen folder.
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(chosen);
            d->accept();
        });
        child<QPushButton>("pushButton_GetExistDir")->click();
        EXPECT_EQ(driver.pendingSteps(), 0);
        // The folder dialog is titled "Get Dir".
        EXPECT_EQ(caption, "Get Dir");
    }
    EXPECT_EQ(s_station->userOption("storagePath").toString(), chosen);
    EXPECT_EQ(child<QLineEdit>("lineEdit_StoragePath")->text(), chosen);
    // The English row puts a space after "before:" and "after:", and the Chinese row does not.
    EXPECT_EQ(
        auditRowsAfter(before),
        (QStringList{
            "0|系统|tarsk|修改图像保存路径: 修改前:/srv/pictures 修改后:" + chosen,
            "1|SystemPage|tarsk|Modify image save path: before: /srv/pictures after: " + chosen}));
}

TEST_F(DeviceSettingTest, UnguardedGroupsStoreAtOnce) {
    // Type 1, so the marker, show-mode and background groups are visible.
    s_control->expType = 1;
    openPage();
    const int before = lastAuditId();
    // No ModalDriver is set up, so none of these clicks may raise a dialog.
    child<QRadioButton>("radioButton_No")->click();
    child<QRadioButton>("radioButton_Fill")->click();
    child<QRadioButton>("radioButton_Black")->click();
    // Clicking No stores WbMarker as the string "true", and Yes stores "false". Fill and Black
    // each store 1.
    EXPECT_EQ(s_station->userOption("WbMarker").toString(), "true");
    EXPECT_EQ(s_station->userOption("imageShowMode").toInt(), 1);
    EXPECT_EQ(s_station->userOption("sampleImageBkColor").toInt(), 1);
    child<QRadioButton>("radioButton_Yes")->click();
    EXPECT_EQ(s_station->userOption("WbMarker").toString(), "false");
    EXPECT_TRUE(auditRowsAfter(before).isEmpty());
}

TEST_F(DeviceSettingTest, AnUnwritableSettingsFileIsReportedAndTheStoredValueShown) {
    s_control->expType = 1;
    // Stored so that Yes and AddWaterMark start checked.
    s_station->setUserOption("WbMarker", false);
    s_station->setUserOption("isAddWaterMark", 0);
    openPage();
    const QString ini = s_station->filePath("Ini/userOption.ini");
    // Locked only after openPage, so the page is built from a readable file.
    if (!makeUnwritable(ini)) {
        GTEST_SKIP() << "this file system cannot make a file unwritable";
    }
    const int before = lastAuditId();
    // Queued in the order expected: the failure box for the marker click, then the watermark
    // re-check, then its failure box.
    ModalDriver driver;
    driver.answerMessageBox(QMessageBox::Ok);
    passRecheck(driver, "tarsk");
    driver.answerMessageBox(QMessageBox::Ok);
    child<QRadioButton>("radioButton_No")->click();
    child<QRadioButton>("radioButton_NoWaterMark")->click();
    makeWritable(ini);
    EXPECT_EQ(driver.pendingSteps(), 0);
    EXPECT_EQ(driver.messages(),
              (QStringList{"Tips|Save failed, the settings file cannot be written!",
                           "Tips|Save failed, the settings file cannot be written!"}));
    // Both groups go back to their stored values after the failed saves.
    EXPECT_TRUE(child<QRadioButton>("radioButton_Yes")->isChecked());
    EXPECT_TRUE(child<QRadioButton>("radioButton_AddWaterMark")->isChecked());
    EXPECT_EQ(s_station->userOption("WbMarker").toString(), "false");
    EXPECT_EQ(s_station->userOption("isAddWaterMark").toInt(), 0);
    EXPECT_TRUE(auditRowsAfter(before).isEmpty());
}

TEST_F(DeviceSettingTest, ChoosingALanguageSwitchesAtOnce) {
    openPage();
    child<QComboBox>("comboBox_Language")->setCurrentIndex(0);
    // Lets any queued language switch finish before its result is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(s_station->userOption("LanguageID").toInt(), 0);
    // Index 0 gives Chinese titles and index 1 English, and LanguageID follows the index.
    EXPECT_EQ(child<QGroupBox>("groupBox_Language")->title(), "语言设置");
    child<QComboBox>("comboBox_Language")->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(s_station->userOption("LanguageID").toInt(), 1);
    EXPECT_EQ(child<QGroupBox>("groupBox_Language")->title(), "Language Setting");
    EXPECT_EQ(child<QComboBox>("comboBox_Language")->currentIndex(), 1);
}

// A language that cannot be stored switches no text and no picture: the
// list goes back to the stored language after one warning.
TEST_F(DeviceSettingTest, ALanguageThatCannotBeStoredSwitchesNothing) {
    openPage();
    const QString ini = s_station->filePath("Ini/userOption.ini");
    if (!makeUnwritable(ini)) {
        makeWritable(ini);
        GTEST_SKIP() << "this file system cannot make a file unwritable";
    }
    ModalDriver driver;
    // Exactly one warning box is answered. A second one would leave a message too many.
    driver.answerMessageBox(QMessageBox::Ok);
    child<QComboBox>("comboBox_Language")->setCurrentIndex(0);
    QCoreApplication::processEvents();
    makeWritable(ini);
    EXPECT_EQ(driver.pendingSteps(), 0);
    EXPECT_EQ(driver.messages(),
              QStringList{"Tips|Save failed, the settings file cannot be written!"});
    EXPECT_EQ(child<QComboBox>("comboBox_Language")->currentIndex(), 1);
    EXPECT_EQ(child<QGroupBox>("groupBox_Language")->title(), "Language Setting");
    EXPECT_EQ(s_station->userOption("LanguageID").toInt(), 1);
    // The controller's own language is unchanged as well as the stored one.
    EXPECT_EQ(s_control->getLanguageID(), 1);
}

TEST_F(DeviceSettingTest, LightAutoCloseTimeReachesTheControllerAsCommandCC) {
    DarkroomSimProcess sim("shutdown-link");
    ASSERT_TRUE(sim.start());
    // The controller's serial port is opened on the simulator's link. The test then waits up to 3
    // s for the port thread to run.
    s_control->ConnectToPort(sim.linkPath());
    ASSERT_TRUE(waitFor([&] { return s_control->serialPortThread->isRunning(); }, 3000));
    s_control->expType = 1;
    openPage();
    // Each minute value is paired with the exact frame the simulator must record. Frames are
    // compared whole.
    const std::pair<int, QByteArray> cases[] = {
        {15, QByteArray::fromHex("68A0CC010F0A")},
        {0, QByteArray::fromHex("68A0CC010005")},
        {99, QByteArray::fromHex("68A0CC016366")},
    };
    for (const auto& [minutes, frame] : cases) {
        SCOPED_TRACE(minutes);
        // Clears the journal so a frame from an earlier pass cannot satisfy this one.
        sim.command("clear");
        child<QSpinBox>("spinBox_Time")->setValue(minutes);
        // OK stores the time and sends the frame. The frame may arrive later, so the journal is
        // polled for up to 5 s.
        child<QPushButton>("pushButton_SimpleOK")->click();
        EXPECT_EQ(s_station->userOption("shutDownTime").toInt(), minutes);
        EXPECT_TRUE(waitFor(
            [&] {
                for (const SimJournalEntry& entry : sim.journal()) {
                    if (entry.bytes == frame)
                        return true;
                }
                return false;
            },
            5000));
    }
    // A stored 0 stays 0 on the next visit.
    child<QSpinBox>("spinBox_Time")->setValue(0);
    child<QPushButton>("pushButton_SimpleOK")->click();
    m_page->hide();
    m_page->show();
    EXPECT_EQ(child<QSpinBox>("spinBox_Time")->value(), 0);
    // The port is closed and the thread given 3 s to end before the simulator is destroyed.
    s_control->serialPortThread->closePort();
    s_control->serialPortThread->wait(3000);
}

using DeviceSettingDeathTest = DeviceSettingTest;

TEST_F(DeviceSettingDeathTest, UnknownLanguageOrExperimentTypeIsFatal) {
    // 7 is an unknown language, and the page aborts with the message matched here. The dot is
    // escaped because the pattern is a regular expression.
    s_station->setUserOption("LanguageID", 7);
    EXPECT_DEATH(openPage(), "Unknow Language\\.");
    // The language is valid again, so the second abort can only come from expType 3.
    s_station->setUserOption("LanguageID", 1);
    s_control->expType = 3;
    EXPECT_DEATH(openPage(), "Unknow CameraBrandAndModel\\.");
}

}  // namespace
