/*
 * Merges two pictures of the current experiment and keeps the experiment's picture folders in
 * step. initDialog resolves both folders from the date in the experiment's database record, fills
 * the thumbnail list from the main folder, and records which listed files the capture produced.
 * Clicking a thumbnail flips its tick and shows the picture through screenPicture. Confirm loads
 * exactly two ticked pictures, multiplies them with mergeImages, and writes the result to the main
 * folder, then to the copy folder only if that first write succeeded. Every change ends in
 * refreshList, which rebuilds the list from disk; setShownStretch must run before initDialog
 * because that first refresh already draws with the stored stretch.
 */
#include "MergeDialog.h"

#include "BlotStretch.h"
#include "MergeOrigins.h"
#include "camera/TucsenCamCtrl.h"
#include "camera/TucsenPictureFiles.h"
#include "controller/CI_MainControl.h"
#include "database/Westblot_ExperimentDB.h"
#include "pictures/PictureFileWrite.h"
#include "pictures/PictureLimits.h"
#include "settings/StoragePathDefault.h"
#include "style/StyleSheet.h"
#include "ui_MergeDialog.h"

#include <QColor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QTime>
#include <QTimer>
#include <QtDebug>

#include <memory>

namespace {

// Confirm refuses once the list holds this many entries, so ten pictures already block a merge,
// not only eleven.
constexpr int kMaxPictures = 10;
const QSize kThumbnailSize(115, 90);
const QSize kItemSize(146, 120);

// Scales both channels to 0..1, multiplies, and scales back, truncating. For example, 128 and 200
// give 0.50196 × 0.78431 × 255 = 100.39, so 100. A 0 on either side always gives 0.
int productChannel(int a, int b) {
    return static_cast<int>(((a / 255.0) * (b / 255.0)) * 255.0);
}

}  // namespace

MergeDialog::MergeDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::MergeDialog), mainCtrl(CI_MainControl::getInstance()) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    ui->setupUi(this);
    // The show mode is read once, here; showPicture uses it, so a change made elsewhere only
    // reaches dialogs built afterwards.
    mainCtrl->userOpt.loadUserOpt(UserOpt_imageShowMode);
    imageShowMode = mainCtrl->userOpt.imageShowMode;
    ui->label_Pic->setAlignment(Qt::AlignCenter);
    // Together with the frameless flag, this lets the drop shadow around frame_Merge show outside
    // the frame's edges.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(ui->frame_Merge);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(QStringLiteral("#262626")));
    shadow->setBlurRadius(30);
    ui->frame_Merge->setGraphicsEffect(shadow);
    setStyleSheet(readLanguageStyleSheet(QStringLiteral("wbdialogs"), mainCtrl->getLanguageID()));
}

MergeDialog::~MergeDialog() {
    delete ui;
}

void MergeDialog::initDialog() {
    TucsenCamCtrl* camera = TucsenCamCtrl::getInstance();
    const QString experiment = camera->curExpName;
    // Both folders carry the date of the experiment's record, so a merge
    // after midnight stays with its experiment.
    std::unique_ptr<WestblotExperiment> record =
        mainCtrl->westblotExperimentDB->loadByName(experiment);
    // Today's date is used only when there is no record or the record's date is invalid.
    const QDate date = record && record->dateTime.date().isValid() ? record->dateTime.date()
                                                                   : QDate::currentDate();
    mainFolder = TucsenPictureFiles::storageFolder(storagePathOrDefault(mainCtrl->userOpt), date,
                                                   experiment);
    copyFolder = TucsenPictureFiles::stationFolder(date, experiment);

    QListWidget* list = ui->listWidget_Pic;
    list->setIconSize(kThumbnailSize);
    list->setResizeMode(QListView::Adjust);
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    list->setSpacing(5);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(false);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    refreshList();
    // UniqueConnection stops a second initDialog call from connecting the handler twice, which
    // would flip the tick twice per click and leave it unchanged.
    connect(list, &QListWidget::itemClicked, this, &MergeDialog::slot_ItemClicked,
            Qt::UniqueConnection);

    // The capture's pictures as its record counts them; the settings only
    // stand in when there is no record.
    const int mode = camera->curFuncFrameType;
    int count = 0;
    if (record) {
        count = MergeOrigins::capturedCount(mode, record->exposureTime);
    } else {
        mainCtrl->userOpt.loadUserOpt(UserOpt_CapCount);
        mainCtrl->userOpt.loadUserOpt(UserOpt_WbMarker);
        count = MergeOrigins::countFromSettings(mode, mainCtrl->userOpt.CapCount,
                                                mainCtrl->userOpt.WbMarker);
    }
    // The protected names are chosen from the listing as it is now, so merges saved later in this
    // dialog are never among them and can be deleted.
    originPictures = MergeOrigins::originNames(listPictures(), count);
}

