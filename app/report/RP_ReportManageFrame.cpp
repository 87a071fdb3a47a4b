/*
 * Shows the report tree and runs the delete of checked gel/UV experiments. A delete loads the
 * records on the GUI thread and hands them to a PictureRemovalThread; Delete and Detail stay off
 * while removalThread is set. Each experimentDone drains the finished outcomes into audit rows,
 * record deletes and row removals. On finished, a last drain runs, the thread is freed and the
 * buttons come back on. The destructor goes through stopDelete, which drains what the thread did
 * and then frees the thread, or detaches it to free itself when it does not end in time.
 */
#include "RP_ReportManageFrame.h"

#include "ui_RP_ReportManageFrame.h"

#include "ExperimentPictures.h"
#include "PictureRemovalThread.h"
#include "ReportResources.h"
#include "ReportTree.h"
#include "Varnu_DetailDialog.h"
#include "base/NavigationTypes.h"
#include "controller/CI_MainControl.h"
#include "database/AuditTrailDB.h"
#include "database/ExperimentViewDB.h"
#include "database/UserInfo.h"
#include "database/Varnu_ExperimentDB.h"
#include "login/CheckLoginDialog.h"

#include <QDebug>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

using namespace ReportTree;

namespace {

// How long a frame destroyed during a delete waits for the experiment whose
// files are in work.
constexpr unsigned long kRemovalStopWaitMs = 5000;

}  // namespace

RP_ReportManageFrame::RP_ReportManageFrame(QWidget* parent)
    : QFrame(parent), ui(new Ui::RP_ReportManageFrame), mainCtrl(CI_MainControl::getInstance()) {
    ensureReportResources();
    ui->setupUi(this);
    checkLoginDialog = CheckLoginDialog::getInstance();
    initTreeHeader();
}

RP_ReportManageFrame::~RP_ReportManageFrame() {
    // Runs before ui is deleted, because the last drain in stopDelete takes rows out of the tree.
    stopDelete();
    delete ui;
}

void RP_ReportManageFrame::initTreeHeader() {
    QHeaderView* header = ui->treeWidget_Report->header();
    header->setSectionsMovable(true);
    header->setSectionResizeMode(DateColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(NameColumn, QHeaderView::ResizeToContents);
    ui->treeWidget_Report->setColumnWidth(TypeColumn, 130);
    ui->treeWidget_Report->setColumnWidth(BinningColumn, 80);
    ui->treeWidget_Report->setColumnWidth(ExposureColumn, 130);
    ui->treeWidget_Report->setColumnWidth(GainColumn, 60);
    ui->treeWidget_Report->setColumnWidth(CountColumn, 80);
    ui->treeWidget_Report->setColumnHidden(UuidColumn, true);
    ui->treeWidget_Report->setSortingEnabled(false);
}

void RP_ReportManageFrame::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    updateButtons();
    // The view is recreated before loadReportTree reads it; finishDelete recreates it again once
    // records were deleted.
    mainCtrl->experimentViewDB->recreateView();
    loadReportTree();
}

void RP_ReportManageFrame::updateButtons() {
    // Delete and Detail stay off for as long as a removal thread exists, and this runs on every
    // show, so leaving and reopening the page during a delete does not turn them back on.
    ui->pushButton_Delete->setEnabled(removalThread == nullptr &&
                                      mainCtrl->currentUser != nullptr &&
                                      mainCtrl->currentUser->authRptManage);
    ui->pushButton_Detail->setEnabled(removalThread == nullptr);
}

void RP_ReportManageFrame::loadReportTree() {
    ui->treeWidget_Report->clear();
    const std::unique_ptr<QList<ExperimentViewInfo>> records =
        mainCtrl->experimentViewDB->loadAll();
    if (!records) {
        qDebug() << "experimentViews is empty.";
        return;
    }
    fill(ui->treeWidget_Report, *records);
}

void RP_ReportManageFrame::expandTreeWidgetHandle(bool expand) {
    if (expand) {
        ui->treeWidget_Report->expandAll();
    } else {
        ui->treeWidget_Report->collapseAll();
    }
}

void RP_ReportManageFrame::on_pushButton_Delete_clicked() {
    // A refused re-check returns before the confirmation is asked.
    if (checkLoginDialog->checkLogin() == 0) {
        return;
    }
    if (QMessageBox::warning(nullptr, tr("Warning"), tr("Comfirm Delete?"),
                             QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::NoButton) == QMessageBox::No) {
        return;
    }
    deleteCheckedExperiments();
}

