#pragma once

#include <QFrame>
#include <QList>
#include <QUuid>

namespace Ui {
class RP_ReportManageFrame;
}
class CI_MainControl;
class CheckLoginDialog;
class PictureRemovalThread;
class QTreeWidgetItem;

// The report list: every experiment grouped by calendar day, newest first.
// Checked gel/UV experiments can be deleted with their picture files (the
// report-management right and the password re-check guard it); Detail and a
// double-click open the gel/UV detail dialog. The tree is rebuilt each time
// the frame is shown.
//
// The picture files go on a thread of their own, so that a storage path on a
// share that answers late never stops the window; each experiment whose
// files are done is audited, loses its record and its row at once. Delete,
// Detail and a double-click do nothing until the delete has ended. A frame
// destroyed meanwhile starts no further experiment and waits for the one in
// work a bounded time.
class RP_ReportManageFrame : public QFrame {
    Q_OBJECT
  public:
    explicit RP_ReportManageFrame(QWidget* parent = nullptr);
    ~RP_ReportManageFrame() override;

    void loadReportTree();

  public slots:
    void expandTreeWidgetHandle(bool expand);

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private slots:
    void on_pushButton_Delete_clicked();
    void on_pushButton_Detail_clicked();
    void on_treeWidget_Report_itemDoubleClicked(QTreeWidgetItem* item, int column);

  private:
    void initTreeHeader();
    void updateButtons();
    // Loads the records of the checked gel/UV rows and hands their files to
    // the removal thread; a row whose record is gone goes at once.
    void deleteCheckedExperiments();
    // For each experiment whose files are done: audits what was removed,
    // logs what stayed, removes its record and takes its row out (and a day
    // left without rows).
    void takeRemovedPictures();
    void finishDelete();
    // Stops the removal thread for the frame's end, keeping what it did.
    void stopDelete();
    void removeExperimentRow(const QUuid& uuid);
    void removeEmptyDays();
    void writeAuditPair(const QString& path);
    void showDetail(const QList<QUuid>& uuids);

    Ui::RP_ReportManageFrame* ui;
    CI_MainControl* mainCtrl;
    CheckLoginDialog* checkLoginDialog;
    PictureRemovalThread* removalThread = nullptr;
};
