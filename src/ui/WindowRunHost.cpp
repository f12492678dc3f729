#include "WindowRunHost.h"

#include "ClickableLabel.h"
#include "ImageButton.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "QuestionDialog.h"
#include "SummaryDialog.h"

#include <QLabel>
#include <QMetaObject>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

bool WindowRunHost::onWindowThread() const
{
    return QThread::currentThread() == m_window.thread();
}

// Runs ask on the window's thread and returns its answer. A worker waits for it; once a stop was
// requested nobody is asked any more and whenStopped is the answer, so a stopping run cannot hold
// up the window that waits for it.
template <typename Answer, typename Ask> Answer WindowRunHost::askOnWindowThread(Answer whenStopped, Ask ask)
{
    if (onWindowThread()) {
        return ask();
    }
    if (stopRequested()) {
        return whenStopped;
    }
    Answer answer = whenStopped;
    QMetaObject::invokeMethod(
        &m_window,
        [this, &answer, &ask] {
            if (stopRequested()) {
                return;
            }
            showNotedProgress(); // the question comes with the status that led to it
            answer = ask();
        },
        Qt::BlockingQueuedConnection);
    return answer;
}

// On the window's thread a change shows at once; from a worker it is noted for the timer.
template <typename Change> void WindowRunHost::note(Change change)
{
    QMutexLocker lock(&m_progressMutex);
    change(m_progress);
    m_progress.changed = true;
    if (onWindowThread()) {
        lock.unlock();
        showNotedProgress();
    }
}

MessageAnswer WindowRunHost::showMessage(const QString& title, const QString& text, MessageIcon icon,
                                         MessageButtons buttons)
{
    const MessageAnswer unasked = buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    // News of success needs no answer: it goes to the status panel, and the work goes on.
    if (icon == MessageIcon::Information && buttons == MessageButtons::Ok) {
        QMetaObject::invokeMethod(&m_window, [this, title, text] { m_window.showOutcome(title, text); });
        return MessageAnswer::Ok;
    }
    return askOnWindowThread(unasked, [&] { return MessageBoxes::show(&m_window, title, text, icon, buttons); });
}

void WindowRunHost::setWindowTitle(const QString& title)
{
    QMetaObject::invokeMethod(&m_window, [this, title] { m_window.setWindowTitle(title); });
}

bool WindowRunHost::showSummary(const QList<SummaryRow>& rows)
{
    return askOnWindowThread(false, [&] { return ShowSummary(&m_window, rows); });
}

OverwriteAnswer WindowRunHost::askOverwrite(const QString& path)
{
    return askOnWindowThread(OverwriteAnswer::Skip, [&] { return AskOverwrite(&m_window, path); });
}

// Saves the window's project, which is the project as it was when the run began; the run's copy
// learns where it was saved, so scheduling can name the file.
bool WindowRunHost::saveProject()
{
    return askOnWindowThread(false, [this] {
        const bool saved = m_window.btnSaveClick();
        if (m_runProject) {
            m_runProject->ProjectPath = m_window.project().ProjectPath;
            m_runProject->Untitled = m_window.project().Untitled;
        }
        return saved;
    });
}

void WindowRunHost::setStatusText(const QString& text)
{
    note([&text](Progress& p) { p.text = text; });
}

void WindowRunHost::setStatusVisible(bool visible)
{
    note([visible](Progress& p) { p.textVisible = visible; });
}

void WindowRunHost::setProgress(int position, int maximum)
{
    note([position, maximum](Progress& p) {
        p.position = position;
        p.maximum = maximum;
    });
}

void WindowRunHost::setProgressVisible(bool visible)
{
    note([visible](Progress& p) { p.barVisible = visible; });
}

void WindowRunHost::showNotedProgress()
{
    Progress progress;
    {
        QMutexLocker lock(&m_progressMutex);
        if (!m_progress.changed) {
            return;
        }
        m_progress.changed = false;
        progress = m_progress;
    }
    if (m_window.lblInfo->text() != progress.text) {
        m_window.lblInfo->setText(progress.text);
    }
    m_window.lblInfo->setVisible(progress.textVisible);
    if (m_window.progressBar->maximum() != progress.maximum) {
        m_window.progressBar->setRange(0, progress.maximum);
    }
    m_window.progressBar->setValue(progress.position);
    m_window.progressBar->setVisible(progress.barVisible);
}

// The window locks and frees its controls itself around work on a worker.
void WindowRunHost::setControlsEnabled(bool enabled)
{
    if (onWindowThread()) {
        m_window.setRunLocked(!enabled);
    }
}

// A worker's copy of the project reaches the window when the run ends.
void WindowRunHost::projectChanged()
{
    if (onWindowThread()) {
        m_window.showProject();
    }
}

void WindowRunHost::beginWork(Project* runProject)
{
    m_stop.store(false);
    m_runProject = runProject;
}

void WindowRunHost::endWork()
{
    showNotedProgress();
    m_runProject = nullptr;
}
