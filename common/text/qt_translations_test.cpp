#include "qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

TEST(QtRussian, StandardButtonsAndFileTypesSpeakRussian) {
    int argc = 1;
    char name[] = "common_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_TRUE(installQtRussian(app)) << "Qt's translations are installed by scripts/deps.sh";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    // The file dialogs' "Тип" of a folder and of a drive.
    EXPECT_EQ(
        QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
        QStringLiteral("Папка"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Drive"),
              QStringLiteral("Диск"));
    // Texts of other classes are not taken from the file dialog's.
    EXPECT_EQ(QCoreApplication::translate("QAbstractSpinBox", "Folder"), QStringLiteral("Folder"));
}

}  // namespace
