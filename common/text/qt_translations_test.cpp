#include "qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(QtRussian, StandardButtonsSpeakRussian) {
    int argc = 1;
    char name[] = "common_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_TRUE(installQtRussian(app)) << "Qt's translations are installed by scripts/deps.sh";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
}

}  // namespace
