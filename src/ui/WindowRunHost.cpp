#include "WindowRunHost.h"

#include "ClickableLabel.h"
#include "ImageButton.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "QuestionDialog.h"
#include "SummaryDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

MessageAnswer WindowRunHost::showMessage(const QString& title, const QString& text, MessageIcon icon,
                                         MessageButtons buttons)
{
    return MessageBoxes::show(&m_window, title, text, icon, buttons);
}

void WindowRunHost::setWindowTitle(const QString& title)
{
    m_window.setWindowTitle(title);
}

bool WindowRunHost::showSummary(const QList<SummaryRow>& rows)
{
    return ShowSummary(&m_window, rows);
}

OverwriteAnswer WindowRunHost::askOverwrite(const QString& path)
{
    return AskOverwrite(&m_window, path);
}

bool WindowRunHost::saveProject()
{
    return m_window.btnSaveClick();
}

void WindowRunHost::setStatusText(const QString& text)
{
    m_window.lblInfo->setText(text);
}

void WindowRunHost::setStatusVisible(bool visible)
{
    m_window.lblInfo->setVisible(visible);
}

void WindowRunHost::setProgress(int position, int maximum)
{
    if (m_window.progressBar->maximum() != maximum) {
        m_window.progressBar->setRange(0, maximum);
    }
    m_window.progressBar->setValue(position);
}

void WindowRunHost::setProgressVisible(bool visible)
{
    m_window.progressBar->setVisible(visible);
}

void WindowRunHost::setControlsEnabled(bool enabled)
{
    m_window.Notebook->setEnabled(enabled);
    // The page shown stays while a run works.
    for (ImageButton* button : m_window.m_navButtons) {
        button->setEnabled(enabled);
    }
    for (ClickableLabel* label : m_window.m_navLabels) {
        label->setEnabled(enabled);
    }
    m_window.btnProcess->setEnabled(enabled);
    m_window.btnProcessAndUpload->setEnabled(enabled);
}

void WindowRunHost::processEvents()
{
    QCoreApplication::processEvents();
}

void WindowRunHost::projectChanged()
{
    m_window.showProject();
}