void RP_ReportManageFrame::deleteCheckedExperiments() {
    QTreeWidget* tree = ui->treeWidget_Report;
    // Collected first, so taking rows out does not disturb the walk.
    QList<QUuid> uuids;
    for (int d = 0; d < tree->topLevelItemCount(); ++d) {
        QTreeWidgetItem* day = tree->topLevelItem(d);
        for (int e = 0; e < day->childCount(); ++e) {
            QTreeWidgetItem* row = day->child(e);
            // Only rows of type Varnu are taken; checked western-blot rows stay in the tree, still
            // checked.
            if (isChecked(row) && row->text(TypeColumn) == QLatin1String("Varnu")) {
                uuids << QUuid(row->text(UuidColumn));
            }
        }
    }
    QList<VarnuExperiment> records;
    for (const QUuid& uuid : uuids) {
        const std::unique_ptr<VarnuExperiment> record =
            mainCtrl->varnuExperimentDB->loadByUuid(uuid);
        if (record) {
            records << *record;
        } else {
            // Deleted elsewhere meanwhile: no folder is touched; the row
            // goes, as the record has.
            qWarning().noquote() << "varNU_Experimentdb->loadByUuid failed: " + uuid.toString();
            removeExperimentRow(uuid);
        }
    }
    // The storage path is reloaded from the user options at each delete, so a path changed since
    // the frame was built is the one used.
    mainCtrl->userOpt.loadUserOpt(UserOpt_storagePath);
    // Parented to the frame, so findChild reaches it; the records and the path are copied into the
    // thread's const members, so run reads no GUI state.
    removalThread = new PictureRemovalThread(records, mainCtrl->userOpt.storagePath, this);
    connect(removalThread, &PictureRemovalThread::experimentDone, this,
            &RP_ReportManageFrame::takeRemovedPictures);
    // Both signals are emitted on the worker thread and reach the frame through queued
    // connections, so the slots run on the GUI thread.
    connect(removalThread, &QThread::finished, this, &RP_ReportManageFrame::finishDelete);
    // The buttons go off before the thread starts, so no second delete or detail can begin in
    // between.
    updateButtons();
    removalThread->start(QThread::InheritPriority);
}

void RP_ReportManageFrame::takeRemovedPictures() {
    // takeDone hands over every outcome kept since the last call, so one call may handle several
    // experiments, or none when an earlier call already took them.
    for (const PictureRemovalThread::Done& done : removalThread->takeDone()) {
        // Only the experiment's own two files go, and only what was really
        // removed is audited, by its full path so the two copies read apart.
        // A file of the picture's name below the storage path that is not
        // shown to be the copy stays, and the log says why.
        for (const QString& path : done.removal.removed) {
            writeAuditPair(path);
        }
        for (const QString& path : done.removal.failed) {
            qWarning().noquote() << "remove picture failed: " + path;
        }
        for (const ExperimentPictures::Kept& kept : done.removal.kept) {
            qWarning().noquote()
                << QStringLiteral("picture kept: %1, %2.").arg(kept.path, kept.reason);
        }
        // The record goes after its files were handled, whatever their outcome: a kept or failed
        // file does not keep the record.
        mainCtrl->varnuExperimentDB->deleteExperiment(done.uuid);
        removeExperimentRow(done.uuid);
    }
    // Runs even when nothing was taken, clearing a day emptied by a row removed in
    // deleteCheckedExperiments.
    removeEmptyDays();
}

void RP_ReportManageFrame::finishDelete() {
    // Drains any outcome kept after the last experimentDone was handled; with none left it only
    // clears empty days.
    takeRemovedPictures();
    // deleteLater rather than delete, as this slot runs from the thread object's own finished
    // signal.
    removalThread->deleteLater();
    removalThread = nullptr;
    mainCtrl->experimentViewDB->recreateView();
    updateButtons();
}

