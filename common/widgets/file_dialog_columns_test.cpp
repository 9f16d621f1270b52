// Qt's own file dialog on a folder of prompts, offscreen, with the windows of the application
// kept as the programs keep them: the size, type and date of a file show whole.

#include "widgets/file_dialog_columns.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>

#include "widgets/layout_check_test_util.h"
#include "widgets/on_screen.h"

namespace {

const bool appMade = widgets::testing::ensureTestApplication();

TEST(FileDialogColumns, ASizeATypeAndADateShowWhole) {
    widgets::keepWindowsOnScreen(*qApp);
    // The dialog restores the columns a dialog before it left in the user's settings: none.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QTemporaryDir dir;
    QFile prompt(dir.filePath(QStringLiteral("privetstvie_v_rabochee_vremya.wav")));
    ASSERT_TRUE(prompt.open(QIODevice::WriteOnly));
    prompt.write(QByteArray(142848, '\0'));  // "139.50 KiB"
    prompt.close();

    QFileDialog dialog(nullptr, QStringLiteral("Выбрать аудиофайл"), dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* files = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(details && files);
    // Once the folder is listed, with the file's size and type.
    const QModelIndex folder = files->index(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return files->rowCount(folder) == 1 &&
               !files->index(0, 2, folder).data().toString().isEmpty();
    }));
    // The columns narrower than their texts, as "Size "139.50 KiB": 63 px of 72".
    const auto cut = [&] {
        QStringList out;
        for (int column = 1; column < details->header()->count(); ++column) {
            const int texts =
                std::max(static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column),
                         details->header()->sectionSizeHint(column));
            if (details->columnWidth(column) < texts) {
                out << QStringLiteral("%1 \"%2\": %3 px of %4")
                           .arg(files->headerData(column, Qt::Horizontal).toString(),
                                files->index(0, column, folder).data().toString())
                           .arg(details->columnWidth(column))
                           .arg(texts);
            }
        }
        return out;
    };
    // The columns follow the rows a moment after they come; the check below says what is cut.
    (void)QTest::qWaitFor([&] { return cut().isEmpty(); });
    EXPECT_EQ(cut(), QStringList()) << cut().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