QImage MergeDialog::mergeImages(QImage first, QImage second) {
    if (first.isNull()) {
        return QImage();
    }
    // Converting both inputs to RGB32 lets every row be read as a QRgb array, whatever format the
    // files decoded to.
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.isNull() ? QImage() : second.convertToFormat(QImage::Format_RGB32);
    QImage merged(a.size(), QImage::Format_RGB888);
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        // rowB is null for rows below the second picture. Pixels past its width count as black, so
        // a 100×80 first picture and a 60×60 second one give black everywhere outside the top-left
        // 60×60.
        const QRgb* rowB =
            y < b.height() ? reinterpret_cast<const QRgb*>(b.constScanLine(y)) : nullptr;
        uchar* out = merged.scanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = rowA[x];
            const QRgb pb = rowB != nullptr && x < b.width() ? rowB[x] : qRgb(0, 0, 0);
            // RGB888 stores three bytes per pixel in red, green, blue order, hence the offsets 3x,
            // 3x+1 and 3x+2.
            out[3 * x] = static_cast<uchar>(productChannel(qRed(pa), qRed(pb)));
            out[3 * x + 1] = static_cast<uchar>(productChannel(qGreen(pa), qGreen(pb)));
            out[3 * x + 2] = static_cast<uchar>(productChannel(qBlue(pa), qBlue(pb)));
        }
    }
    return merged;
}

void MergeDialog::on_pushButton_Comfirm_clicked() {
    QListWidget* list = ui->listWidget_Pic;
    // This test runs before the ticks are counted. An empty folder still lists one empty
    // placeholder, so its count is 1.
    if (list->count() >= kMaxPictures) {
        warn(
            tr("A maximum of 10 photos will be processed in each experiment. Please delete some "
               "photos!"));
        return;
    }
    QStringList ticked;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->checkState() == Qt::Checked) {
            ticked << list->item(row)->text();
        }
    }
    // The two names come in list order, which is file-name order, not click order; the product is
    // the same either way.
    if (ticked.size() != 2) {
        warn(tr("Please select 2 pictures!"));
        return;
    }
    pictures::UnshownPictures unshown;
    // Loading with a collector notes pictures that are too large or cannot be read, and the whole
    // merge is abandoned if any was noted.
    const QImage first = loadPicture(ticked.at(0), &unshown);
    const QImage second = loadPicture(ticked.at(1), &unshown);
    if (!unshown.isEmpty()) {
        warn(unshown.message());
        return;
    }
    const QImage merged = mergeImages(first, second);
    // The file is named from the time of day down to milliseconds.
    const QString name =
        QTime::currentTime().toString(QStringLiteral("hh_mm_ss_zzz")) + QStringLiteral(".tif");
    // The copy folder is written only after the main folder succeeded, so it never holds a merge
    // the main folder lacks.
    if (saveMerged(merged, mainFolder, name)) {
        saveMerged(merged, copyFolder, name);
    }
    // The list is rebuilt even after a failed save; ticks reset and the first entry is shown
    // again.
    refreshList();
}

void MergeDialog::on_pushButton_Delete_clicked() {
    // Delete acts on the view's selection, which multi-selection mode keeps apart from the ticks
    // the click handler sets.
    const QList<QListWidgetItem*> selected = ui->listWidget_Pic->selectedItems();
    // Nothing is removed when the selection holds a picture of the capture.
    for (QListWidgetItem* item : selected) {
        if (originPictures.contains(item->text())) {
            warn(tr("Origin picture can't delete!"));
            return;
        }
    }
    for (QListWidgetItem* item : selected) {
        // The empty placeholder of an empty folder is skipped, so a bare folder path is never
        // passed to QFile::remove.
        if (item->text().isEmpty()) {
            continue;
        }
        // A file present in only one folder is removed from that one; the return values are not
        // checked.
        QFile::remove(mainFolder + item->text());
        QFile::remove(copyFolder + item->text());
    }
    refreshList();
}

void MergeDialog::on_pushButton_Back_clicked() {
    reject();
}

