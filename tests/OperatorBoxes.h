#pragma once
// The operator's message boxes played by a test: each message is logged as the program's box
// logs it and recorded, and the test's answer is the button clicked.

#include "OperatorMessages.h"
#include "ProgramLog.h"

#include <QList>
#include <QStringList>

#include <functional>

class TAnsweredBoxes : public IOperatorMessages {
public:
    // The button clicked for a message; without one, OK.
    std::function<int(const TShownMessage&)> Answer;
    QList<TShownMessage> Shown;
    int Waits = 0; // connect wait windows asked for

    int Show(const TShownMessage& message) override {
        ProgramLog(QStringLiteral("* [MSG] ") + message.Text);
        Shown << message;
        if (!Answer)
            return mrOk;
        // A copy: the answer may replace itself.
        const std::function<int(const TShownMessage&)> answer = Answer;
        return answer(message);
    }
    void ShowConnectWait() override { ++Waits; }
    void HideConnectWait() override {}

    QStringList Texts() const {
        QStringList texts;
        for (const TShownMessage& m : Shown)
            texts << m.Text;
        return texts;
    }
};
