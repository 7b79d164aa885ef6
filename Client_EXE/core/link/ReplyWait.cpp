/*
 * Wait publishes its local event loop through FLoop, sends the request and blocks there. Answer,
 * called while that loop runs, stores the value and quits the loop. FLoop therefore doubles as the
 * mark that a wait is running.
 */
#include "ReplyWait.h"

#include "ProgramLog.h"

#include <QEventLoop>
#include <QTimer>

TReplyWait::TReplyWait(QString name, bool owesLateAnswers)
    : FName(std::move(name)), FOwesLateAnswers(owesLateAnswers) {}

void TReplyWait::Reset() {
    FOwed = 0;
    if (FLoop)
        FLoop->quit();
}

bool TReplyWait::Wait(const std::function<bool()>& send, int timeoutMs) {
    if (FLoop) {
        ProgramLog(QStringLiteral("[WAIT] %1 is already waiting; the second request is refused.")
                    .arg(FName));
        return false;
    }
    if (FOwed > 0 && FOwedSince.isValid() && FOwedSince.elapsed() > StaleLimitMs)
        FOwed = 0;
    FAnswered = false;
    FAnswer = false;
    QEventLoop loop;
    // Set before send, because an answer handled inside send is accepted only while FLoop is set.
    FLoop = &loop;
    if (!send()) {
        FLoop = nullptr;
        return false;
    }
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer); // the limit is part of the protocol, not a hint
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // An answer that came during send has already called quit, which has no effect on a loop not
    // yet running; entering it now would wait out the whole limit.
    if (!FAnswered)
        loop.exec();
    FLoop = nullptr;
    if (!FAnswered) {
        if (FOwesLateAnswers) {
            ++FOwed;
            // Restarted at each time-out, so several debts age together from the newest one.
            FOwedSince.start();
        }
        ProgramLog(QStringLiteral("[WAIT] %1 timed out.").arg(FName));
        return false;
    }
    return FAnswer;
}

void TReplyWait::Answer(bool value) {
    if (FOwed > 0 && FOwedSince.elapsed() <= StaleLimitMs) {
        --FOwed;
        ProgramLog(QStringLiteral("[WAIT] Late answer of an earlier %1 ignored.").arg(FName));
        return;
    }
    FOwed = 0;
    if (!FLoop || FAnswered) {
        ProgramLog(QStringLiteral("[WAIT] Answer of %1 while nobody waits ignored.").arg(FName));
        return;
    }
    FAnswered = true;
    FAnswer = value;
    FLoop->quit();
}
