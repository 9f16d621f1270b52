#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt asks for the file dialogs' type names ("Folder", "Drive") under the name of the class
// that now gives them, QAbstractFileIconProvider; its Russian catalogue still holds them
// under QFileDialog, where they were asked for before. This looks them up there.
class MovedFileTypes : public QTranslator {
public:
    MovedFileTypes(const QTranslator& qt, QObject* parent) : QTranslator(parent), qt_(qt) {}

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) {
            return {};
        }
        return qt_.translate("QFileDialog", sourceText, disambiguation, n);
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator& qt_;
};

}  // namespace

bool installQtRussian(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    // Asked after Qt's catalogue (the one installed last is asked first): a catalogue
    // that has the texts under their new name keeps its own.
    QCoreApplication::installTranslator(new MovedFileTypes(*translator, translator));
    return QCoreApplication::installTranslator(translator);
}
