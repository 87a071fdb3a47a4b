/*
 * Sets up one shared western-blot test station on first use, with its machine file and language
 * option, and gives tests the controller and a language switch.
 */
#include "WidgetsTestSupport.h"

#include "base/Enumerations.h"
#include "controller/CI_MainControl.h"

#include <QCoreApplication>

TestStation& widgetsStation() {
    // Built once and never deleted, so every test in the process shares this station and its
    // options.
    static TestStation* station = [] {
        auto* made = new TestStation(QStringLiteral("westernblot-widgets"));
        made->writeMachineIni(QStringLiteral("320"), WesternBlot);
        made->setUserOption(QStringLiteral("LanguageID"), 1);
        return made;
    }();
    return *station;
}

CI_MainControl* widgetsController() {
    // Makes the station exist before the controller instance is fetched.
    widgetsStation();
    return CI_MainControl::getInstance();
}

void switchLanguage(int language) {
    EXPECT_TRUE(widgetsController()->changeLanguage(language));
    // Delivers queued events before returning, so checks that follow see their effect.
    QCoreApplication::sendPostedEvents();
}