void MergeDialog::slot_ItemClicked(QListWidgetItem* pItem) {
    // The clicked picture is shown whether the click ticked or unticked it.
    pItem->setCheckState(pItem->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    showPicture(QPixmap::fromImage(screenPicture(pItem->text())));
}

QStringList MergeDialog::listPictures() const {
    const QDir folder(mainFolder);
    const QStringList names =
        folder.exists() ? folder.entryList({QStringLiteral("*.tif")}, QDir::Files, QDir::Name)
                        : QStringList();
    // The placeholder guarantees at least one entry, so refreshList can always call names.first().
    return names.isEmpty() ? QStringList{QString()} : names;
}

void MergeDialog::refreshList() {
    QListWidget* list = ui->listWidget_Pic;
    // clear() deletes the old items, so every refresh loses the ticks and the selection.
    list->clear();
    const QStringList names = listPictures();
    pictures::UnshownPictures unshown;
    for (const QString& name : names) {
        const QPixmap thumbnail =
            QPixmap::fromImage(screenPicture(name, &unshown))
                .scaled(kThumbnailSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        auto* item = new QListWidgetItem(QIcon(thumbnail), name);
        item->setSizeHint(kItemSize);
        item->setCheckState(Qt::Unchecked);
        // The click handler alone toggles the tick: were the item checkable by
        // the view as well, a click on its box would tick it and untick it at once.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        list->insertItem(list->count(), item);
    }
    if (!unshown.isEmpty()) {
        // Told from the event loop, over the dialog once it is shown.
        const QString text = unshown.message();
        // The zero-delay timer shows the warning from the event loop, after the dialog has been
        // shown, instead of during initDialog.
        QTimer::singleShot(0, this, [this, text]() { warn(text); });
    }
    // After each rebuild the large view shows the first entry, or nothing for the placeholder.
    showPicture(QPixmap::fromImage(screenPicture(names.first())));
}

QImage MergeDialog::loadPicture(const QString& name, pictures::UnshownPictures* unshown) const {
    // The empty placeholder name yields a null image without being noted or logged.
    if (name.isEmpty()) {
        return QImage();
    }
    pictures::SizeCheck check = pictures::SizeCheck::Fits;
    const QImage picture = pictures::loadForDisplay(
        mainFolder + name, &check,
        unshown != nullptr ? pictures::FailureLog::Written : pictures::FailureLog::Quiet);
    if (picture.isNull() && unshown != nullptr) {
        unshown->note(mainFolder + name, check);
    }
    return picture;
}

void MergeDialog::setShownStretch(const QString& name, int minimum, int maximum) {
    stretchedName = name;
    stretchMinimum = minimum;
    stretchMaximum = maximum;
}

QImage MergeDialog::screenPicture(const QString& name, pictures::UnshownPictures* unshown) const {
    const QImage picture = loadPicture(name, unshown);
    // The stored stretch applies only to the picture with exactly this name; an empty stored name
    // matches nothing.
    if (!stretchedName.isEmpty() && name == stretchedName) {
        return stretchedForScreen(picture, stretchMinimum, stretchMaximum);
    }
    // Every other picture is stretched over the range automaticLevels finds in it.
    const QPair<int, int> range = automaticLevels(picture);
    return stretchedForScreen(picture, range.first, range.second);
}

void MergeDialog::showPicture(const QPixmap& picture) {
    QLabel* label = ui->label_Pic;
    QPixmap shown = picture;
    // Pictures smaller than the label in both directions are shown at their own size. Scaling
    // starts once either side reaches the label's size.
    if (!picture.isNull() &&
        (picture.width() >= label->width() || picture.height() >= label->height())) {
        shown = picture.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Mode 0 turns scaled contents off and mode 1 turns them on; any other mode leaves the
        // label's setting as it was.
        if (imageShowMode == 0) {
            label->setScaledContents(false);
        } else if (imageShowMode == 1) {
            label->setScaledContents(true);
        }
    } else {
        label->setScaledContents(false);
    }
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(shown);
    // repaint() draws at once, without waiting for the event loop.
    label->repaint();
}

bool MergeDialog::saveMerged(const QImage& merged, const QString& folder, const QString& name) {
    const QString path = folder + name;
    QString cause;
    // mkpath also returns true when the folder already exists. The save is attempted only if the
    // folder is there, and cause feeds both the log line and the user's message.
    bool saved = QDir().mkpath(folder);
    if (!saved) {
        cause = QStringLiteral("the folder cannot be made");
    } else {
        saved = pictures::savePictureWhole(merged, path, "tif", &cause);
    }
    qDebug() << path + QStringLiteral(" merged ") +
                    (saved ? QStringLiteral("true") : QStringLiteral("false"));
    if (!saved) {
        qWarning().noquote()
            << QStringLiteral("merged picture not saved: %1 (%2)").arg(path, cause);
        warn(tr("The merged picture could not be saved: %1").arg(QDir::toNativeSeparators(path)) +
             QLatin1Char('\n') + pictures::causeLine(cause));
    }
    return saved;
}

void MergeDialog::warn(const QString& text) {
    QMessageBox::warning(this, tr("Warning"), text);
}
