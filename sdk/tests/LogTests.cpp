// SDK logging: line format, levels, cutting, system error texts, the debug
// channel, concurrent writers, log file names, device logs and the log
// exports.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestScratch.h"
#include "ZDQApi.h"
#include "common/Log.h"
#include "device/Device.h"
#include "platform/DebugOutput.h"
#include "platform/ErrorText.h"
#include "platform/WideText.h"

namespace {

// Texts of the log lines: every line is "<stamp>: <text>\r\n" and the texts
// LogPrint writes end in "\n".
std::vector<std::string> LineTexts(const std::string& content) {
    static const std::regex line(R"((\d{4})-(\d{2})-(\d{2}) (\d{2})-(\d{2})-(\d{2})-(\d{4}): )");
    std::vector<std::string> texts;
    size_t start = 0;
    while (start < content.size()) {
        const size_t end = content.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "line without CR LF: " << content.substr(start);
            break;
        }
        const std::string whole = content.substr(start, end - start);
        std::smatch m;
        if (!std::regex_search(whole, m, line, std::regex_constants::match_continuous)) {
            ADD_FAILURE() << "line without time stamp: " << whole;
        } else {
            texts.push_back(whole.substr(m.length(0)));
        }
        start = end + 2;
    }
    return texts;
}

// A fresh scratch folder per test, and the debug channel and message boxes
// captured.
class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const char* root = std::getenv("VARNU_TEST_SCRATCH");
        m_folder = std::string(root != nullptr ? root : "/tmp") + "/" + info->name();
        ASSERT_EQ(std::system(("rm -rf '" + m_folder + "'").c_str()), 0);
        ASSERT_EQ(mkdir(m_folder.c_str(), 0755), 0);
        plat::SetDebugHook([this](const std::wstring& text) { m_debug.push_back(text); });
        plat::SetMessageBoxHook([this](const std::wstring& text, const std::wstring& caption) {
            m_boxes.emplace_back(caption, text);
        });
    }
    void TearDown() override {
        plat::SetDebugHook({});
        plat::SetMessageBoxHook({});
    }
    std::wstring Wide(const std::string& path) const { return plat::WideFromUtf8(path); }

    std::string m_folder;
    std::vector<std::wstring> m_debug;
    std::vector<std::pair<std::wstring, std::wstring>> m_boxes;
};

// A zero result means the line was written, and 1 means nothing was written, as the null-log and
// level tests below show.
TEST_F(LogTest, LinesCarryTheLocalTimeAndEndInLfCrLfAsUtf8) {
    const std::string path = m_folder + "/a.log";
    {
        CLog log(Wide(path));
        ASSERT_TRUE(log.IsOpen());
        EXPECT_EQ(LogPrint(&log, LOGLEVEL_NORMAL, L"ZDQAPI::++ZDQ_DeviceClose(%d).", 3), 0);
        EXPECT_EQ(LogPrint(&log, LOGLEVEL_NORMAL, L"Folder = %ls", L"gr\u00fcn"), 0);
    }
    const std::string content = testutil::ReadFile(path);
    // Each text keeps its own "\n" and the line then ends in CR LF, so every line ends "\n\r\n";
    // the wide "grün" arrives as its UTF-8 bytes.
    const std::regex format(
        R"(\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}-\d{4}: ZDQAPI::\+\+ZDQ_DeviceClose\(3\)\.\n\r\n)"
        R"(\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2}-\d{4}: Folder = gr\xc3\xbcn\n\r\n)");
    EXPECT_TRUE(std::regex_match(content, format)) << content;
    const plat::LocalTime now = plat::GetLocalTime();
    // Ties the stamp to the local clock: the first four characters of the file are the current
    // year.
    EXPECT_EQ(content.substr(0, 4), std::to_string(now.year));
}

