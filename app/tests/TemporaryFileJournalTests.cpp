// The journal of temporary files is written and read only as a regular file
// of its own: never through a link or a second name of a file put in its
// place, never further than a journal can be long.

#include "TestStation.h"
#include "startup/TemporaryFileJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A link or a second name of a file put in the journal's place while the
// program runs: neither the records of a write nor the emptying after it
// reach the file it names.
TEST(TemporaryFileJournal, WritesNothingThroughALinkInItsPlace) {
    for (const bool hardLink : {false, true}) {
        TestStation station(QStringLiteral("journal-link-%1").arg(hardLink));
        const QString path = station.filePath(QStringLiteral("temporaryFiles.journal"));
        const QString target = station.filePath(QStringLiteral("notes.txt"));
        const QByteArray targetBytes(1500, 'n');
        ASSERT_TRUE(writeFile(target, targetBytes));
        TemporaryFileJournal journal(path);
        ASSERT_TRUE(QFile::remove(path));
        if (hardLink) {
            ASSERT_EQ(
                ::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()),
                0);
        } else {
            ASSERT_TRUE(QFile::link(target, path));
        }

        const std::string temporary =
            QFile::encodeName(station.filePath("a.tif.saving-Ab12Cd")).toStdString();
        journal.temporaryNamed(temporary);
        journal.temporaryGone(temporary);
        EXPECT_EQ(contentOf(target), targetBytes) << "hard link: " << hardLink;
        EXPECT_EQ(QFileInfo(path).isSymLink(), !hardLink);
        EXPECT_EQ(contentOf(path), targetBytes);
    }
}

// A journal far longer than any is not read as a list of files to remove:
// it is set aside and the temporary file it names stays. One of the usual
// length is read and what it names removed.
TEST(TemporaryFileJournal, IsReadOnlyUpToItsBound) {
    for (const bool tooLong : {false, true}) {
        TestStation station(QStringLiteral("journal-bound-%1").arg(tooLong));
        const QString path = station.filePath(QStringLiteral("temporaryFiles.journal"));
        const QString temporary = station.filePath(QStringLiteral("a.tif.saving-Ab12Cd"));
        ASSERT_TRUE(writeFile(temporary, "half a picture"));
        QByteArray records = '+' + QFile::encodeName(temporary) + '\0';
        if (tooLong) {
            // Records of files long gone, before the one still there.
            const QByteArray gone = QByteArray("+/gone.tif.saving-Zz99Zz") + '\0' +
                                    QByteArray("-/gone.tif.saving-Zz99Zz") + '\0';
            records.prepend(gone.repeated(5 * 1024 * 1024 / gone.size()));
        }
        ASSERT_TRUE(writeFile(path, records));

        const std::vector<std::string> noted = TemporaryFileJournal::notedLeftovers(path);
        const std::string temporaryName = QFile::encodeName(temporary).toStdString();
        EXPECT_EQ(noted,
                  tooLong ? std::vector<std::string>() : std::vector<std::string>{temporaryName});
        for (const std::string& leftover : noted) {
            EXPECT_TRUE(TemporaryFileJournal::removeLeftover(leftover));
        }
        EXPECT_EQ(QFileInfo::exists(temporary), tooLong);
        const QStringList aside =
            QDir(station.path()).entryList({QStringLiteral("temporaryFiles.journal.set-aside-*")});
        EXPECT_EQ(aside.size(), tooLong ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(path), !tooLong);
    }
}

}  // namespace
