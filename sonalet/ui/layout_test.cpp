// The editor's window at its default size, at its least size and at 1280x800,
// and each of its dialogs, with the desktop's font and with one two points
// larger: no text drawn narrower than it needs, nothing of the bottom panel drawn
// over another, no window past a 1280x800 screen. A picture of each goes to
// build/screens.

#include <QMessageBox>
#include <QSlider>
#include <QToolButton>
#include <cmath>

#include "about_form.h"
#include "bad_format_form.h"
#include "message_box.h"
#include "normalize_form.h"
#include "properties_form.h"
#include "select_chunk_form.h"
#include "testing/main_form_fixture.h"
#include "testing/sample_properties.h"
#include "vol_level_form.h"
#include "widgets/layout_case_test_util.h"

namespace sonalet::ui {

namespace {

using widgets::testing::DesktopFont;
using widgets::testing::faultText;
using widgets::testing::layoutFaults;
using widgets::testing::settle;
using widgets::testing::sizeName;

const bool appMade = [] {
    widgets::testing::useOffscreenScreen(1280, 800);
    uitest::app();
    return true;
}();

// The default size, the least and the screen.
const QSize kSizes[] = {{800, 600}, {640, 520}, {1280, 800}};

QString pictureName(const QString& what, int fontStep) {
    return QStringLiteral("layout_sonalet_") + what + DesktopFont::suffix(fontStep);
}

// The pieces of the bottom panel that one another must not cover.
std::vector<QString> overlaps(QWidget* panel) {
    std::vector<QWidget*> pieces;
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        const bool piece = qobject_cast<QLabel*>(w) || qobject_cast<QToolButton*>(w) ||
                           qobject_cast<QSlider*>(w) ||
                           w->objectName() == QStringLiteral("labelPOS");
        if (piece && w->isVisibleTo(panel)) {
            pieces.push_back(w);
        }
    }
    auto name = [](const QWidget* w) {
        const QString text =
            qobject_cast<const QLabel*>(w) ? qobject_cast<const QLabel*>(w)->text() : QString();
        return w->objectName() + QStringLiteral(" \"") + text + QStringLiteral("\"");
    };
    std::vector<QString> out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const QRect a(pieces[i]->mapTo(panel, QPoint()), pieces[i]->size());
        if (!panel->rect().contains(a)) {
            out.push_back(name(pieces[i]) + QStringLiteral(" runs past the panel"));
        }
        for (size_t j = i + 1; j < pieces.size(); ++j) {
            const QRect b(pieces[j]->mapTo(panel, QPoint()), pieces[j]->size());
            if (a.intersects(b)) {
                out.push_back(name(pieces[i]) + QStringLiteral(" over ") + name(pieces[j]));
            }
        }
    }
    return out;
}

class SonaletLayout : public widgets::testing::FontFirst,
                      public MainFormTest,
                      public ::testing::WithParamInterface<int> {
protected:
    SonaletLayout() : FontFirst(GetParam()) {}

    void look(QWidget* w, const QString& what) {
        // A modal window is looked at from its watcher's timer, where only posted events run.
        if (w->isModal()) {
            QCoreApplication::sendPostedEvents();
        } else {
            ASSERT_TRUE(settle(w)) << "the layouts never came to rest";
        }
        const auto faults = layoutFaults(w);
        EXPECT_TRUE(faults.empty()) << what.toStdString() << ":\n" << faultText(faults);
        uitest::saveScreen(w, pictureName(what, GetParam()));
    }
};

}  // namespace

