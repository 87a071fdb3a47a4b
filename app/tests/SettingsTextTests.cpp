// Texts of the settings files in any language: written in UTF-8 by the run
// command and by text editors, or as escaped ASCII by earlier versions of the
// program. Both read as written, and a later write of another key keeps them.

#include "TestStation.h"
#include "base/StationSettings.h"
#include "settings/UserOpts.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct StationTexts {
    QString serialLink;
    QString storagePath;
    QString mainTitle;
};

StationTexts chineseTexts(const TestStation& station) {
    return {station.filePath(QStringLiteral("COM-darkroom")),
            station.filePath(QStringLiteral("共享 存储 路径")), QStringLiteral("凝胶成像报告")};
}

// As run.sh writes its keys: UTF-8 text, one key=value line each.
void writeAsTheRunCommand(const QString& file, const StationTexts& texts) {
    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[UserOption]\nAlreadyRun=true\ncomNum=" + texts.serialLink.toUtf8() +
              "\nstoragePath=" + texts.storagePath.toUtf8() +
              "\nMainTitle=" + texts.mainTitle.toUtf8() + "\n");
}

// As the station wrote them before its settings were UTF-8: QSettings
// without a codec, which stores every character beyond ASCII escaped.
void writeAsAnEarlierStation(const QString& file, const StationTexts& texts) {
    {
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("UserOption"));
        ini.setValue(QStringLiteral("AlreadyRun"), true);
        ini.setValue(QStringLiteral("comNum"), texts.serialLink);
        ini.setValue(QStringLiteral("storagePath"), texts.storagePath);
        ini.setValue(QStringLiteral("MainTitle"), texts.mainTitle);
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    for (const char c : bytes) {
        ASSERT_EQ(c & 0x80, 0) << "not escaped ASCII: " << bytes.toStdString();
    }
}

void expectTexts(const StationTexts& texts) {
    UserOpts options;
    options.loadUserOpt(UserOpt_comNum);
    options.loadUserOpt(UserOpt_storagePath);
    options.loadUserOpt(UserOpt_MainTitle);
    EXPECT_EQ(options.comNum, texts.serialLink);
    EXPECT_EQ(options.storagePath, texts.storagePath);
    EXPECT_EQ(options.MainTitle, texts.mainTitle);
}

struct WriterCase {
    const char* label;
    void (*write)(const QString& file, const StationTexts& texts);
};

class SettingsText : public testing::TestWithParam<WriterCase> {};

// A station folder, a serial link and a storage path with Chinese names and a
// Chinese report title read as they were written, and still do after the
// station has written another key of the file.
TEST_P(SettingsText, ChineseTextsReadAsWrittenAndSurviveAWrite) {
    TestStation station(QStringLiteral("站点 c-") + GetParam().label);
    const StationTexts texts = chineseTexts(station);
    ASSERT_TRUE(QDir().mkpath(station.filePath(QStringLiteral("Ini"))));
    GetParam().write(UserOpts::filePath(), texts);
    expectTexts(texts);

    UserOpts options;
    options.LanguageID = 1;
    ASSERT_TRUE(options.saveUserOpt(UserOpt_LanguageID));
    expectTexts(texts);
    QFile written(UserOpts::filePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains(texts.storagePath.toUtf8()))
        << "the station writes its settings as UTF-8";
}

INSTANTIATE_TEST_SUITE_P(Writers, SettingsText,
                         testing::Values(WriterCase{"run-command", writeAsTheRunCommand},
                                         WriterCase{"earlier-station", writeAsAnEarlierStation}),
                         [](const testing::TestParamInfo<WriterCase>& info) {
                             return QString::fromLatin1(info.param.label)
                                 .replace(QLatin1Char('-'), QLatin1Char('_'))
                                 .toStdString();
                         });

