#pragma once
// "О программе" of the console and of the audio editor: a painted band, the
// bold product title, version lines, the link to the product's site and
// "Закрыть". Each program adds its version lines and paints its band.

#include <QDialog>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace widgets {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    struct Options {
        // Paints the 70-pixel band at the top.
        std::function<void(QPainter&, const QRect&)> paintBand;
        // The link's hint; none when empty.
        QString linkHint;
        // Whether Esc closes the box.
        bool escCloses = true;
        // Shows an error when the site cannot be opened.
        std::function<void(QWidget* owner, const QString& text)> showError;
    };
    AboutBox(Options options, QWidget* parent = nullptr);

    static inline const QString kSite = QStringLiteral("http://www.velmor.ru/");

protected:
    // A version line under the title, in the order they are added.
    QLabel* addLine(const QString& objectName);
    // The box is `least` wide, or wider where its texts ask for more in the font; it is
    // as high as they are.
    void setLeastWidth(int least);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Options options_;
    QWidget* band_;
    QLabel* labVelmor_;
    QVBoxLayout* lines_;
    QVBoxLayout* layout_;
};

}  // namespace widgets
