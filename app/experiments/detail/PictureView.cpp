/*
 * Helpers that both detail dialogs use to load, list and show pictures. Loading goes through
 * loadForDisplay, which can refuse a picture because of its size. When an UnshownPictures
 * collector is passed, each failure is noted in it and later reported in one box by
 * tellUnshownPictures. The large view first fits the pixmap to its label, and only then is the
 * parameter text painted on, so the text keeps its pixel size whatever the picture's scale.
 */
#include "PictureView.h"

#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>

namespace {
// Strip icons are stretched to exactly this size, ignoring the aspect ratio, and kItemSize leaves
// room below the icon for the caption.
const QSize kIconSize(120, 90);
const QSize kItemSize(146, 120);
// The font height equals the line step, so the overlay's lines are stacked with no gap between
// them.
constexpr int kFontPixels = 15;
constexpr int kLineStep = 15;
constexpr int kBottomBaseline = 10;
}  // namespace

QPixmap loadShownPicture(const QString& path, pictures::UnshownPictures* unshown) {
    pictures::SizeCheck check = pictures::SizeCheck::Fits;
    const QImage picture = pictures::loadForDisplay(
        path, &check,
        unshown != nullptr ? pictures::FailureLog::Written : pictures::FailureLog::Quiet);
    // A failure is noted only when a collector is given, and check carries the size verdict so the
    // note can tell a too-large file from an unreadable one.
    if (picture.isNull() && unshown != nullptr) {
        unshown->note(path, check);
    }
    return QPixmap::fromImage(picture);
}

void tellUnshownPictures(QWidget* parent, const pictures::UnshownPictures& unshown) {
    if (unshown.isEmpty()) {
        return;
    }
    // The message text is copied now because the collector is usually a local of the caller and no
    // longer exists when the timer fires.
    const QString text = unshown.message();
    // Told from the event loop, once the dialog that loads the pictures is
    // on the screen; nothing when it is gone by then.
    QTimer::singleShot(0, parent, [parent, text]() {
        QMessageBox::warning(parent, QCoreApplication::translate("PictureView", "Warning"), text);
    });
}

void setUpThumbnailStrip(QListWidget* strip) {
    strip->setIconSize(kIconSize);
    strip->setResizeMode(QListView::Adjust);
    strip->setViewMode(QListView::IconMode);
    strip->setMovement(QListView::Static);
    strip->setSpacing(5);
    strip->setFlow(QListView::LeftToRight);
    strip->setWrapping(false);
}

void appendThumbnail(QListWidget* strip, const QPixmap& picture, const QString& caption,
                     bool selectable) {
    QIcon icon;
    if (!picture.isNull()) {
        // Icons use fast, non-smoothing scaling, and a null picture leaves a null icon.
        icon = QIcon(picture.scaled(kIconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    auto* item = new QListWidgetItem(icon, caption);
    item->setSizeHint(kItemSize);
    if (!selectable) {
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    }
    // Inserting at count() appends, so strip rows keep the caller's order.
    strip->insertItem(strip->count(), item);
}

QPixmap fitPictureToLabel(QLabel* label, const QPixmap& picture, int imageShowMode) {
    const QSize area = label->size();
    if (picture.isNull()) {
        return picture;
    }
    // Because the test is >=, a picture exactly as wide or as tall as the label is also scaled.
    // For example, 1600 x 800 in a 760 x 400 label scales by min(760/1600, 400/800) = 0.475 to 760
    // x 380.
    if (picture.width() >= area.width() || picture.height() >= area.height()) {
        // Show modes other than 0 and 1 leave the label's scaled-contents flag as it was.
        if (imageShowMode == 0) {
            label->setScaledContents(false);
        } else if (imageShowMode == 1) {
            label->setScaledContents(true);
        }
        return picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // A picture that is smaller than the label both ways is never enlarged.
    label->setScaledContents(false);
    return picture;
}

void setLabelPicture(QLabel* label, const QPixmap& picture) {
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(picture);
    // repaint paints the label at once instead of waiting for the event loop.
    label->repaint();
}

void drawParameterLines(QPixmap& picture, int fromRight, const QStringList& lines) {
    if (picture.isNull()) {
        return;
    }
    // A grey picture takes the red only once it holds colours.
    if (!picture.hasAlphaChannel() && picture.depth() < 24) {
        picture = QPixmap::fromImage(picture.toImage().convertToFormat(QImage::Format_RGB32));
    }
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.setPen(QColor(Qt::red));
    QFont font = painter.font();
    font.setPixelSize(kFontPixels);
    painter.setFont(font);
    // x is counted from the right edge of the pixmap as shown, so the overlay column moves with
    // the fitted width, not with the file's width.
    const int x = picture.width() - fromRight;
    const int count = lines.size();
    for (int i = 0; i < count; ++i) {
        const int baseline = picture.height() - kBottomBaseline - (count - 1 - i) * kLineStep;
        painter.drawText(x, baseline, lines.at(i));
    }
}