TEST_F(LogTest, AppendsToAnExistingFile) {
    const std::string path = m_folder + "/a.log";
    { std::ofstream(path, std::ios::binary) << "kept\r\n"; }
    {
        CLog log(Wide(path));
        LogPrint(&log, LOGLEVEL_NORMAL, L"new");
    }
    const std::string content = testutil::ReadFile(path);
    // Opening an existing file must not truncate it: the old bytes lead and only the new line
    // follows them.
    EXPECT_EQ(content.substr(0, 6), "kept\r\n");
    EXPECT_EQ(LineTexts(content.substr(6)), std::vector<std::string>{"new\n"});
}

TEST_F(LogTest, NegativeLevelsAreDroppedAndLevelZeroIsWritten) {
    const std::string path = m_folder + "/a.log";
    struct Case {
        int level;
        int result;
        bool written;
    };
    // Negative levels return 1 and write nothing, while 0 and the named levels return 0 and are
    // written, so expected collects only the written texts in call order.
    const Case cases[] = {{-1, 1, false},
                          {-5, 1, false},
                          {0, 0, true},
                          {LOGLEVEL_NORMAL, 0, true},
                          {LOGLEVEL_ERROR, 0, true}};
    CLog log(Wide(path));
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(LogPrint(&log, c.level, L"level %d", c.level), c.result) << c.level;
        if (c.written) {
            expected.push_back("level " + std::to_string(c.level) + "\n");
        }
    }
    EXPECT_EQ(LineTexts(testutil::ReadFile(path)), expected);
}

TEST_F(LogTest, LongTextsAreCutToFitWithTheirLineFeedAndTerminator) {
    const std::string path = m_folder + "/a.log";
    CLog log(Wide(path));
    // 2000 and 1023 exceed the room and are cut, 1022 fits exactly, and 10 passes unchanged, so
    // three lines come out with 1022 characters.
    for (const size_t length : {2000u, 1023u, 1022u, 10u}) {
        const std::wstring text(length, L'x');
        LogPrint(&log, LOGLEVEL_NORMAL, L"%ls", text.c_str());
    }
    const std::vector<std::string> texts = LineTexts(testutil::ReadFile(path));
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], std::string(1022, 'x') + "\n") << "1022 + line feed + terminator = 1024";
    EXPECT_EQ(texts[1], std::string(1022, 'x') + "\n");
    EXPECT_EQ(texts[2], std::string(1022, 'x') + "\n");
    EXPECT_EQ(texts[3], std::string(10, 'x') + "\n");
}

TEST_F(LogTest, NullLogAndUnopenedFileWriteNothing) {
    // A null log is accepted by both functions, which report 1.
    EXPECT_EQ(LogPrint(nullptr, LOGLEVEL_NORMAL, L"x"), 1);
    EXPECT_EQ(LogLastError(nullptr, LOGLEVEL_ERROR), 1);
    // The parent folder is not there and CLog does not create it, so the file never opens and no
    // file appears.
    const std::string path = m_folder + "/missing/a.log";
    CLog log(Wide(path));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(LogPrint(&log, LOGLEVEL_NORMAL, L"x"), 1);
    EXPECT_EQ(log.WriteSystemError(2, LOGLEVEL_ERROR), 1);
    EXPECT_FALSE(testutil::FileExists(path));
    // A file that fails to open sends nothing to the debug channel either.
    EXPECT_TRUE(m_debug.empty());
}

TEST_F(LogTest, LastErrorIsWrittenWithTheSystemTextEndingItsOwnLine) {
    const std::string path = m_folder + "/a.log";
    CLog log(Wide(path));
    // Each LogLastError call reads the error code set just before it.
    plat::SetLastError(plat::kErrorOperationAborted);
    EXPECT_EQ(LogLastError(&log, LOGLEVEL_ERROR), 0);
    plat::SetLastError(plat::kErrorGenFailure);
    // LOGLEVEL_FRAME is dropped with result 1, so the second error is written only once, by the
    // next call.
    EXPECT_EQ(LogLastError(&log, LOGLEVEL_FRAME), 1);
    EXPECT_EQ(LogLastError(&log, LOGLEVEL_ERROR), 0);
    // The system texts come without a trailing "\n", unlike texts from LogPrint.
    EXPECT_EQ(LineTexts(testutil::ReadFile(path)),
              (std::vector<std::string>{
                  "The I/O operation has been aborted because of either a thread exit or an "
                  "application request.",
                  "A device attached to the system is not functioning."}));
}

