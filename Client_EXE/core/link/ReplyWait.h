#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

class QEventLoop;

// A question to the server whose answer arrives as an ordinary incoming line: the user-interface
// thread waits in a local event loop, so the answer's handler runs during the wait.
//
// The server answers in order and without saying which request it answers, so an answer that
// comes after its wait timed out would otherwise be taken for the answer to the next request.
// Each timed-out request therefore leaves one answer owed; the next answer is taken as that
// late one and ignored. A debt older than StaleLimitMs is forgotten (the server dropped the
// question).
class TReplyWait {
public:
    static constexpr int StaleLimitMs = 30000;

    // owesLateAnswers: the server itself answers every request (in order), so a timed-out
    // request's answer is still to come. Not so for answers relayed from another client.
    explicit TReplyWait(QString name, bool owesLateAnswers = true);
    TReplyWait(const TReplyWait&) = delete;
    TReplyWait& operator=(const TReplyWait&) = delete;

    // Runs send (False: not sent, no wait) and waits up to timeoutMs. The result is the answer,
    // False on time-out. A second wait while one runs is refused at once.
    bool Wait(const std::function<bool()>& send, int timeoutMs);
    // Given by the answer's handler.
    void Answer(bool value);
    bool Waiting() const { return FLoop != nullptr; }
    int OwedAnswers() const { return FOwed; }
    // A new connection carries no answer of the old one.
    void ForgetOwedAnswers() { FOwed = 0; }
    void Reset();

private:
    QString FName;
    bool FOwesLateAnswers;
    QEventLoop* FLoop = nullptr;
    bool FAnswered = false;
    bool FAnswer = false;
    int FOwed = 0;
    QElapsedTimer FOwedSince;
};