// A file an editor in a Latin-1 encoding wrote ("K\xfc" for "Kü") is not
// valid UTF-8: its values read as that editor meant them, the next write of
// another key stores the file as UTF-8 with every value intact, and no
// character becomes a replacement character on the way.
TEST(SettingsLatin1, ReadAsLatin1AndWrittenBackAsUtf8) {
    TestStation station(QStringLiteral("latin-1"));
    ASSERT_TRUE(QDir().mkpath(station.filePath(QStringLiteral("Ini"))));
    const StationTexts texts = {QStringLiteral("/dev/ttyS\u00b2"),
                                QStringLiteral("/data/K\u00fcche store"),
                                QStringLiteral("Gel-Bericht f\u00fcr Ger\u00e4t 3")};
    {
        QFile ini(UserOpts::filePath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[UserOption]\nAlreadyRun=true\ncomNum=" + texts.serialLink.toLatin1() +
                  "\nstoragePath=" + texts.storagePath.toLatin1() +
                  "\nMainTitle=" + texts.mainTitle.toLatin1() +
                  // A key of the user's own, its name in Latin-1 too.
                  "\n[Notizen]\nGr\xfc\xdf"
                  "e=Sch\xf6n\n");
    }
    expectTexts(texts);

    UserOpts options;
    options.LanguageID = 1;
    ASSERT_TRUE(options.saveUserOpt(UserOpt_LanguageID));
    QFile written(UserOpts::filePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(
        bytes.contains("storagePath=/data/K\xc3\xbc"
                       "che store\n"))
        << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("\xef\xbf\xbd")) << bytes.toStdString();
    EXPECT_TRUE(isUtf8Text(bytes));
    expectTexts(texts);
    EXPECT_EQ(
        StationSettings(UserOpts::filePath()).value(QStringLiteral("Notizen/Gr\u00fc\u00dfe")),
        QStringLiteral("Sch\u00f6n"));
}

// What an editor in Latin-1 leaves after changing one line of a UTF-8 file:
// that line in Latin-1, every other line as it was. Each line reads as it
// was written, the Latin-1 one as Latin-1 and the others as UTF-8, and the
// next write of another key stores the file as UTF-8 with the UTF-8 lines'
// bytes unchanged.
TEST(SettingsLatin1, OneLatin1LineInAUtf8File) {
    struct Case {
        const char* label;
        QByteArray latin1Line;  // in Latin-1
        QString mainTitle;      // what MainTitle then reads
    };
    const QString chineseTitle = QStringLiteral("凝胶成像报告");
    const Case cases[] = {
        {"a title", "MainTitle=Gel-Bericht f\xfcr Ger\xe4t 3",
         QStringLiteral("Gel-Bericht f\u00fcr Ger\u00e4t 3")},
        {"only a comment", "; ge\xe4ndert von J\xf6rg\nMainTitle=" + chineseTitle.toUtf8(),
         chineseTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestStation station(QStringLiteral("mixed ") + QString::fromLatin1(c.label));
        ASSERT_TRUE(QDir().mkpath(station.filePath(QStringLiteral("Ini"))));
        const StationTexts texts = {station.filePath(QStringLiteral("COM-darkroom")),
                                    station.filePath(QStringLiteral("共享 存储 路径")),
                                    c.mainTitle};
        const QByteArray storageLine = "storagePath=" + texts.storagePath.toUtf8() + "\n";
        {
            QFile ini(UserOpts::filePath());
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[UserOption]\nAlreadyRun=true\ncomNum=" + texts.serialLink.toUtf8() + "\n" +
                      storageLine + c.latin1Line + "\n");
        }
        expectTexts(texts);

        UserOpts options;
        options.LanguageID = 1;
        ASSERT_TRUE(options.saveUserOpt(UserOpt_LanguageID));
        QFile written(UserOpts::filePath());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        EXPECT_TRUE(isUtf8Text(bytes)) << bytes.toStdString();
        EXPECT_TRUE(bytes.contains(storageLine)) << bytes.toStdString();
        EXPECT_TRUE(bytes.contains("MainTitle=" + texts.mainTitle.toUtf8() + "\n"))
            << bytes.toStdString();
        expectTexts(texts);
    }
}

}  // namespace