TEST_F(LogTest, LogsWithoutFileGoToMessageBoxesOrTheDebugChannel) {
    // An empty path opens no file; the third argument picks message boxes over the debug channel.
    CLog boxes(L"", false, true);
    CLog debug(L"", false, false);
    EXPECT_EQ(boxes.Write(L"shown", LOGLEVEL_ERROR), 0);
    EXPECT_EQ(debug.Write(L"sent", LOGLEVEL_NORMAL), 0);
    // Low levels are dropped here too, with result 1, and reach neither hook.
    EXPECT_EQ(debug.Write(L"dropped", LOGLEVEL_FRAME), 1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].first, L"Error");
    EXPECT_EQ(m_boxes[0].second, L"shown");
    EXPECT_EQ(m_debug, std::vector<std::wstring>{L"sent"});
}

TEST_F(LogTest, DebugPrintDropsLowLevelsCutsLongTextsAndShowsBoxes) {
    // Level 9 is dropped, the 300 y's reach the channel cut to 255, and the boxed print goes only
    // to a box captioned "ZDQDBG OUTPUT", not to the channel.
    DebugPrint(false, 9, L"dropped");
    DebugPrint(false, LOGLEVEL_NORMAL, L"value %d", 5);
    const std::wstring longText(300, L'y');
    DebugPrint(false, LOGLEVEL_ERROR, L"%ls", longText.c_str());
    DebugPrint(true, LOGLEVEL_ERROR, L"boxed %ls", L"text");
    EXPECT_EQ(m_debug, (std::vector<std::wstring>{L"value 5", std::wstring(255, L'y')}));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].first, L"ZDQDBG OUTPUT");
    EXPECT_EQ(m_boxes[0].second, L"boxed text");
}

TEST_F(LogTest, ConcurrentWritersNeverInterleaveLines) {
    const std::string path = m_folder + "/a.log";
    // Four threads writing 500 long lines each make overlapping writes likely.
    constexpr int kThreads = 4;
    constexpr int kLines = 500;
    {
        CLog log(Wide(path));
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&log, t] {
                for (int i = 0; i < kLines; ++i) {
                    LogPrint(&log, LOGLEVEL_NORMAL, L"writer %d line %04d %ls", t, i,
                             L"with some text to make lines long enough to overlap");
                }
            });
        }
        for (auto& writer : writers) {
            writer.join();
        }
    }
    // Every line must match whole, so a piece of another writer's line inside it fails; the set of
    // (writer, line) pairs must then reach 2000, so no line is lost.
    const std::regex text(
        R"(writer (\d) line (\d{4}) with some text to make lines long enough to overlap\n)");
    std::set<std::pair<int, int>> seen;
    for (const std::string& line : LineTexts(testutil::ReadFile(path))) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, text)) << line;
        seen.emplace(std::stoi(m[1]), std::stoi(m[2]));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

TEST(LogNameTest, FileNamesCarryIdentityAndCreationTime) {
    // The name digits come from the second field and the fourth to last fields, two digits each
    // and four for the last; the first (2026) and third (0) do not appear.
    const plat::LocalTime t{2026, 3, 0, 7, 8, 9, 5, 42};
    EXPECT_EQ(UserCallLogName(t), L"ZDQLOG_USERCALL_03070809050042.log");
    // The third number is written as 0x with four hex digits, so 0 becomes 0x0000.
    EXPECT_EQ(DeviceLogName(33, 7, 0x0102, t), L"ZDQLOG_33_7_0x0102_03070809050042.log");
    EXPECT_EQ(DeviceLogName(85, 0, 0, t), L"ZDQLOG_85_0_0x0000_03070809050042.log");
}

