/*
 * Builds a fixed-size modal dialog of three stacked panels: a title, a two-column list of the
 * run's settings, and the Go! and Cancel buttons. The constructor fills the list from its own copy
 * of the rows, colours them, and only then measures the list and the whole dialog. The buttons end
 * the dialog through accept and reject, which ShowSummary turns into true or false.
 */
#include "SummaryDialog.h"

#include "GradientPanel.h"
#include "UiResources.h"
#include "WindowColors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QFrame* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // A dynamic property, which a style sheet selector can match; it tells these lines from other
    // frames.
    line->setProperty("role", QStringLiteral("rule"));
    return line;
}
} // namespace

// The reference points into the colour set in use, so it reads a new value after
// WindowTheme::apply. Rows already painted keep their old colour, since each item stores its own
// brush.
const QColor& SummaryDialog::inactiveColor()
{
    return WindowTheme::current().inactiveRow;
}

SummaryDialog::SummaryDialog(const QList<SummaryRow>& rows, QWidget* parent)
    : QDialog(parent), m_listView(new QTreeWidget), m_rows(rows)
{
    // Comes before any widget is made, so that the palette and style sheet are in place when sizes
    // are measured further down.
    ensureUiResources();
    setObjectName(QStringLiteral("SummaryDialog"));
    setWindowTitle(QStringLiteral("Summary"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new GradientPanel(WindowTheme::current().dialogTop, WindowTheme::current().dialogBottom, this);
    header->setFixedHeight(65);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 0, 16, 0);
    auto* title = new QLabel(QStringLiteral("Summary Report"), header);
    title->setObjectName(QStringLiteral("lblSummaryTitle"));
    headerLayout->addWidget(title);
    layout->addWidget(header);

    auto* body = new GradientPanel(WindowTheme::current().pageTop, WindowTheme::current().pageBottom, this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 10, 16, 10);
    auto* confirm = new QLabel(QStringLiteral("Please confirm that all the settings are correct:"), body);
    confirm->setProperty("role", QStringLiteral("dialogText"));
    bodyLayout->addWidget(confirm);
    bodyLayout->addWidget(rule(body));

    // The list was created without a parent because body did not exist yet; from here body owns
    // it.
    m_listView->setParent(body);
    m_listView->setObjectName(QStringLiteral("ListView"));
    m_listView->setColumnCount(2);
    m_listView->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Value")});
    m_listView->setRootIsDecorated(false);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setUniformRowHeights(true);
    // Every item whole (two rows differ only in their last word) and every row in view without
    // scrolling; a long value is cut at its end and shown whole as a tool tip.
    m_listView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_listView->header()->setStretchLastSection(true);
    m_listView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (const SummaryRow& row : m_rows) {
        auto* item = new QTreeWidgetItem(m_listView, {row.item, row.value});
        item->setToolTip(0, row.item);
        item->setToolTip(1, row.value);
    }
    // Needs the items to exist already: it colours what is in the list and does nothing for rows
    // added later.
    ListViewCustomDrawItem();
    // One row's height serves for all because the row heights are uniform. An empty list has no
    // row to measure and would give -1, hence the 0.
    const int rowHeight = m_rows.isEmpty() ? 0 : m_listView->sizeHintForRow(0);
    // Room for the header, every row, the frame at top and bottom, and 4 spare pixels. With a
    // 24-pixel header, ten rows of 20 and a 1-pixel frame that is 24 + 200 + 2 + 4 = 230.
    m_listView->setMinimumHeight(m_listView->header()->sizeHint().height() + rowHeight * int(m_rows.size()) +
                                 2 * m_listView->frameWidth() + 4);
    bodyLayout->addWidget(m_listView, 1);
    bodyLayout->addWidget(rule(body));
    auto* hint = new QLabel(
        QStringLiteral("If all the settings are correct, click \"Go!\" otherwise click \"Cancel\" to make any needed "
                       "changes."),
        body);
    hint->setWordWrap(true);
    hint->setProperty("role", QStringLiteral("dialogText"));
    bodyLayout->addWidget(hint);
    layout->addWidget(body, 1);

    auto* footer = new GradientPanel(WindowTheme::current().dialogBottom, WindowTheme::current().footerBottom, this);
    footer->setFixedHeight(65);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(16, 0, 16, 0);
    footerLayout->addStretch(1);
    auto* go = new QPushButton(QStringLiteral("Go!"), footer);
    go->setObjectName(QStringLiteral("btnProcess"));
    go->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), footer);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* button : {go, cancel}) {
        button->setMinimumSize(97, 29);
        footerLayout->addWidget(button, 0, Qt::AlignBottom);
    }
    // Replaces the margins set above. With the bottom alignment, a button 29 pixels high spans 22
    // to 51 in the 65-pixel footer, 14 above its lower edge.
    footerLayout->setContentsMargins(16, 0, 16, 14);
    connect(go, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(footer);
    // Must stay last, since the size hint counts only what the layouts already hold. The width is
    // at least 760: a hint of 640 gives 760, one of 900 stays 900. The height is the hint's, which
    // includes the list's minimum height.
    setFixedSize(qMax(760, sizeHint().width()), sizeHint().height());
}

// Item i of the list belongs to m_rows[i], so the two must keep the same order; sorting the list
// would put colours on the wrong rows. The loop stops at the shorter of the two.
void SummaryDialog::ListViewCustomDrawItem()
{
    for (int i = 0; i < m_listView->topLevelItemCount() && i < m_rows.size(); ++i) {
        const QColor color = m_rows.at(i).inactive ? inactiveColor() : WindowTheme::current().text;
        QTreeWidgetItem* item = m_listView->topLevelItem(i);
        item->setForeground(0, color);
        item->setForeground(1, color);
    }
}

// Blocks in the dialog's own event loop until it closes. Any result but Accepted, Escape included,
// counts as false.
bool ShowSummary(QWidget* parent, const QList<SummaryRow>& rows)
{
    SummaryDialog dialog(rows, parent);
    return dialog.exec() == QDialog::Accepted;
}
