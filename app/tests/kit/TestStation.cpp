/*
 * Gives each test its own station folder and points VARNU_HOME at it while a TestStation lives,
 * restoring the earlier value on destruction. The settings helpers open a new QSettings on a file
 * of that folder in each call, so every value is written or read on its own and nothing is held
 * between calls.
 */
#include "TestStation.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QUuid>

TestStation::TestStation(const QString& label, bool unique) {
    QString scratch = qEnvironmentVariable("VARNU_TEST_SCRATCH");
    if (scratch.isEmpty()) {
        scratch = QDir::tempPath();
    }
    // With `unique`, the label gets a dash and the first 12 hex digits of a new UUID, so that each
    // run gets a folder of its own.
    m_path = QDir(scratch).filePath(unique ? label + QLatin1Char('-') +
                                                 QUuid::createUuid().toString(QUuid::Id128).left(12)
                                           : label);
    QDir().mkpath(m_path);
    // Both whether it was set and its value are kept, so the destructor can tell an unset variable
    // from an empty one.
    m_hadHome = qEnvironmentVariableIsSet("VARNU_HOME");
    m_previousHome = qgetenv("VARNU_HOME");
    qputenv("VARNU_HOME", QFile::encodeName(m_path));
}

TestStation::~TestStation() {
    if (m_hadHome) {
        qputenv("VARNU_HOME", m_previousHome);
    } else {
        qunsetenv("VARNU_HOME");
    }
}

QString TestStation::filePath(const QString& relative) const {
    return m_path + QLatin1Char('/') + relative;
}

void TestStation::writeMachineIni(const QString& machineName,
                                  const QVariant& experimentType) const {
    // The value is stored when `ini` goes out of scope at the end of the call.
    QSettings ini(filePath(QStringLiteral("machine.ini")), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.setValue(QStringLiteral("Machine/MachineName"), machineName);
    if (experimentType.isValid()) {
        ini.setValue(QStringLiteral("Machine/ExperimentType"), experimentType);
    }
}

void TestStation::setUserOption(const QString& key, const QVariant& value) const {
    QSettings ini(filePath(QStringLiteral("Ini/userOption.ini")), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.setValue(QStringLiteral("UserOption/") + key, value);
}

QVariant TestStation::userOption(const QString& key) const {
    QSettings ini(filePath(QStringLiteral("Ini/userOption.ini")), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return ini.value(QStringLiteral("UserOption/") + key);
}

QString TestStation::todaysLog() const {
    // The file is named by today's local date as yyyy-MM-dd under logs; a missing or unreadable
    // file gives an empty string.
    QFile file(filePath(QStringLiteral("logs/") +
                        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                        QStringLiteral(".txt")));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromLocal8Bit(file.readAll());
}