class DeviceLogTest : public LogTest {
  protected:
    // m_opened is declared before m_device, so it already holds true when CDevice takes its
    // reference; the first device test shows the constructor turns it false.
    DeviceLogTest() : m_device(0, m_opened) {}
    bool m_opened = true;
    CDevice m_device;
};

TEST_F(DeviceLogTest, LogSetCreatesTheFolderAndALogNamedAfterTheDevice) {
    EXPECT_FALSE(m_opened) << "no camera opens yet";
    const std::string folder = m_folder + "/logs/a";
    // Both levels of the folder are created by LogSet.
    EXPECT_EQ(m_device.LogSet(true, Wide(folder).c_str()), RET_SUCCESS);
    ASSERT_NE(m_device.Log(), nullptr);
    const std::vector<std::string> files = testutil::FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    // A device constructed with 0 names its log 0_0_0x0000 followed by the fourteen digits of the
    // creation time.
    EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(ZDQLOG_0_0_0x0000_\d{14}\.log)")))
        << files[0];
    EXPECT_EQ(plat::Utf8FromWide(m_device.Log()->Path()), folder + "/" + files[0]);
    // LogSet also records the folder in the global g_szLogFolder.
    EXPECT_EQ(plat::Utf8FromWide(g_szLogFolder), folder);
    // One debug line for the folder and one for the log file, in that order.
    EXPECT_EQ(m_debug, (std::vector<std::wstring>{
                           L"ZDQAPI::Create Log Folder = " + Wide(folder) + L" Success",
                           L"ZDQAPI::ZDQLOG_Init = " + m_device.Log()->Path() + L" Success"}));
}

TEST_F(DeviceLogTest, AnOpenLogIsNeverMovedButStopAndStartMovesIt) {
    const std::string first = m_folder + "/first";
    const std::string second = m_folder + "/second/deeper";
    ASSERT_EQ(m_device.LogSet(true, Wide(first).c_str()), RET_SUCCESS);
    CLog* const log = m_device.Log();
    // Turning logging on while it is already on keeps the same CLog and file, and the new folder
    // is not even created.
    EXPECT_EQ(m_device.LogSet(true, Wide(second).c_str()), RET_SUCCESS);
    EXPECT_EQ(m_device.Log(), log);
    EXPECT_FALSE(testutil::FileExists(second)) << "the folder of a log already open is ignored";

    // Turned off, the log closes its file but stays for the threads that
    // hold it; turned on again, it writes to a new file.
    EXPECT_EQ(m_device.LogSet(false, nullptr), RET_SUCCESS);
    EXPECT_EQ(m_device.Log(), log);
    EXPECT_FALSE(log->IsOpen());
    EXPECT_EQ(LogPrint(log, LOGLEVEL_NORMAL, L"dropped"), 1);
    // The CLog object stays the same and only its file changes; the nested second folder is
    // created at this point.
    EXPECT_EQ(m_device.LogSet(true, Wide(second).c_str()), RET_SUCCESS);
    EXPECT_EQ(m_device.Log(), log);
    EXPECT_TRUE(log->IsOpen());
    const std::vector<std::string> files = testutil::FilesIn(second);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(plat::Utf8FromWide(log->Path()), second + "/" + files[0]);
    EXPECT_EQ(testutil::FilesIn(first).size(), 1u) << "the old file stays";
}

// The preview's threads and other calls write to the device's log while
// the log is turned on for the first time, off and on again (a use of a
// freed log, and a log published to running writers, before).
TEST_F(DeviceLogTest, WritersGoOnWhileTheLogIsTurnedOnOffAndOn) {
    const std::string folder = m_folder + "/toggled";
    std::atomic<bool> bDone{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 2; ++t) {
        // The writers start before the first LogSet and read Log() again on every pass, so they
        // use whatever the device holds at each moment.
        writers.emplace_back([&] {
            while (!bDone) {
                LogPrint(m_device.Log(), LOGLEVEL_NORMAL, L"a frame line");
            }
        });
    }
    ASSERT_EQ(m_device.LogSet(true, Wide(folder).c_str()), RET_SUCCESS);
    CLog* const log = m_device.Log();
    // Fifty off/on rounds while both writers keep running.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(m_device.LogSet(false, nullptr), RET_SUCCESS);
        EXPECT_EQ(m_device.LogSet(true, Wide(folder).c_str()), RET_SUCCESS);
    }
    bDone = true;
    for (std::thread& writer : writers) {
        writer.join();
    }
    // The toggling never replaced the CLog object the writers were handed.
    EXPECT_EQ(m_device.Log(), log);
}

