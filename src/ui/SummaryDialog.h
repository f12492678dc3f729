#pragma once

#include "RunHost.h"

#include <QDialog>
#include <QList>

class QTreeWidget;

// "Summary": the settings of a run for the user to confirm before anything is written. Rows whose
// setting does not apply are drawn grey.
class SummaryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SummaryDialog(const QList<SummaryRow>& rows, QWidget* parent = nullptr);

    QTreeWidget* listView() const { return m_listView; }

    static const QColor& inactiveColor();

private:
    // Paints inactive rows grey and every other row black.
    void ListViewCustomDrawItem();

    QTreeWidget* m_listView;
    QList<SummaryRow> m_rows;
};

// Shows the Summary modally: true for "Go!", false for "Cancel" or the close box.
bool ShowSummary(QWidget* parent, const QList<SummaryRow>& rows);