void RP_ReportManageFrame::stopDelete() {
    if (removalThread == nullptr) {
        return;
    }
    // Disconnected first so queued experimentDone or finished signals reach no slot of a frame
    // being destroyed; the drain below is called directly instead.
    disconnect(removalThread, nullptr, this, nullptr);
    removalThread->requestStop();
    // False when the thread is still inside a storage call after kRemovalStopWaitMs, 5000 ms.
    const bool ended = removalThread->wait(kRemovalStopWaitMs);
    // Audits and deletes the records of the experiments that did finish, including the one in work
    // when the wait succeeded.
    takeRemovedPictures();
    if (ended) {
        delete removalThread;
    } else {
        // A share that does not answer holds the thread in a file-system
        // call, and nothing can end it: the thread is left to end by itself
        // and then goes. What it still removes is not audited.
        qWarning().noquote()
            << QStringLiteral(
                   "delete left unfinished: the picture folders did not answer within %1 ms; "
                   "the records of %2 stay, a picture still removed is not audited.")
                   .arg(kRemovalStopWaitMs)
                   .arg(removalThread->namesNotTaken().join(QStringLiteral(", ")));
        // Detached so the frame's QObject child cleanup does not delete a thread that is still
        // running.
        removalThread->setParent(nullptr);
        connect(removalThread, &QThread::finished, removalThread, &QObject::deleteLater);
        // The thread may have ended between wait and connect; finished was then already emitted
        // and the connection would never fire.
        if (removalThread->isFinished()) {
            removalThread->deleteLater();
        }
    }
    removalThread = nullptr;
}

void RP_ReportManageFrame::removeExperimentRow(const QUuid& uuid) {
    QTreeWidget* tree = ui->treeWidget_Report;
    const QString text = uuid.toString();
    for (int d = 0; d < tree->topLevelItemCount(); ++d) {
        QTreeWidgetItem* day = tree->topLevelItem(d);
        for (int e = 0; e < day->childCount(); ++e) {
            if (day->child(e)->text(UuidColumn) == text) {
                // The day's count is lowered by one, e.g. "3" to "2", rather than recounted.
                day->setText(CountColumn, QString::number(day->text(CountColumn).toInt() - 1));
                delete day->takeChild(e);
                return;
            }
        }
    }
}

void RP_ReportManageFrame::removeEmptyDays() {
    QTreeWidget* tree = ui->treeWidget_Report;
    // Walks from the end so taking an item out does not shift the indexes still to be visited.
    for (int d = tree->topLevelItemCount() - 1; d >= 0; --d) {
        if (tree->topLevelItem(d)->childCount() == 0) {
            delete tree->takeTopLevelItem(d);
        }
    }
}

void RP_ReportManageFrame::writeAuditPair(const QString& path) {
    // Writes one audit pair, one text per language, for one removed file; the tests count two rows
    // per path.
    mainCtrl->auditTrailDB->insertAuditTrailPair(ReportPage, mainCtrl->currentUser->userName,
                                                 QStringLiteral("删除报告: %1").arg(path),
                                                 QStringLiteral("Delete the report: %1").arg(path));
}

void RP_ReportManageFrame::on_pushButton_Detail_clicked() {
    QList<QUuid> uuids;
    QTreeWidget* tree = ui->treeWidget_Report;
    for (int d = 0; d < tree->topLevelItemCount(); ++d) {
        QTreeWidgetItem* day = tree->topLevelItem(d);
        for (int e = 0; e < day->childCount(); ++e) {
            // Every checked row is taken, western-blot rows included; unlike Delete there is no
            // type filter here.
            if (isChecked(day->child(e))) {
                uuids << QUuid(day->child(e)->text(UuidColumn));
            }
        }
    }
    if (uuids.isEmpty()) {
        QMessageBox box(QMessageBox::Information, tr("Tips"),
                        tr("Please select at least 1 picture!"), QMessageBox::NoButton, this);
        box.addButton(tr("Ok"), QMessageBox::AcceptRole);
        box.exec();
        return;
    }
    showDetail(uuids);
}

void RP_ReportManageFrame::on_treeWidget_Report_itemDoubleClicked(QTreeWidgetItem* item,
                                                                  int column) {
    Q_UNUSED(column);
    // isExperimentRow keeps a day row from opening the dialog, and a running delete blocks
    // double-clicks as it blocks Detail.
    if (removalThread == nullptr && isExperimentRow(item)) {
        showDetail({QUuid(item->text(UuidColumn))});
    }
}

void RP_ReportManageFrame::showDetail(const QList<QUuid>& uuids) {
    Varnu_DetailDialog dialog(this);
    dialog.setUuids(uuids);
    dialog.initDialog();
    dialog.exec();
}

void RP_ReportManageFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Retranslates the texts set up from the .ui file when the application language changes.
        ui->retranslateUi(this);
    }
    QFrame::changeEvent(event);
}