TEST_F(DeviceLogTest, FolderThatCannotBeCreatedGivesFailAndLeavesTheLogClosed) {
    { std::ofstream(m_folder + "/file") << "x"; }
    const std::string folder = m_folder + "/file/logs";
    EXPECT_EQ(m_device.LogSet(true, Wide(folder).c_str()), RET_FAIL);
    // Log() is not null after the failed LogSet, but its file stays closed.
    EXPECT_FALSE(m_device.Log()->IsOpen());
    EXPECT_EQ(m_debug, std::vector<std::wstring>{L"ZDQAPI::Create Log Folder = " + Wide(folder) +
                                                 L" Fail!"});
}

TEST_F(LogTest, DestroyedDeviceClosesItsLogWithTheUnInitLines) {
    const std::string folder = m_folder + "/logs";
    {
        bool opened = true;
        // Leaving the scope destroys the device, which writes the two UnInit lines before its log
        // closes.
        CDevice device(0, opened);
        ASSERT_EQ(device.LogSet(true, Wide(folder).c_str()), RET_SUCCESS);
    }
    const std::vector<std::string> files = testutil::FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(
        LineTexts(testutil::ReadFile(folder + "/" + files[0])),
        (std::vector<std::string>{"ZDQAPI::++Device UnInit.\n", "ZDQAPI::--Device UnInit.\n"}));
}

TEST(LogExportsTest, LogSetAndLogGetWorkWithoutInitAndKeepTheLowByte) {
    // Starts at 7 so that reading 1 back shows LogGet wrote it.
    unsigned char enable = 7;
    wchar_t folder[ZDQ_LOGFOLDER_LENGTH];
    // The exports work without any prior init; setting a folder only stores it.
    EXPECT_EQ(ZDQ_LogSet(1, L"/var/log/zdq"), RET_SUCCESS);
    EXPECT_EQ(ZDQ_LogGet(&enable, folder), RET_SUCCESS);
    EXPECT_EQ(enable, 1);
    EXPECT_STREQ(folder, L"/var/log/zdq");
    EXPECT_FALSE(std::ifstream("/var/log/zdq").good()) << "LogSet creates folders only for logs";

    // Only the low byte of the enable value counts, so 0x100 turns logging off.
    EXPECT_EQ(ZDQ_LogSet(0x100, nullptr), RET_SUCCESS);
    EXPECT_EQ(ZDQ_LogGet(&enable, folder), RET_SUCCESS);
    EXPECT_EQ(enable, 0);
    EXPECT_STREQ(folder, L"/var/log/zdq") << "a null folder keeps the folder";

    const std::wstring longFolder(400, L'f');
    // A 400-character folder is stored cut to ZDQ_LOGFOLDER_LENGTH - 1 characters, leaving room
    // for the terminator; LogGet accepts a null enable pointer.
    EXPECT_EQ(ZDQ_LogSet(2, longFolder.c_str()), RET_SUCCESS);
    EXPECT_EQ(ZDQ_LogGet(nullptr, folder), RET_SUCCESS);
    EXPECT_EQ(std::wstring(folder), longFolder.substr(0, ZDQ_LOGFOLDER_LENGTH - 1));
    EXPECT_EQ(g_pLog, nullptr) << "the user-call log is not started by LogSet";
    // Leaves logging off for the later tests in the same process.
    EXPECT_EQ(ZDQ_LogSet(0, nullptr), RET_SUCCESS);
}

}  // namespace