TEST_P(SonaletLayout, MainWindowShowsItsTextsWholeAtEverySize) {
    link::CommandLine cl;
    cl.fileName = writePrompt(QStringLiteral("приветствие.wav"));
    make(cl);
    drag(120, 380);
    ASSERT_TRUE(doc().hasSelection());
    QWidget* panel = form->findChild<QWidget*>(QStringLiteral("PanelBottom"));
    ASSERT_NE(panel, nullptr);
    for (const char* unit : {"pmnuTime", "pmnuSamples"}) {
        action(unit)->trigger();
        for (const QSize size : kSizes) {
            // The window's frame at most the screen: the largest size fills it.
            const QSize frame = form->frameGeometry().size() - form->size();
            form->resize(size.boundedTo(QSize(1280, 800) - frame));
            form->move(0, 0);
            ASSERT_TRUE(settle(form.get())) << "the layouts never came to rest";
            const QString what =
                QString::fromLatin1(unit + 4) + QStringLiteral("_") + sizeName(size);
            look(form.get(), what);
            const auto covered = overlaps(panel);
            EXPECT_TRUE(covered.empty()) << what.toStdString() << ":\n" << faultText(covered);
        }
    }
}

// A 16-bit sound at the default size: its amplitude ruler, "-32000" and all, for a look.
TEST_P(SonaletLayout, SixteenBitSoundAtTheDefaultSize) {
    QByteArray samples(2 * 11025, Qt::Uninitialized);
    for (int i = 0; i < 11025; ++i) {
        const auto v = static_cast<int16_t>(30000 * std::sin(i * 2 * M_PI * 440 / 11025));
        samples[2 * i] = static_cast<char>(v & 0xFF);
        samples[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
    link::CommandLine cl;
    cl.fileName = dir.filePath(QStringLiteral("приветствие 16 бит.wav"));
    fixture::writeBytes(cl.fileName,
                        fixture::wavFile(WaveFormatEx::pcmMono(11025, 16), samples, 18));
    make(cl);
    form->resize(kSizes[0]);
    ASSERT_TRUE(settle(form.get())) << "the layouts never came to rest";
    look(form.get(), QStringLiteral("16_bit_") + sizeName(kSizes[0]));
}

TEST_P(SonaletLayout, DialogsShowTheirTextsWhole) {
    TformVolLevel level;
    level.show();
    look(&level, QStringLiteral("level"));
    level.hide();

    TformNormalize normalize;
    normalize.show();
    look(&normalize, QStringLiteral("normalize"));
    normalize.hide();

    TformSelectChunk chunk;
    user.add([&](QWidget* w) {
        if (w != &chunk) {
            return false;
        }
        look(&chunk, QStringLiteral("select_chunk"));
        uitest::later([&chunk] { chunk.btnCancel->click(); });
        return true;
    });
    chunk.Execute(11025, 11025, 27563, false);

    // A file's name as long as a prompt's gets, and one longer than the screen is wide:
    // whole, the longer on more lines, and the box on the screen.
    const QString longName = QStringLiteral(
        "приветствие_в_нерабочее_время_для_отдела_продаж_и_обслуживания_клиентов_СПб_"
        "вариант_2а.wav");
    const struct {
        QString name;
        const char* picture;
    } names[] = {
        {QStringLiteral("приветствие в нерабочее время.wav"), "properties"},
        {longName, "properties_long_name"},
        {QString(longName).replace(QStringLiteral(".wav"), QStringLiteral("_")).repeated(2) +
             QStringLiteral(".wav"),
         "properties_longer_than_the_screen"},
    };
    for (const auto& n : names) {
        TformProperties props;
        props.load(uitest::promptProperties(n.name));
        props.show();
        look(&props, QString::fromLatin1(n.picture));
        props.hide();
    }

    TformBadFormat warning;
    warning.show();
    look(&warning, QStringLiteral("format_warning"));
    warning.hide();

    TformAbout about;
    about.labVer->setText(QStringLiteral("Звуковой редактор, версия 1.0.0.0"));
    about.show();
    look(&about, QStringLiteral("about"));
    about.hide();

    // The editor's question before a change is lost, answered once looked at.
    bool looked = false;
    user.add([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            return false;
        }
        looked = true;
        look(box, QStringLiteral("message"));
        uitest::later([box] { box->reject(); });
        return true;
    });
    askSaveChanges(nullptr);
    EXPECT_TRUE(looked);
}

INSTANTIATE_TEST_SUITE_P(Fonts, SonaletLayout,
                         ::testing::ValuesIn(widgets::testing::kDesktopFontSizes),
                         widgets::testing::fontName);

}  // namespace sonalet::ui
